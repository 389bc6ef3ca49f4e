#include "classroom/QtInvokerBinding.h"

#include "classroom/MainThreadInvoker.h"

#include <QMetaObject>

#include <optional>

QtInvokerBinding::QtInvokerBinding(CMainThreadInvoker& invoker, QObject* parent)
    : QObject(parent), m_invoker(invoker) {
    m_invoker.BindToCurrentThread();
    m_due.setSingleShot(true);
    m_due.setTimerType(Qt::PreciseTimer);
    connect(&m_due, &QTimer::timeout, this, [this] { PumpAndArm(); });
    // The waker runs under the invoker's lock, and the destructor clears it
    // under the same lock, so a post never reaches a destroyed object.
    m_invoker.SetWaker([this] {
        QMetaObject::invokeMethod(
            this, [this] { PumpAndArm(); }, Qt::QueuedConnection);
    });
}

QtInvokerBinding::~QtInvokerBinding() { m_invoker.SetWaker(nullptr); }

void QtInvokerBinding::PumpAndArm() {
    m_invoker.Pump();
    const std::optional<std::chrono::milliseconds> next = m_invoker.NextDelay();
    if (!next) {
        m_due.stop();
        return;
    }
    m_due.start(static_cast<int>(std::min<std::chrono::milliseconds::rep>(next->count(), 24L * 3600 * 1000)));
}
