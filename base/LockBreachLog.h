#pragma once
// How a program that does not end at a breach of the lock rule tells of it
// (base/LockDiscipline.h): one error line, at most one a minute, so that a
// breach on a path that runs for every element a student sends cannot fill
// the log. The breaches in between are counted, and the count goes into the
// next line.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

class CLockBreachLog {
public:
    static constexpr int64_t kIntervalMs = 60 * 1000;

    // The line to log for a breach that text describes at nowMs (a monotonic
    // clock); none within kIntervalMs of the last line. Any thread.
    std::optional<std::string> Note(const std::string& text, int64_t nowMs);

private:
    static constexpr int64_t kNever = INT64_MIN;

    std::atomic<int64_t> m_lastMs{kNever};  // when the last line was made
    std::atomic<uint64_t> m_held{0};        // breaches since then without a line
};
