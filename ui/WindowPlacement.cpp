#include "ui/WindowPlacement.h"

#include "ui/WindowFrame.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The name of the watcher among the children of a window system's window.
constexpr const char* kExposeFitName = "orvFitWhenExposed";

bool LeftToTheWindowManager(const QWidget& window) {
    return (window.windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)) != 0;
}

// The available area of the screen that holds the centre of the window's
// outer bounds, else of its own screen.
QRect AreaFor(const QWidget& window, const QRect& outer) {
    const QScreen* screen = QGuiApplication::screenAt(outer.center());
    if (screen == nullptr) screen = window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// Placed by the inner area with the frame known now, not by the frame
// (WindowFrame.h): a placement by the frame made before the frame is known
// is made again once it is, and could then undo a later fit.
void FitNow(QWidget& window) {
    if (!window.isWindow() || LeftToTheWindowManager(window)) return;
    const QRect inner = window.geometry();
    const QRect outer = WindowFrameBounds(window);
    const QRect area = AreaFor(window, outer);
    if (area.isEmpty()) return;
    const QRect fitted = FitInside(outer, area, window.testAttribute(Qt::WA_Moved));
    if (fitted == outer) return;
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const QRect fittedInner = fitted.marginsRemoved(frame);
    if (window.windowHandle() == nullptr) {
        // Not made yet: the window system puts the frame where move() says
        // once the window shows.
        window.resize(fittedInner.size());
        window.move(fitted.topLeft());
        return;
    }
    window.setGeometry(fittedInner);
}

// Fits the window once more when it shows on the screen in its frame: the
// window manager has framed it then, and the window system reports the
// frame it has now, not the one of an earlier show (a window whose flags
// changed reports its old frame until it is mapped again). Queued, so that
// it comes after the placements that waited for the same frame
// (WindowFrame.h) and is not undone by them. A child of the window
// system's window it watches, so it goes with it.
class FitWhenExposed : public QObject {
public:
    FitWhenExposed(QWindow& handle, QWidget& window) : QObject(&handle), m_window(&window) {
        setObjectName(QString::fromLatin1(kExposeFitName));
        handle.installEventFilter(this);
    }

    void Arm() {
        m_armed = true;
        m_exposed = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!m_armed || (type != QEvent::Expose && type != QEvent::Move && type != QEvent::Resize))
            return QObject::eventFilter(watched, event);
        if (type == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) m_exposed = true;
        if (m_exposed && m_window && IsFrameReported(*m_window)) {
            m_armed = false;
            QMetaObject::invokeMethod(
                this,
                [window = m_window] {
                    if (window) FitNow(*window);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    bool m_armed = false;
    // Shown since it was armed: a frame reported before is an old one.
    bool m_exposed = false;
};

void FitWhenShown(QWidget& window) {
    if (window.windowHandle() == nullptr) window.winId();
    QWindow* handle = window.windowHandle();
    if (handle == nullptr) return;
    auto* watcher = dynamic_cast<FitWhenExposed*>(
        handle->findChild<QObject*>(QString::fromLatin1(kExposeFitName), Qt::FindDirectChildrenOnly));
    if (watcher == nullptr) watcher = new FitWhenExposed(*handle, window);
    watcher->Arm();
}

}  // namespace

bool CenterWindow(QWidget* window, QWidget* parent) {
    if (window == nullptr) return false;
    if (parent == nullptr) parent = QApplication::activeWindow();
    if (parent == nullptr || parent == window) return false;
    const QRect outer = parent->frameGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(outer.left() + outer.width() / 2 - size.width() / 2,
                 outer.top() + outer.height() / 2 - size.height() / 2);
    KeepWindowOnScreen(*window);
    return true;
}

QRect FitInside(const QRect& bounds, const QRect& area, bool placed) {
    const QSize size = bounds.size().boundedTo(area.size());
    if (!placed) {
        // Nobody chose this place: a window that fits keeps the window
        // manager's, any other goes to the middle.
        if (size == bounds.size() && area.contains(bounds)) return bounds;
        return QRect(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
                     size.width(), size.height());
    }
    const int left = std::clamp(bounds.left(), area.left(), area.left() + area.width() - size.width());
    const int top = std::clamp(bounds.top(), area.top(), area.top() + area.height() - size.height());
    return QRect(left, top, size.width(), size.height());
}

void KeepWindowOnScreen(QWidget& window) {
    FitNow(window);
    if (!window.testAttribute(Qt::WA_Mapped)) FitWhenShown(window);
}
