#pragma once
// Helpers of the benchmarks that run the console's windows on a Qt event
// loop: a clock, the loop run until a condition holds, and an application
// that adds up the time spent painting the widgets a benchmark watches.

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

namespace orvbench {

using Clock = std::chrono::steady_clock;

inline int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Runs the Qt event loop until done() or the time-out; true when done.
inline bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    const auto deadline = Clock::now() + timeout;
    bool result = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            result = true;
            loop.quit();
        } else if (Clock::now() >= deadline) {
            loop.quit();
        }
    });
    poll.start(10);
    loop.exec();
    return result;
}

// Times the outermost update or paint event of every object that watch
// accepts (painting is only scheduled by the code that changes a widget).
class PaintTimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        const bool painting = event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint;
        if (!painting || depth > 0 || !watch || !watch(receiver)) return QApplication::notify(receiver, event);
        ++depth;
        const int64_t start = NowNs();
        const bool result = QApplication::notify(receiver, event);
        paintNs += NowNs() - start;
        --depth;
        return result;
    }
    std::function<bool(QObject*)> watch;
    int64_t paintNs = 0;
    int depth = 0;
};

}  // namespace orvbench
