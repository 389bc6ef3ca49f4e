/*
 * Rations the log lines that network peers cause, with token buckets: each peer's lines must pass
 * both its own ration and the pool of its kind. A thread-local pointer, set by the scope classes,
 * names the peer that the current thread's lines are charged to, and PeerLogLineAllowed consults
 * it. Drops of students are also summed in global counters, which SayDropped reports in one
 * warning line at most once per interval.
 */
#include "base/PeerLog.h"

#include "base/LogIntf.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <mutex>
#include <utility>

namespace {

// The peer whose lines the thread writes now; null: lines not rationed.
thread_local CPeerLog* t_peer = nullptr;

// Drops of student lines since start; never reset, unlike g_unsaid.
std::atomic<uint64_t> g_dropped{0};
// Drops of logged-on peers not yet said in the log, and when they were last
// said (monotonic ms; 0: never).
std::atomic<uint64_t> g_unsaid{0};
std::atomic<int64_t> g_saidMs{0};

// The pools of students. Leaked on purpose, like the log writer: late
// threads may still log.
const std::shared_ptr<CLogRation>& LoggedOnStudents() {
    // A heap pointer that is never deleted, so no static destructor runs while threads are still
    // exiting.
    static auto* const pool = new std::shared_ptr<CLogRation>(
        std::make_shared<CLogRation>(kAllPeersLogBurst, kAllPeersLogPerSecond));
    return *pool;
}

const std::shared_ptr<CLogRation>& StudentsLoggingOn() {
    static auto* const pool =
        new std::shared_ptr<CLogRation>(std::make_shared<CLogRation>(kLogonLogBurst, kLogonLogPerSecond));
    return *pool;
}

std::shared_ptr<CLogRation> OwnStudentRation() {
    return std::make_shared<CLogRation>(kPeerLogBurst, kPeerLogPerSecond);
}

int64_t NowMs() {
    using namespace std::chrono;
    // Never 0, which means "never".
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

// A line is about to go out: the drops that wait are said first, when the
// last count is old enough. One thread wins the turn; the others go on.
void SayDropped(int64_t now) {
    if (g_unsaid.load() == 0) return;
    int64_t said = g_saidMs.load();
    // Example: last said at 5000 ms, now 5600 ms: 600 < 1000, so the count waits for a later line.
    if (said != 0 && now - said < kDroppedLinesIntervalMs) return;
    // Only the thread whose compare-exchange succeeds reports; a loser returns without waiting.
    if (!g_saidMs.compare_exchange_strong(said, now)) return;
    // Exchanging to 0 makes drops counted from here on wait for the next report.
    const uint64_t unsaid = g_unsaid.exchange(0);
    if (unsaid == 0) return;
    GlobalLogIntf().LogLine(true, true, true, CLogIntf::kSeverityWarning,
                            "LogLimit: %llu lines caused by student PCs were dropped",
                            static_cast<unsigned long long>(unsaid));
}

}  // namespace

CLogRation::CLogRation(unsigned burst, unsigned perSecond)
    : m_burst(burst), m_perMs(perSecond / 1000.0), m_left(burst) {}

bool CLogRation::Take(int64_t nowMs) {
    std::lock_guard lock(m_lock);
    // Refill by elapsed time, capped at burst: with 0.004 per ms, 500 ms restore 2 lines. The
    // first call only sets the time, so a new ration starts full.
    if (m_lastMs != 0 && nowMs > m_lastMs) m_left = std::min(m_burst, m_left + (nowMs - m_lastMs) * m_perMs);
    // A time earlier than the last one is neither refilled nor allowed to move the clock back.
    m_lastMs = std::max(m_lastMs, nowMs);
    if (m_left >= 1) {
        m_left -= 1;
        return true;
    }
    ++m_dropped;
    return false;
}

void CLogRation::CountDropped() {
    std::lock_guard lock(m_lock);
    ++m_dropped;
}

uint64_t CLogRation::Dropped() const {
    std::lock_guard lock(m_lock);
    return m_dropped;
}

CSenderRations::CSenderRations(std::shared_ptr<CLogRation> pool, unsigned burst, unsigned perSecond,
                               size_t capacity)
    : m_pool(std::move(pool)), m_burst(burst), m_perSecond(perSecond), m_capacity(std::max<size_t>(capacity, 1)) {}

std::shared_ptr<CLogRation> CSenderRations::For(uint32_t address) {
    // Declared before the lock, so an evicted ration is destroyed after the mutex is released.
    std::shared_ptr<CLogRation> forgotten;  // let go outside the lock
    std::lock_guard lock(m_lock);
    const auto it = m_rations.find(address);
    if (it != m_rations.end()) {
        // Moves the address to the back of the use list without invalidating the stored iterator.
        m_used.splice(m_used.end(), m_used, it->second.used);
        return it->second.ration;
    }
    // Evicts the address at the front, the one used longest ago, before adding a new one.
    if (m_rations.size() >= m_capacity) {
        const auto oldest = m_rations.find(m_used.front());
        forgotten = std::move(oldest->second.ration);
        m_rations.erase(oldest);
        m_used.pop_front();
    }
    m_used.push_back(address);
    auto ration = std::make_shared<CLogRation>(m_burst, m_perSecond);
    m_rations.emplace(address, Entry{ration, std::prev(m_used.end())});
    return ration;
}

// m_student starts true, so a default peer counts as a logged-on student with a ration of its own.
CPeerLog::CPeerLog() : m_own(OwnStudentRation()), m_pool(LoggedOnStudents()) {}

CPeerLog::CPeerLog(CSenderRations& senders, uint32_t address)
    : m_own(senders.For(address)), m_pool(senders.Pool()), m_student(false) {}

void CPeerLog::SetSender(std::shared_ptr<CLogRation> own, std::shared_ptr<CLogRation> pool) {
    std::lock_guard lock(m_lock);
    m_own = std::move(own);
    m_pool = std::move(pool);
    m_student = false;
}

void CPeerLog::NameStudent(std::shared_ptr<CLogRation> student) {
    if (!student) return;
    std::lock_guard lock(m_lock);
    m_own = std::move(student);
    m_pool = StudentsLoggingOn();
    m_student = true;
}

void CPeerLog::SetLoggedOn(std::shared_ptr<CLogRation> student) {
    std::lock_guard lock(m_lock);
    // Without a student's ration, one that it had already (or its own).
    if (student) {
        m_own = std::move(student);
    } else if (!m_student) {
        m_own = OwnStudentRation();
    }
    m_pool = LoggedOnStudents();
    m_student = true;
}

bool CPeerLog::IsStudent() const {
    std::lock_guard lock(m_lock);
    return m_student;
}

bool CPeerLog::TakeLine(int64_t nowMs) {
    // The pointers are copied under the lock and used outside it; the copies keep both rations
    // alive if another thread replaces them meanwhile.
    std::shared_ptr<CLogRation> own;
    std::shared_ptr<CLogRation> pool;
    bool student = false;
    {
        std::lock_guard lock(m_lock);
        own = m_own;
        pool = m_pool;
        student = m_student;
    }
    // The pool is asked only after the own ration grants; if the own ration refuses, the pool is
    // not charged but still counts the drop.
    if (own->Take(nowMs)) {
        if (pool->Take(nowMs)) return true;
    } else {
        pool->CountDropped();
    }
    // Only student drops reach the global counters; other senders' drops stay with their pool.
    if (student) {
        ++g_dropped;
        ++g_unsaid;
    }
    return false;
}

// Saving the previous pointer lets scopes nest; each destructor restores the outer one.
CPeerLogScope::CPeerLogScope(CPeerLog& peer) : m_previous(std::exchange(t_peer, &peer)) {}

CPeerLogScope::~CPeerLogScope() { t_peer = m_previous; }

CUnrationedLogScope::CUnrationedLogScope() : m_previous(std::exchange(t_peer, nullptr)) {}

CUnrationedLogScope::~CUnrationedLogScope() { t_peer = m_previous; }

bool PeerLogLineAllowed() {
    const int64_t now = NowMs();
    // Outside any scope, or inside an unrationed one, t_peer is null and the line is always
    // allowed.
    if (t_peer != nullptr && !t_peer->TakeLine(now)) return false;
    SayDropped(now);
    return true;
}

uint64_t PeerLogLinesDropped() { return g_dropped.load(); }
