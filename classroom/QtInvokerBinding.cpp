#include "classroom/QtInvokerBinding.h"

#include "classroom/MainThreadInvoker.h"

#include <QMetaObject>

QtInvokerBinding::QtInvokerBinding(CMainThreadInvoker& invoker, QObject* parent)
    : QObject(parent), m_invoker(invoker) {
    m_invoker.BindToCurrentThread();
    // The waker runs under the invoker's lock, and the destructor clears it
    // under the same lock, so a post never reaches a destroyed object.
    m_invoker.SetWaker([this] {
        QMetaObject::invokeMethod(
            this, [this] { m_invoker.Pump(); }, Qt::QueuedConnection);
    });
}

QtInvokerBinding::~QtInvokerBinding() { m_invoker.SetWaker(nullptr); }
