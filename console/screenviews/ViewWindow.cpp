#include "console/screenviews/ViewWindow.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

ViewBounds OuterBounds(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    return ViewBounds{frame.left(), frame.top(), frame.width(), frame.height()};
}

void SetOuterBounds(QWidget& window, const ViewBounds& bounds) {
    // Before the window is first shown the frame is not known and counts 0.
    const QSize frameExtra = window.frameGeometry().size() - window.geometry().size();
    window.move(bounds.left, bounds.top);
    window.resize(std::max(bounds.width - frameExtra.width(), 0), std::max(bounds.height - frameExtra.height(), 0));
}

ViewBounds DesktopOf(const QWidget& window) {
    const QScreen* screen = window.screen();
    // Without a screen nothing limits the window.
    if (screen == nullptr) return ViewBounds{0, 0, 1 << 20, 1 << 20};
    const QRect area = screen->availableGeometry();
    return ViewBounds{area.left(), area.top(), area.width(), area.height()};
}
