#pragma once
// A kernel event object for the base library's events: an eventfd, so that a
// stop event can be waited for together with other descriptors in one poll().

#include <cstdint>

namespace plat {

inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// A non-blocking, close-on-exec eventfd, or -1.
int CreateEventFd();
// Makes the descriptor readable; returns false when the write failed.
bool SignalEventFd(int fd);
// Makes it unreadable again; returns true when it was signalled.
bool DrainEventFd(int fd);
// 1 readable, 0 time-out, -1 failure. Interrupted waits resume with the time
// that is left; kWaitForever waits without limit.
int WaitReadable(int fd, uint32_t timeoutMs);
void CloseFd(int fd);

}  // namespace plat
