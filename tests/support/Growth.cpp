#include "tests/support/Growth.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace orvtest {

namespace {

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
