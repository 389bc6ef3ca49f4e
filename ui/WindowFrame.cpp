#include "ui/WindowFrame.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QPoint>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The names of the helper objects among the window's children and among
// those of its window system's window.
constexpr const char* kFrameMemoryName = "orvWindowFrame";
constexpr const char* kFrameWaitName = "orvFrameWait";

bool ShowsNormally(const QWidget& window) {
    return window.isVisible() &&
           !(window.windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
}

// The frame as the window system reports it now; null while it reports
// none. Until the window manager has taken a window, Qt's X11 platform
// measures the window against itself: whatever it finds then is 0 on the
// left and top and the difference of two sizes, possibly negative, on the
// right and bottom; no frame that a window manager draws looks like that.
QMargins ReportedFrame(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    if (handle == nullptr || !ShowsNormally(window)) return {};
    const QMargins frame = handle->frameMargins();
    const bool negative = frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0;
    if (negative || (frame.left() == 0 && frame.top() == 0)) return {};
    return frame;
}

// The frame of another shown window of the same kind.
QMargins FrameOfAnotherWindow(const QWidget& window) {
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || other->windowType() != window.windowType()) continue;
        const QMargins frame = ReportedFrame(*other);
        if (!frame.isNull()) return frame;
    }
    return {};
}

// What a window's frame was when it was last seen, and a placement made
// with a frame that was not its own, to be made again once its frame is
// known. A child of the window, so it lives as long as the window; it
// watches the window system's window, which a change of the window's flags
// replaces.
class FrameMemory : public QObject {
public:
    explicit FrameMemory(QWidget& window) : QObject(&window), m_window(window) {
        setObjectName(kFrameMemoryName);
    }

    QMargins Frame() const { return m_frame; }

    void Place(const QRect& bounds) {
        QMargins frame = ReportedFrame(m_window);
        const bool own = !frame.isNull();
        if (own) {
            m_frame = frame;
        } else {
            frame = m_frame.isNull() ? FrameOfAnotherWindow(m_window) : m_frame;
        }
        m_pending.reset();
        m_pendingPlace.reset();
        if (!own) {
            m_pending = bounds;
            m_pendingFrame = frame;
        }
        Watch();
        SetInner(bounds, frame);
    }

    // Keeps the size. Without a reported frame the window is moved as if it
    // had none, and moved again by its frame once that is known: a window
    // that the window system places by its frame is then where it was, one
    // placed by its inner area comes down into its frame.
    void MoveFrame(const QPoint& place) {
        const QMargins frame = ReportedFrame(m_window);
        m_pending.reset();
        m_pendingPlace.reset();
        if (frame.isNull()) m_pendingPlace = place;
        Watch();
        SetPlace(place, frame);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            Remember();
            Framed();
            break;
        case QEvent::Expose:
            Remember();
            Exposed();
            Framed();
            break;
        case QEvent::Hide:
            m_pending.reset();
            m_pendingPlace.reset();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Watch() {
        // The window system's window exists once the window was shown or
        // its id asked for; without it nothing could tell us the frame.
        if (m_window.windowHandle() == nullptr) m_window.winId();
        if (QWindow* handle = m_window.windowHandle(); handle != nullptr && handle != m_watched) {
            handle->installEventFilter(this);
            m_watched = handle;
        }
    }

    void SetInner(const QRect& bounds, const QMargins& frame) {
        const QRect inner = bounds.marginsRemoved(frame);
        m_window.setGeometry(inner.x(), inner.y(), std::max(inner.width(), 0), std::max(inner.height(), 0));
    }

    void SetPlace(const QPoint& place, const QMargins& frame) {
        m_window.setGeometry(QRect(place + QPoint(frame.left(), frame.top()), m_window.size()));
    }

    void Framed() {
        if (!m_pendingPlace) return;
        const QMargins frame = ReportedFrame(m_window);
        if (frame.isNull()) return;
        const QPoint place = *m_pendingPlace;
        m_pendingPlace.reset();
        SetPlace(place, frame);
    }

    void Remember() {
        const QMargins frame = ReportedFrame(m_window);
        if (!frame.isNull()) m_frame = frame;
    }

    // The first frame reported once the window shows is its own; a window
    // placed with another one is placed again. While the window fills the
    // screen the window manager places it, and the placement is dropped.
    void Exposed() {
        if (!m_pending || m_watched == nullptr || !m_watched->isExposed()) return;
        if (!ShowsNormally(m_window)) {
            m_pending.reset();
            return;
        }
        const QMargins frame = ReportedFrame(m_window);
        if (frame.isNull()) return;
        const QRect bounds = *m_pending;
        const bool guessed = frame != m_pendingFrame;
        m_pending.reset();
        if (guessed) SetInner(bounds, frame);
    }

    QWidget& m_window;
    QPointer<QWindow> m_watched;
    QMargins m_frame;
    std::optional<QRect> m_pending;
    QMargins m_pendingFrame;
    std::optional<QPoint> m_pendingPlace;
};

// A call waiting for the window's frame; a child of the window system's
// window it watches, so it goes with it.
class FrameWait : public QObject {
public:
    FrameWait(QWindow& handle, QWidget& window, std::function<void()> then)
        : QObject(&handle), m_window(window), m_then(std::move(then)) {
        setObjectName(kFrameWaitName);
        handle.installEventFilter(this);
    }

    void Replace(std::function<void()> then) { m_then = std::move(then); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool geometry = type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize;
        if (geometry && m_then && !ReportedFrame(m_window).isNull()) {
            // Once only, also when the call shows or moves the window.
            std::function<void()> then = std::move(m_then);
            m_then = nullptr;
            then();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
    std::function<void()> m_then;
};

FrameMemory* FindMemory(const QWidget& window) {
    return dynamic_cast<FrameMemory*>(
        window.findChild<QObject*>(QString::fromLatin1(kFrameMemoryName), Qt::FindDirectChildrenOnly));
}

}  // namespace

QRect WindowFrameBounds(const QWidget& window) {
    const QMargins reported = ReportedFrame(window);
    if (!reported.isNull()) return window.geometry().marginsAdded(reported);
    const FrameMemory* memory = FindMemory(window);
    const QMargins frame = memory != nullptr ? memory->Frame() : QMargins();
    return window.geometry().marginsAdded(frame);
}

void SetWindowFrameBounds(QWidget& window, const QRect& bounds) {
    FrameMemory* memory = FindMemory(window);
    if (memory == nullptr) memory = new FrameMemory(window);
    memory->Place(bounds);
}

void MoveWindowFrame(QWidget& window, const QPoint& place) {
    if (window.windowHandle() == nullptr) {
        window.move(place);
        return;
    }
    // Not by the widget's own idea of its frame, which it learns only with
    // its next move, but by the one the window system translates with.
    FrameMemory* memory = FindMemory(window);
    if (memory == nullptr) memory = new FrameMemory(window);
    memory->MoveFrame(place);
}

bool IsFrameReported(const QWidget& window) { return !ReportedFrame(window).isNull(); }

void WhenFrameReported(QWidget& window, std::function<void()> then) {
    if (window.windowHandle() == nullptr) window.winId();
    QWindow* handle = window.windowHandle();
    if (handle == nullptr) return;
    auto* wait = dynamic_cast<FrameWait*>(
        handle->findChild<QObject*>(QString::fromLatin1(kFrameWaitName), Qt::FindDirectChildrenOnly));
    if (wait != nullptr) {
        wait->Replace(std::move(then));
        return;
    }
    new FrameWait(*handle, window, std::move(then));
}
