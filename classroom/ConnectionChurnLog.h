#pragma once
// What connections of senders not known as students make the server log.
// A wave of hundreds of connections made, closed or pushed out in one turn,
// or a flood of log-ons that name nobody, would fill the log and use up the
// lines of the students. So every line of such a connection, of any
// severity, draws on its address's ration and on one pool of such lines
// (each connection's CPeerLog is set to them as it is accepted): written
// one by one while they last, beyond them counted, and the counts summed up
// in one line once a second at most.
//
// Server thread only, but for the shared ration.

#include "base/PeerLog.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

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

    // Lines of connections not logged on: so many at once, then so many a
    // second.
    static constexpr unsigned kLinesBurst = 64;
    static constexpr unsigned kLinesPerSecond = 16;
    // The least time between two sums.
    static constexpr int64_t kSumIntervalMs = 1000;

    // The answer of Note: true when the caller writes its line now. While
    // it lives, a line paid for from the ration is not taken from a ration
    // again.
    class Line {
    public:
        explicit operator bool() const { return m_write; }
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;

    private:
        friend class CConnectionChurnLog;
        Line(bool write, bool paid);

        const bool m_write;
        std::optional<CUnrationedLogScope> m_paid;
    };

    CConnectionChurnLog();

    // The pool of every line of connections not known as students, which
    // their CPeerLog draws on (and may outlive the server).
    const std::shared_ptr<CLogRation>& Ration() const { return m_ration; }
    // The rations of their addresses, which draw on that pool.
    CSenderRations& Senders() { return m_senders; }
    // The lines of connections being accepted, before any is known.
    CPeerLog& NewConnections() { return m_newConnections; }

    // Whether the caller writes its own line for this event of peer now
    // (its sender's ration and the pool allow it); otherwise the event is
    // counted for the next sum. A student's connection is no part of a
    // wave: its line is its own, rationed by its scope.
    [[nodiscard]] Line Note(Event event, int64_t nowMs, CPeerLog& peer);
    // The same for an event of no sender in particular, against the pool
    // alone (loggedOn: a student's, not counted).
    [[nodiscard]] Line Note(Event event, int64_t nowMs, bool loggedOn = false);
    // Writes the sum of what was counted, when there is any and the last sum
    // is kSumIntervalMs old (or at once, as the server ends). Call it outside
    // any peer's log scope: the sum is the line that must not be dropped.
    void Flush(int64_t nowMs, bool evenIfSoon = false);
    // When Flush has something to write next (monotonic ms); 0: nothing
    // waits.
    int64_t DueMs() const;

private:
    // Lines that the ration dropped since the last sum, other than the
    // events counted.
    uint64_t OtherLinesDropped() const;

    // Line of a sender that the pool (and its ration) let out, else counted.
    Line Paid(Event event, bool taken);

    const std::shared_ptr<CLogRation> m_ration;
    CSenderRations m_senders;
    CPeerLog m_newConnections;
    int64_t m_lastSumMs = 0;
    std::array<uint64_t, kEventCount> m_counts{};
    uint64_t m_eventsCounted = 0;  // since the last sum
    uint64_t m_droppedAtSum = 0;   // the ration's drops as of the last sum
};
