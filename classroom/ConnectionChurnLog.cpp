/*
 * Decides for each connection event whether it gets a line of its own, and counts those that do
 * not so that Flush can write one sum. Logged-on connections and students always write; others
 * draw on their peer's ration or the shared one, and an event refused a line is counted by kind.
 * The shared ration's drops, less what earlier sums covered and the events counted now, are the
 * other lines dropped.
 */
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
// Their other lines (log-ons that named nobody, socket errors, closes), one
// and more.
constexpr const char* kOtherLineWords = "weitere Zeile von ihnen";
constexpr const char* kOtherLinesWords = "weitere Zeilen von ihnen";

}  // namespace

CConnectionChurnLog::Line::Line(bool write, bool paid) : m_write(write) {
    if (paid) m_paid.emplace();
}

CConnectionChurnLog::CConnectionChurnLog()
    : m_ration(std::make_shared<CLogRation>(kLinesBurst, kLinesPerSecond)), m_senders(m_ration) {
    // Whatever happens before a connection exists (a failed accept) is one
    // sender's more.
    m_newConnections.SetSender(std::make_shared<CLogRation>(kSenderLogBurst, kSenderLogPerSecond), m_ration);
}

CConnectionChurnLog::Line CConnectionChurnLog::Paid(Event event, bool taken) {
    // A line the ration granted is written and marked paid.
    if (taken) return Line(true, true);
    ++m_counts[event];
    ++m_eventsCounted;
    return Line(false, false);
}

CConnectionChurnLog::Line CConnectionChurnLog::Note(Event event, int64_t nowMs, CPeerLog& peer) {
    if (peer.IsStudent()) return Line(true, false);
    return Paid(event, peer.TakeLine(nowMs));
}

CConnectionChurnLog::Line CConnectionChurnLog::Note(Event event, int64_t nowMs, bool loggedOn) {
    if (loggedOn) return Line(true, false);
    return Paid(event, m_ration->Take(nowMs));
}

uint64_t CConnectionChurnLog::OtherLinesDropped() const {
    // Every event counted was also dropped by the ration.
    return m_ration->Dropped() - m_droppedAtSum - m_eventsCounted;
}

int64_t CConnectionChurnLog::DueMs() const {
    if (m_eventsCounted == 0 && OtherLinesDropped() == 0) return 0;
    // Never 0 while something waits: 0 means nothing.
    return std::max<int64_t>(m_lastSumMs + kSumIntervalMs, 1);
}

void CConnectionChurnLog::Flush(int64_t nowMs, bool evenIfSoon) {
    const uint64_t others = OtherLinesDropped();
    if (m_eventsCounted == 0 && others == 0) return;
    // Unless forced, a sum waits kSumIntervalMs after the last one; the first sum, with
    // m_lastSumMs still 0, goes at once.
    if (!evenIfSoon && m_lastSumMs != 0 && nowMs - m_lastSumMs < kSumIntervalMs) return;
    std::string parts;
    const auto add = [&parts](uint64_t count, const char* words) {
        if (count == 0) return;
        if (!parts.empty()) parts += ", ";
        parts += std::to_string(count) + " " + words;
    };
    for (size_t event = 0; event < kEventCount; ++event) add(m_counts[event], kSumWords[event]);
    // Example: 2 accepted, 1 refused and 1 other line give "2 angenommen, 1 abgewiesen, 1 weitere
    // Zeile von ihnen".
    add(others, others == 1 ? kOtherLineWords : kOtherLinesWords);
    m_counts.fill(0);
    // Advancing by everything this sum covered brings OtherLinesDropped back to zero for the next
    // one.
    m_droppedAtSum += m_eventsCounted + others;
    m_eventsCounted = 0;
    m_lastSumMs = nowMs;
    LogInfo("TcpServer: Verbindungen, nicht einzeln protokolliert: %s", parts.c_str());
}
