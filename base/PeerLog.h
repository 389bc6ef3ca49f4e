#pragma once
// Log lines that a peer on the network can cause (an element it sent, a
// connection it made, a log-on it tried) are rationed, so that one peer can
// neither flood the log nor slow every student by the writing: each peer
// gets a few lines at once and then some per second, and all peers together
// get a larger ration. What is dropped is counted and said, with its number,
// in the next line that goes out.
//
// The server thread marks its work for a peer with a CPeerLogScope; the log
// front ends ask PeerLogLineAllowed before they write. Lines outside any
// scope are never rationed.

#include <cstdint>
#include <mutex>

// A ration of lines: burst at once, then perSecond each second. Used from
// any thread.
class CLogRation {
public:
    CLogRation(unsigned burst, unsigned perSecond);
    CLogRation(const CLogRation&) = delete;
    CLogRation& operator=(const CLogRation&) = delete;

    // True when a line may go out now; false counts it as dropped.
    bool Take(int64_t nowMs);
    uint64_t Dropped() const;

private:
    mutable std::mutex m_lock;  // guards everything below
    const double m_burst;
    const double m_perMs;
    double m_left;
    int64_t m_lastMs = 0;
    uint64_t m_dropped = 0;
};

// The ration of one peer: a log-on writes about ten lines, a transfer a few
// per file.
inline constexpr unsigned kPeerLogBurst = 64;
inline constexpr unsigned kPeerLogPerSecond = 4;
// The ration of all peers together: a class of sixty logging on at once
// fits in it.
inline constexpr unsigned kAllPeersLogBurst = 2000;
inline constexpr unsigned kAllPeersLogPerSecond = 100;

// While it lives, the calling thread's log lines count as caused by a peer;
// own is that peer's ration (null for a peer not yet known, such as a
// connection being accepted). Scopes nest.
class CPeerLogScope {
public:
    explicit CPeerLogScope(CLogRation* own);
    ~CPeerLogScope();
    CPeerLogScope(const CPeerLogScope&) = delete;
    CPeerLogScope& operator=(const CPeerLogScope&) = delete;

private:
    CLogRation* m_previous;
    bool m_previousActive;
};

// For the log front ends: whether a line that the log would write may go
// out. Outside a scope always; inside, when both rations allow it. A line
// that goes out after drops is preceded by a line that counts them.
bool PeerLogLineAllowed();
// Lines of peers dropped since the program started.
uint64_t PeerLogLinesDropped();
