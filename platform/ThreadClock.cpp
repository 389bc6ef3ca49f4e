/*
 * Reads the calling thread's processor time from the POSIX per-thread clock, and gives zero when
 * that clock fails.
 */
#include "platform/ThreadClock.h"

#include <ctime>

namespace plat {

std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return std::chrono::nanoseconds::zero();
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace plat
