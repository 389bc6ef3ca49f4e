/*
 * Wraps a platform event descriptor: Set signals it, Reset drains it, and Wait polls it, also
 * draining it for an auto-reset event so that one wait takes the signal.
 */
#include "base/Event.h"

#include "platform/EventFd.h"

#include <chrono>

CEvent::CEvent(bool manualReset, bool initialState) : m_fd(plat::CreateEventFd()), m_manualReset(manualReset) {
    if (initialState) plat::SignalEventFd(m_fd);
}

CEvent::~CEvent() { plat::CloseFd(m_fd); }

bool CEvent::Wait(uint32_t milliseconds) {
    if (m_fd < 0) return true;
    // A manual-reset wait only polls and never drains, so the signal stays for every later waiter.
    if (m_manualReset) return plat::WaitReadable(m_fd, milliseconds) != 0;

    using Clock = std::chrono::steady_clock;
    const bool forever = milliseconds == plat::kWaitForever;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        uint32_t left = milliseconds;
        if (!forever) {
            // Rounded up, so a remainder under one millisecond still waits instead of polling with
            // 0.
            const auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            left = rest <= 0 ? 0 : static_cast<uint32_t>(rest);
        }
        const int ready = plat::WaitReadable(m_fd, left);
        if (ready < 0) return true;
        if (ready == 0) return false;
        // Another waiter may have taken the signal between poll and read.
        if (plat::DrainEventFd(m_fd)) return true;
        if (!forever && left == 0) return false;
    }
}

void CEvent::Set() { plat::SignalEventFd(m_fd); }

void CEvent::Reset() { plat::DrainEventFd(m_fd); }
