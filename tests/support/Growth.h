#pragma once
// How the cost of some work grows with its size, for the tests that keep a
// reader linear. One time says nothing on a slow or busy machine; the ratio of
// two sizes measured side by side in the same run does not depend on the
// machine's speed, and it tells linear work (about 4 for four times the
// items) from quadratic work (about 16). The cost is the processor time of
// the thread that does the work, so the ratio does not depend on the load
// either: time the thread waited for a processor is not counted.

#include <cstddef>
#include <functional>

namespace orvtest {

// Linear work stays well below this ratio, quadratic work well above it.
inline constexpr double kLinearGrowthLimit = 8.0;

// The work on one size, prepared untimed: prepare(items) sets up what the
// work needs (its files, its text) and returns the work to be timed.
using GrowthWork = std::function<std::function<void()>(size_t items)>;

// The time of the work on 4 x items over its time on items. Each size is
// prepared and timed runs times, the two sizes alternating, and counts with
// its shortest time, so that a disturbance in one run (another program
// taking the caches), which only ever adds time, does not decide.
double GrowthRatio(const GrowthWork& prepare, size_t items, int runs = 5);

}  // namespace orvtest
