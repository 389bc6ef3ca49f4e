#include "console/webweaver/BackgroundCall.h"

#include "base/Logger.h"
#include "platform/ThreadName.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <exception>
#include <thread>

void RunOffGuiThread(const std::function<void()>& call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        call();
        return;
    }
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        plat::SetCurrentThreadName("orv-store-call");
        try {
            call();
        } catch (const std::exception& error) {
            LogError("RunOffGuiThread: the call failed: %s", error.what());
        } catch (...) {
            LogError("RunOffGuiThread: the call failed");
        }
        done = true;
        // Queued to the loop's thread; dropped with the loop if it is gone.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    while (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

BackgroundRunner OffGuiThreadRunner() {
    return [](const std::function<void()>& call) { RunOffGuiThread(call); };
}

void RunThrough(const BackgroundRunner& run, const std::function<void()>& call) {
    if (run)
        run(call);
    else
        call();
}
