#include "platform/ThreadClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// What another thread computes while this one waits for it.
constexpr auto kOthersWork = 100ms;

// The clock counts the thread's own work: it grows while the thread computes
// and stands still while it sleeps or while another thread computes. Only
// processor time is compared, so the bounds hold however slow or busy the
// machine: the thread's own work while it waits is a few system calls,
// where a clock of the process would count the other thread's 100 ms and a
// wall clock the sleep's 100 ms and more.
TEST(ThreadClock, CountsTheThreadsWorkAndNotItsSleep) {
    const auto start = plat::ThreadCpuTime();
    const auto wallStart = std::chrono::steady_clock::now();
    volatile unsigned sink = 0;
    while (plat::ThreadCpuTime() - start < 20ms && std::chrono::steady_clock::now() - wallStart < 30s) {
        for (unsigned i = 0; i < 10000; ++i) sink = sink + i;
    }
    const auto worked = plat::ThreadCpuTime();
    EXPECT_GE(worked - start, 20ms);

    std::this_thread::sleep_for(100ms);
    std::thread other([] {
        const auto otherStart = plat::ThreadCpuTime();
        volatile unsigned busy = 0;
        while (plat::ThreadCpuTime() - otherStart < kOthersWork) busy = busy + 1;
    });
    other.join();
    EXPECT_LT(plat::ThreadCpuTime() - worked, kOthersWork / 2);
}

}  // namespace
