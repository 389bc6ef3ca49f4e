#pragma once
// Log lines that a peer on the network can cause (an element it sent, a
// connection it made, a log-on it tried, an advert) are rationed, so that
// no peer can fill the log or take the lines of another.
//
// A ration belongs to its sender, never to a connection, so that connecting
// again does not refresh it: a student's (a row of the class) once he has
// named himself, his address's before. Every sender's ration draws on the
// pool of its kind, which bounds them all together:
// - students logged on share the pool of the class;
// - students of the class who are logging on share a pool large enough for
//   a class or room of a hundred PCs that log on at once, so that such a
//   morning is logged whole, and kept apart from the logged-on students';
//   a student's drops are counted and said in one line, at most once a
//   second, before the next line that goes out;
// - anybody can connect and say anything before naming a row of the class
//   (the protocol has no authentication): until then the lines, of any
//   severity, draw on the address's ration and a pool of such senders
//   whose owner sums up what it dropped (the server's churn log, the
//   advertiser). So no flood of strangers costs a student a line.
//
// The server thread marks its work for a peer with a CPeerLogScope; the log
// front ends ask PeerLogLineAllowed before they write. Lines outside any
// scope are never rationed.

#include "base/LockDiscipline.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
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
    // A line of a sender that draws on this ration (a pool) was dropped by
    // the sender's own ration: the pool counts every drop of its senders.
    void CountDropped();
    // Lines dropped since it was made.
    uint64_t Dropped() const;

private:
    mutable CCheckedMutex m_lock;  // guards everything below
    const double m_burst;
    const double m_perMs;
    double m_left;
    int64_t m_lastMs = 0;
    uint64_t m_dropped = 0;
};

// The ration of one student, whatever connection carries his lines: a
// log-on writes about ten lines, a transfer a few per file.
inline constexpr unsigned kPeerLogBurst = 64;
inline constexpr unsigned kPeerLogPerSecond = 4;
// The pool of all logged-on students: a class of sixty logging on at once
// fits in it.
inline constexpr unsigned kAllPeersLogBurst = 2000;
inline constexpr unsigned kAllPeersLogPerSecond = 100;
// The pool of students of the class while they log on (from naming their
// row to being in): a hundred PCs at once, with the debug lines too.
inline constexpr unsigned kLogonLogBurst = 1024;
inline constexpr unsigned kLogonLogPerSecond = 16;
// The ration of one address not known as a student: a guest's log-on, the
// connections of a room behind one address, an advert now and then.
inline constexpr unsigned kSenderLogBurst = 16;
inline constexpr unsigned kSenderLogPerSecond = 2;
// So many addresses keep their rations; the one used longest ago gives its
// ration up first.
inline constexpr size_t kSendersRemembered = 1024;
// The least time between two lines that count what was dropped.
inline constexpr int64_t kDroppedLinesIntervalMs = 1000;

// The rations of senders not known as students, by address, and the pool
// they draw on. A sender gets the same ration however it spreads its lines
// over connections and datagrams; beyond kSendersRemembered addresses the
// pool alone bounds them. Used from any thread.
class CSenderRations {
public:
    CSenderRations(std::shared_ptr<CLogRation> pool, unsigned burst = kSenderLogBurst,
                   unsigned perSecond = kSenderLogPerSecond, size_t capacity = kSendersRemembered);
    CSenderRations(const CSenderRations&) = delete;
    CSenderRations& operator=(const CSenderRations&) = delete;

    // The ration of the sender at address (IPv4, network order).
    std::shared_ptr<CLogRation> For(uint32_t address);
    const std::shared_ptr<CLogRation>& Pool() const { return m_pool; }

private:
    const std::shared_ptr<CLogRation> m_pool;
    const unsigned m_burst;
    const unsigned m_perSecond;
    const size_t m_capacity;
    struct Entry {
        std::shared_ptr<CLogRation> ration;
        std::list<uint32_t>::iterator used;
    };
    CCheckedMutex m_lock;  // guards the two below
    std::list<uint32_t> m_used;  // the one used last at the back
    std::unordered_map<uint32_t, Entry> m_rations;
};

// Where the lines of one peer count: a sender's ration and the pool of its
// kind (see above). Made as a student of its own, for peers that are not
// senders on the network.
class CPeerLog {
public:
    CPeerLog();
    // The sender at address, as SetSender.
    CPeerLog(CSenderRations& senders, uint32_t address);
    CPeerLog(const CPeerLog&) = delete;
    CPeerLog& operator=(const CPeerLog&) = delete;

    // A sender not known as a student: its own ration and the pool of such
    // senders, which counts what they drop.
    void SetSender(std::shared_ptr<CLogRation> own, std::shared_ptr<CLogRation> pool);
    void SetSender(CSenderRations& senders, uint32_t address) { SetSender(senders.For(address), senders.Pool()); }
    // It named a student of the class who is not in yet: from now on its
    // lines are his and draw on the pool of log-ons.
    void NameStudent(std::shared_ptr<CLogRation> student);
    // Logged on: the student's ration (null: one of its own) and the pool
    // of all logged-on students.
    void SetLoggedOn(std::shared_ptr<CLogRation> student = nullptr);
    // Whether its lines are a student's: their drops are said as such, not
    // summed by a pool's owner.
    bool IsStudent() const;

    // Whether a line of this peer may go out now; one that may not is
    // counted by the pool it draws on.
    bool TakeLine(int64_t nowMs);

private:
    mutable CCheckedMutex m_lock;  // guards the three below
    std::shared_ptr<CLogRation> m_own;
    std::shared_ptr<CLogRation> m_pool;
    bool m_student = true;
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
// Lines of students dropped since the program started (those of other
// senders are counted by their pool).
uint64_t PeerLogLinesDropped();
