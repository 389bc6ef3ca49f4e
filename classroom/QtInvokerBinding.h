#pragma once
// Lets the Qt event loop of the thread that creates it pump the main-thread
// invoker: every queued call posts one queued slot call to this object, which
// runs on that thread, and a task queued with a delay is pumped by a timer
// when it is due. Create it in main() after the application object and keep
// it until the loop has ended.

#include <QObject>
#include <QTimer>

class CMainThreadInvoker;

class QtInvokerBinding : public QObject {
public:
    explicit QtInvokerBinding(CMainThreadInvoker& invoker, QObject* parent = nullptr);
    ~QtInvokerBinding() override;

private:
    void PumpAndArm();

    CMainThreadInvoker& m_invoker;
    QTimer m_due;  // the next delayed task
};
