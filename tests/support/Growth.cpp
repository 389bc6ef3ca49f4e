#include "tests/support/Growth.h"

#include "platform/ThreadClock.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace orvtest {

namespace {

// The processor time the work takes on this thread.
double SecondsOf(const std::function<void()>& work) {
    const auto start = plat::ThreadCpuTime();
    work();
    return std::chrono::duration<double>(plat::ThreadCpuTime() - start).count();
}

}  // namespace

double GrowthRatio(const GrowthWork& prepare, size_t items, int runs) {
    double small = std::numeric_limits<double>::infinity();
    double large = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        small = std::min(small, SecondsOf(prepare(items)));
        large = std::min(large, SecondsOf(prepare(4 * items)));
    }
    // A clock that did not move for the small size cannot give a ratio:
    // the caller's size is too small to measure.
    if (small <= 0) return std::numeric_limits<double>::infinity();
    return large / small;
}

}  // namespace orvtest
