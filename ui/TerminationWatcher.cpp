/*
 * Turns the platform's termination pipe into the Requested signal: a read notifier on its
 * descriptor drains the pipe and then emits Requested.
 */
#include "ui/TerminationWatcher.h"

#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

namespace {
TerminationWatcher* g_current = nullptr;  // main thread only
}  // namespace

bool TerminationRequested() { return plat::TerminationRequested(); }

TerminationWatcher::TerminationWatcher() {
    g_current = this;
    const int fd = plat::TerminationSignalFd();
    if (fd == -1)
        return;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::OnReadable);
}

TerminationWatcher::~TerminationWatcher() {
    // Clears the pointer only for itself, so destroying an older watcher leaves a newer one
    // current.
    if (g_current == this)
        g_current = nullptr;
}

TerminationWatcher* TerminationWatcher::Current() { return g_current; }

void TerminationWatcher::OnReadable() {
    plat::DrainTerminationSignalFd();
    emit Requested();
}
