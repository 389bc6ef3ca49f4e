#include "console/screenviews/PictureRefusals.h"

bool RefusedPictureLog::Take(const std::string& student, const JpegImage& refused, Clock::time_point now,
                             std::string& reason) {
    auto [entry, first] = m_students.try_emplace(student);
    if (!first && now - entry->second.logged < kRefusalLogInterval) {
        ++entry->second.unlogged;
        return false;
    }
    reason = std::string(JpegStatusText(refused.status)) + ": " + refused.detail;
    if (entry->second.unlogged > 0) {
        reason += "; " + std::to_string(entry->second.unlogged) + " more refused since the last report";
    }
    entry->second = Entry{now, 0};
    return true;
}
