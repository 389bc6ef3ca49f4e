#pragma once
// What floods and waves of connections make the server log. The log file is
// written through, a line at a time, on the thread that logs, and a wave of
// hundreds of connections made, closed or pushed out in one turn would hold
// the server thread on the disk while logged-on students wait for their
// answers. So the lines of connections that never logged on are written one
// by one only while a small ration lasts; beyond it each is counted, and the
// counts are summed up in one line once a second at most.
//
// Server thread only.

#include <array>
#include <cstddef>
#include <cstdint>

class CConnectionChurnLog {
public:
    enum Event : size_t {
        kAccepted,         // a connection was accepted
        kLogonTimeout,     // closed: not logged on within the log-on time
        kMadeRoom,         // closed: the oldest waiting one, for a newcomer
        kRefused,          // closed at once: no room that could be made
        kEnded,            // a connection that never logged on ended
        kQuestionDropped,  // a question to the teacher went with its connection
        kEventCount
    };

    // One line a connection at once, then so many a second.
    static constexpr unsigned kLinesBurst = 64;
    static constexpr unsigned kLinesPerSecond = 16;
    // The least time between two sums.
    static constexpr int64_t kSumIntervalMs = 1000;

    // Whether the caller writes its own line for this event now; otherwise
    // the event is counted for the next sum.
    bool Note(Event event, int64_t nowMs);
    // Writes the sum of what was counted, when there is any and the last sum
    // is kSumIntervalMs old (or at once, as the server ends). Call it outside
    // any peer's log scope: the sum is the line that must not be dropped.
    void Flush(int64_t nowMs, bool evenIfSoon = false);
    // When Flush has something to write next (monotonic ms); 0: nothing
    // waits.
    int64_t DueMs() const;

private:
    double m_left = kLinesBurst;
    int64_t m_refilledMs = 0;
    int64_t m_lastSumMs = 0;
    std::array<uint64_t, kEventCount> m_counts{};
    bool m_anyCounted = false;
};
