/*
 * Translates between Qt windows and screens and the placement rules' ViewBounds: outer bounds go
 * through WindowFrameBounds, and a desktop is a screen's available geometry, chosen for a title
 * bar by DesktopUnderTitleBar.
 */
#include "console/screenviews/ViewWindow.h"

#include "ui/WindowFrame.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <vector>

namespace {

ViewBounds FromRect(const QRect& rect) { return ViewBounds{rect.left(), rect.top(), rect.width(), rect.height()}; }

}  // namespace

ViewBounds OuterBounds(const QWidget& window) { return FromRect(WindowFrameBounds(window)); }

void SetOuterBounds(QWidget& window, const ViewBounds& bounds) {
    SetWindowFrameBounds(window, QRect(bounds.left, bounds.top, bounds.width, bounds.height));
}

ViewBounds DesktopOf(const QWidget& window) {
    const QScreen* screen = window.screen();
    // Without a screen nothing limits the window.
    if (screen == nullptr) return ViewBounds{0, 0, 1 << 20, 1 << 20};
    return FromRect(screen->availableGeometry());
}

ViewBounds DesktopFor(const QWidget& window, const ViewBounds& bounds) {
    std::vector<ViewBounds> desktops;
    for (const QScreen* screen : QGuiApplication::screens()) desktops.push_back(FromRect(screen->availableGeometry()));
    // The index follows the order of QGuiApplication::screens(); a negative one means the title
    // bar starts on none of them.
    const int under = DesktopUnderTitleBar(bounds, desktops);
    if (under >= 0) return desktops[static_cast<size_t>(under)];
    return DesktopOf(window);
}
