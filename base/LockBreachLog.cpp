#include "base/LockBreachLog.h"

std::optional<std::string> CLockBreachLog::Note(const std::string& text, int64_t nowMs) {
    int64_t last = m_lastMs.load();
    // Of two threads whose breaches come due together, one makes the line
    // and the other's is counted into the next.
    if ((last != kNever && nowMs - last < kIntervalMs) || !m_lastMs.compare_exchange_strong(last, nowMs)) {
        m_held.fetch_add(1);
        return std::nullopt;
    }
    std::string line = "Lock discipline broken: " + text;
    if (const uint64_t held = m_held.exchange(0); held > 0)
        line += " (" + std::to_string(held) + " more breach(es) since the last such line, not logged)";
    return line;
}
