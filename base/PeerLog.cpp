#include "base/PeerLog.h"

#include "base/LogIntf.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

thread_local bool t_active = false;
thread_local CLogRation* t_own = nullptr;

std::atomic<uint64_t> g_dropped{0};
// Drops not yet said in the log.
std::atomic<uint64_t> g_unsaid{0};

CLogRation& AllPeers() {
    // Leaked on purpose, like the log writer: late threads may still log.
    static CLogRation* const ration = new CLogRation(kAllPeersLogBurst, kAllPeersLogPerSecond);
    return *ration;
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CLogRation::CLogRation(unsigned burst, unsigned perSecond)
    : m_burst(burst), m_perMs(perSecond / 1000.0), m_left(burst) {}

bool CLogRation::Take(int64_t nowMs) {
    std::lock_guard lock(m_lock);
    if (m_lastMs != 0 && nowMs > m_lastMs) m_left = std::min(m_burst, m_left + (nowMs - m_lastMs) * m_perMs);
    m_lastMs = nowMs;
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

CPeerLogScope::CPeerLogScope(CLogRation* own) : m_previous(t_own), m_previousActive(t_active) {
    t_active = true;
    t_own = own;
}

CPeerLogScope::~CPeerLogScope() {
    t_active = m_previousActive;
    t_own = m_previous;
}

bool PeerLogLineAllowed() {
    if (!t_active) return true;
    const int64_t now = NowMs();
    // Both are asked, so that each counts what it refused.
    const bool own = t_own == nullptr || t_own->Take(now);
    if (!own || !AllPeers().Take(now)) {
        ++g_dropped;
        ++g_unsaid;
        return false;
    }
    const uint64_t unsaid = g_unsaid.exchange(0);
    if (unsaid > 0) {
        GlobalLogIntf().LogLine(true, true, true, CLogIntf::kSeverityWarning,
                                "LogLimit: %llu lines caused by student PCs were dropped",
                                static_cast<unsigned long long>(unsaid));
    }
    return true;
}

uint64_t PeerLogLinesDropped() { return g_dropped.load(); }
