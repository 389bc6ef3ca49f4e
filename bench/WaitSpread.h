#pragma once
// How a benchmark reports a set of waits (an answer's latency, say): the
// spread, not one mean, since one long wait is what a teacher notices.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orvbench {

// The wait at the given share (0..1) of the sorted waits.
inline double Quantile(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(static_cast<double>(sorted.size()) * share))];
}

// Sorts the waits (ms) and reports their minimum, median, 99th percentile,
// maximum and number as the benchmark's counters; nothing for none.
inline void ReportWaits(benchmark::State& state, std::vector<double>& waits) {
    if (waits.empty()) return;
    std::sort(waits.begin(), waits.end());
    state.counters["min_ms"] = waits.front();
    state.counters["p50_ms"] = Quantile(waits, 0.5);
    state.counters["p99_ms"] = Quantile(waits, 0.99);
    state.counters["max_ms"] = waits.back();
    state.counters["answers"] = static_cast<double>(waits.size());
}

}  // namespace orvbench
