#pragma once
// Log lines that a peer on the network can cause (an element it sent, a
// connection it made, a log-on it tried) are rationed, so that peers can
// neither flood the log nor slow every student by the writing: the log is
// written through, a line at a time, on the thread that logs.
//
// Peers come in two kinds, and the lines of the one never take from the
// other's:
// - A peer that has logged on (a student of the class) has its own ration (a
//   few lines at once, then some per second) and shares a larger one with
//   all logged-on peers. What is dropped is counted and said in one line, at
//   most once a second, before the next line that goes out.
// - Anybody can connect and say anything before logging on: the protocol
//   has no authentication. Until a peer has logged on, its lines, of any
//   severity, count only against one ration shared by every such peer, and
//   whoever owns that ration sums up what it dropped (the server's churn
//   log). So no flood of strangers costs a student a line.
//
// The server thread marks its work for a peer with a CPeerLogScope; the log
// front ends ask PeerLogLineAllowed before they write. Lines outside any
// scope are never rationed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

// A ration of lines: burst at once, then perSecond each second. Used from
// any thread.
class CLogRation {
public:
    CLogRation(unsigned burst, unsigned perSecond);
    CLogRation(const CLogRation&) = delete;
    CLogRation& operator=(const CLogRation&) = delete;

    // True when a line may go out now; false counts it as dropped.
    bool Take(int64_t nowMs);
    // Lines dropped since it was made.
    uint64_t Dropped() const;

private:
    mutable std::mutex m_lock;  // guards everything below
    const double m_burst;
    const double m_perMs;
    double m_left;
    int64_t m_lastMs = 0;
    uint64_t m_dropped = 0;
};

// The ration of one logged-on peer: a log-on writes about ten lines, a
// transfer a few per file.
inline constexpr unsigned kPeerLogBurst = 64;
inline constexpr unsigned kPeerLogPerSecond = 4;
// The ration of all logged-on peers together: a class of sixty logging on
// at once fits in it.
inline constexpr unsigned kAllPeersLogBurst = 2000;
inline constexpr unsigned kAllPeersLogPerSecond = 100;
// The least time between two lines that count what was dropped.
inline constexpr int64_t kDroppedLinesIntervalMs = 1000;

// Where the lines of one peer count: its own ration once it has logged on,
// the shared ration of peers not logged on until then.
class CPeerLog {
public:
    CPeerLog() = default;
    CPeerLog(const CPeerLog&) = delete;
    CPeerLog& operator=(const CPeerLog&) = delete;

    // Before any other thread uses it: the ration of the peers that have not
    // logged on (shared, since a peer may outlive its owner). Without one,
    // the peer's lines count as a logged-on peer's.
    void ShareWaitingRation(std::shared_ptr<CLogRation> ration) { m_waiting = std::move(ration); }
    // Any thread: from now on its lines are a logged-on peer's.
    void SetLoggedOn() { m_loggedOn.store(true); }

    // Whether a line of this peer may go out now; one that may not is
    // counted by the ration that refused it.
    bool TakeLine(int64_t nowMs);

private:
    CLogRation m_own{kPeerLogBurst, kPeerLogPerSecond};
    std::shared_ptr<CLogRation> m_waiting;
    std::atomic<bool> m_loggedOn{false};
};

// While it lives, the calling thread's log lines count as caused by peer.
// Scopes nest; the innermost decides.
class CPeerLogScope {
public:
    explicit CPeerLogScope(CPeerLog& peer);
    ~CPeerLogScope();
    CPeerLogScope(const CPeerLogScope&) = delete;
    CPeerLogScope& operator=(const CPeerLogScope&) = delete;

private:
    CPeerLog* m_previous;
};

// While it lives, the calling thread's log lines are not rationed, also
// inside a peer's scope: for a line whose ration was asked beforehand, so
// that it does not pay twice.
class CUnrationedLogScope {
public:
    CUnrationedLogScope();
    ~CUnrationedLogScope();
    CUnrationedLogScope(const CUnrationedLogScope&) = delete;
    CUnrationedLogScope& operator=(const CUnrationedLogScope&) = delete;

private:
    CPeerLog* m_previous;
};

// For the log front ends: whether a line that the log would write may go
// out. Outside a scope always; inside, when the peer's rations allow it.
// Before a line goes out, the lines of logged-on peers dropped since the
// last count are counted in a line of their own, once a second at most.
bool PeerLogLineAllowed();
// Lines of logged-on peers dropped since the program started (those of
// peers not logged on are counted by their ration).
uint64_t PeerLogLinesDropped();
