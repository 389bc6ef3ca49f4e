/*
 * Keeps the cancel as an atomic flag plus an event descriptor. Cancel sets both and Reset clears
 * both. WaitFor sleeps on the descriptor, or checks the flag every 50 ms when no descriptor was
 * made.
 */
#include "webstore/StoreCancel.h"

#include "platform/EventFd.h"

#include <algorithm>
#include <thread>

namespace {

// How often a wait without a descriptor looks at the flag.
constexpr std::chrono::milliseconds kPollStep{50};

}  // namespace

StoreCancel::StoreCancel() : m_fd(plat::CreateEventFd()) {}

StoreCancel::~StoreCancel() { plat::CloseFd(m_fd); }

void StoreCancel::Cancel() {
    // The flag is set before the signal, so a waiter woken by the descriptor already reads true.
    m_cancelled = true;
    plat::SignalEventFd(m_fd);
}

void StoreCancel::Reset() {
    m_cancelled = false;
    plat::DrainEventFd(m_fd);
}

bool StoreCancel::WaitFor(std::chrono::milliseconds time) const {
    if (IsCancelled()) return true;
    if (m_fd >= 0) {
        plat::WaitReadable(m_fd, static_cast<uint32_t>(std::clamp<long long>(time.count(), 0, 0x7FFFFFFF)));
        return IsCancelled();
    }
    const auto until = std::chrono::steady_clock::now() + time;
    while (!IsCancelled() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(kPollStep);
    return IsCancelled();
}
