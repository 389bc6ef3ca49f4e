/*
 * Turns an eventfd counter into a settable event. Signal adds one to the counter, Drain reads it
 * back to zero, and WaitReadable polls it against a deadline. The descriptor is non-blocking, so
 * draining an unsignalled event returns false at once instead of waiting.
 */
#include "platform/EventFd.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plat {

int CreateEventFd() { return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

bool SignalEventFd(int fd) {
    if (fd < 0) return false;
    const uint64_t one = 1;
    for (;;) {
        // An eventfd accepts only a write of exactly eight bytes.
        const ssize_t n = write(fd, &one, sizeof one);
        if (n == static_cast<ssize_t>(sizeof one)) return true;
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN: the counter is at its maximum, so it is signalled anyway.
        return n < 0 && errno == EAGAIN;
    }
}

bool DrainEventFd(int fd) {
    if (fd < 0) return false;
    uint64_t value = 0;
    for (;;) {
        // Without EFD_SEMAPHORE one read returns the whole counter and resets it, so one drain
        // clears any number of signals.
        const ssize_t n = read(fd, &value, sizeof value);
        if (n == static_cast<ssize_t>(sizeof value)) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

int WaitReadable(int fd, uint32_t timeoutMs) {
    if (fd < 0) return -1;
    using Clock = std::chrono::steady_clock;
    const bool forever = timeoutMs == kWaitForever;
    // The deadline is fixed once, so each poll after an interruption waits only for the time that
    // is left.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int waitMs = -1;
        if (!forever) {
            // Rounding up makes 0.3 ms left wait 1 ms instead of spinning with 0; the clamp fits
            // poll's int.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            waitMs = left <= 0 ? 0 : static_cast<int>(left > INT_MAX ? INT_MAX : left);
        }
        pollfd entry{fd, POLLIN, 0};
        const int n = poll(&entry, 1, waitMs);
        // A result without POLLIN means error, hang-up or a bad descriptor.
        if (n > 0) return (entry.revents & POLLIN) ? 1 : -1;
        if (n == 0) {
            // A poll that timed out before the deadline by the clock's measure is repeated.
            if (!forever && Clock::now() >= deadline) return 0;
            continue;
        }
        if (errno != EINTR) return -1;
    }
}

void CloseFd(int fd) {
    if (fd >= 0) close(fd);
}

}  // namespace plat
