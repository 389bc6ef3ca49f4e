#include "console/webweaver/BackgroundCall.h"

#include "base/Logger.h"
#include "console/webweaver/WebWeaverTexts.h"
#include "platform/ThreadName.h"
#include "ui/WaitWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

namespace {

// A call that ends within this shows no window of its own.
constexpr int kOwnWindowDelayMs = 300;

// The wait window that offers "Abbrechen" during one call: the one on
// screen, or one of its own, shown once the call has taken a moment.
class CancelOffer {
public:
    CancelOffer(std::function<void()> onCancel, QEventLoop& loop) {
        m_window = TfrmWaitMsgWindow::Current();
        if (m_window == nullptr) {
            m_own = std::make_unique<TfrmWaitMsgWindow>();
            m_own->SetAnimation(kStoreWaitAnimation);
            m_own->SetTexts(kStoreWaitCaption, kStoreWaitText, kWaitBottomText);
            m_window = m_own.get();
            // Until it shows, the loop takes no input at all; then it quits
            // and runs again, taking the window's clicks.
            QTimer::singleShot(kOwnWindowDelayMs, m_own.get(), [this, &loop] {
                m_own->ShowFor(0);
                loop.quit();
            });
        }
        m_window->OfferCancel(std::move(onCancel));
    }
    ~CancelOffer() { m_window->WithdrawCancel(); }
    CancelOffer(const CancelOffer&) = delete;
    CancelOffer& operator=(const CancelOffer&) = delete;

    // The window is modal while it offers "Abbrechen": the other windows
    // take no input, so the loop may deliver the input it gets.
    bool TakesInput() const { return m_window->isVisible(); }

private:
    std::unique_ptr<TfrmWaitMsgWindow> m_own;
    TfrmWaitMsgWindow* m_window = nullptr;
};

}  // namespace

void RunOffGuiThread(const std::function<void()>& call, const std::function<void()>& onCancel) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        call();
        return;
    }
    QEventLoop loop;
    std::optional<CancelOffer> offer;
    // Windows need the widget application; a bare core application has none.
    if (onCancel && qobject_cast<QApplication*>(app) != nullptr) offer.emplace(onCancel, loop);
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
    while (!done) {
        const bool input = offer && offer->TakesInput();
        if (loop.exec(input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents) != 0) {
            // The program is leaving its event loops (a termination signal):
            // no loop runs any more, so the call is ended where it can be and
            // waited for here instead of spinning until its own deadline.
            if (onCancel) onCancel();
            break;
        }
    }
    worker.join();
}

BackgroundRunner OffGuiThreadRunner() {
    return [](const std::function<void()>& call) { RunOffGuiThread(call); };
}

BackgroundRunner StoreCallRunner(StoreCancel& cancel) {
    return [&cancel](const std::function<void()>& call) {
        cancel.Reset();
        RunOffGuiThread(call, [&cancel] {
            LogInfo("Store call cancelled by the teacher");
            cancel.Cancel();
        });
    };
}

void RunThrough(const BackgroundRunner& run, const std::function<void()>& call) {
    if (run)
        run(call);
    else
        call();
}
