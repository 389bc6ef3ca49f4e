/*
 * Owns one event descriptor that wakes the server's poll; Signal skips calls made on the owner
 * thread, Drain clears what was signalled.
 */
#include "classroom/ServerWake.h"

#include "platform/EventFd.h"

CServerWake::CServerWake() : m_fd(plat::CreateEventFd()) {}

CServerWake::~CServerWake() {
    if (m_fd >= 0) plat::CloseFd(m_fd);
}

void CServerWake::Signal() {
    if (m_fd < 0 || m_owner.load() == std::this_thread::get_id()) return;
    plat::SignalEventFd(m_fd);
}

void CServerWake::Drain() {
    if (m_fd >= 0) plat::DrainEventFd(m_fd);
}
