#include "classroom/ConnectionChurnLog.h"

#include "base/Logger.h"

#include <algorithm>
#include <string>

namespace {

// The words of the sum, by event.
constexpr std::array<const char*, CConnectionChurnLog::kEventCount> kSumWords = {
    "angenommen",
    "ohne Anmeldung in der Zeit geschlossen",
    "für neue geschlossen",
    "abgewiesen",
    "ohne Anmeldung beendet",
    "mit ihrer Frage an den Lehrer geschlossen",
};

}  // namespace

bool CConnectionChurnLog::Note(Event event, int64_t nowMs) {
    if (m_refilledMs != 0 && nowMs > m_refilledMs)
        m_left = std::min<double>(kLinesBurst, m_left + (nowMs - m_refilledMs) * (kLinesPerSecond / 1000.0));
    m_refilledMs = nowMs;
    if (m_left >= 1) {
        m_left -= 1;
        return true;
    }
    ++m_counts[event];
    m_anyCounted = true;
    return false;
}

int64_t CConnectionChurnLog::DueMs() const {
    if (!m_anyCounted) return 0;
    // Never 0 while something waits: 0 means nothing.
    return std::max<int64_t>(m_lastSumMs + kSumIntervalMs, 1);
}

void CConnectionChurnLog::Flush(int64_t nowMs, bool evenIfSoon) {
    if (!m_anyCounted) return;
    if (!evenIfSoon && m_lastSumMs != 0 && nowMs - m_lastSumMs < kSumIntervalMs) return;
    std::string parts;
    for (size_t event = 0; event < kEventCount; ++event) {
        if (m_counts[event] == 0) continue;
        if (!parts.empty()) parts += ", ";
        parts += std::to_string(m_counts[event]) + " " + kSumWords[event];
    }
    m_counts.fill(0);
    m_anyCounted = false;
    m_lastSumMs = nowMs;
    LogInfo("TcpServer: Verbindungen, nicht einzeln protokolliert: %s", parts.c_str());
}
