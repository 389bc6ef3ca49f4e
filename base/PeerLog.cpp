#include "base/PeerLog.h"

#include "base/LogIntf.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// The peer whose lines the thread writes now; null: lines not rationed.
thread_local CPeerLog* t_peer = nullptr;

std::atomic<uint64_t> g_dropped{0};
// Drops of logged-on peers not yet said in the log, and when they were last
// said (monotonic ms; 0: never).
std::atomic<uint64_t> g_unsaid{0};
std::atomic<int64_t> g_saidMs{0};

CLogRation& AllPeers() {
    // Leaked on purpose, like the log writer: late threads may still log.
    static CLogRation* const ration = new CLogRation(kAllPeersLogBurst, kAllPeersLogPerSecond);
    return *ration;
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
    if (said != 0 && now - said < kDroppedLinesIntervalMs) return;
    if (!g_saidMs.compare_exchange_strong(said, now)) return;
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
    if (m_lastMs != 0 && nowMs > m_lastMs) m_left = std::min(m_burst, m_left + (nowMs - m_lastMs) * m_perMs);
    m_lastMs = std::max(m_lastMs, nowMs);
    if (m_left >= 1) {
        m_left -= 1;
        return true;
    }
    ++m_dropped;
    return false;
}

uint64_t CLogRation::Dropped() const {
    std::lock_guard lock(m_lock);
    return m_dropped;
}

bool CPeerLog::TakeLine(int64_t nowMs) {
    if (m_waiting && !m_loggedOn.load()) return m_waiting->Take(nowMs);
    if (m_own.Take(nowMs) && AllPeers().Take(nowMs)) return true;
    ++g_dropped;
    ++g_unsaid;
    return false;
}

CPeerLogScope::CPeerLogScope(CPeerLog& peer) : m_previous(std::exchange(t_peer, &peer)) {}

CPeerLogScope::~CPeerLogScope() { t_peer = m_previous; }

CUnrationedLogScope::CUnrationedLogScope() : m_previous(std::exchange(t_peer, nullptr)) {}

CUnrationedLogScope::~CUnrationedLogScope() { t_peer = m_previous; }

bool PeerLogLineAllowed() {
    const int64_t now = NowMs();
    if (t_peer != nullptr && !t_peer->TakeLine(now)) return false;
    SayDropped(now);
    return true;
}

uint64_t PeerLogLinesDropped() { return g_dropped.load(); }
