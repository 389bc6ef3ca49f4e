#pragma once
// Brings a termination signal (platform/TerminationSignals.h) into the Qt
// event loop: when the pipe becomes readable, Requested is emitted on the
// main thread. Both programs then end in their normal order (EndOnRequest in
// GuardedApplication.h): open modal boxes closed, the main window closed,
// the event loop left.

#include <QObject>

class QSocketNotifier;

// A termination signal arrived; true also before the watcher exists.
bool TerminationRequested();

class TerminationWatcher : public QObject {
    Q_OBJECT
public:
    // Needs the application object. A request that came before this is
    // reported at the first pass of the event loop.
    TerminationWatcher();
    ~TerminationWatcher() override;

    // The watcher of the running program, null when none exists.
    static TerminationWatcher* Current();

signals:
    void Requested();

private:
    void OnReadable();

    QSocketNotifier* m_notifier = nullptr;
};
