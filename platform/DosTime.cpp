/*
 * Converts between Unix seconds, 100-nanosecond FileTime ticks and packed DOS date and time
 * fields. The DOS conversions go through localtime_r and mktime, so they depend on the process's
 * time zone.
 */
#include "platform/DosTime.h"

#include <algorithm>
#include <ctime>

namespace plat {
namespace {

constexpr int64_t kTicksPerSecond = 10000000;

}  // namespace

FileTime FileTimeFromUnix(int64_t seconds, long nanoseconds) {
    // Nanoseconds below 100 are dropped: (1, 250) gives kUnixEpochTicks + 10000002.
    return kUnixEpochTicks + seconds * kTicksPerSecond + nanoseconds / 100;
}

void UnixFromFileTime(FileTime time, int64_t& seconds, long& nanoseconds) {
    int64_t ticks = time - kUnixEpochTicks;
    seconds = ticks / kTicksPerSecond;
    int64_t rest = ticks % kTicksPerSecond;
    // Division truncates toward zero, so before 1970 the remainder is negative: -5 ticks gives
    // seconds -1 and nanoseconds 999999500.
    if (rest < 0) {
        rest += kTicksPerSecond;
        --seconds;
    }
    nanoseconds = static_cast<long>(rest * 100);
}

void FileTimeToDosDateTime(FileTime time, uint16_t& dosDate, uint16_t& dosTime) {
    int64_t seconds = 0;
    long nanoseconds = 0;
    UnixFromFileTime(time, seconds, nanoseconds);
    time_t unixTime = static_cast<time_t>(seconds);
    struct tm local {};
    if (localtime_r(&unixTime, &local) == nullptr || local.tm_year + 1900 < 1980) {
        dosDate = (0 << 9) | (1 << 5) | 1;
        dosTime = 0;
        return;
    }
    const int year = local.tm_year + 1900;
    if (year > 2107) {
        dosDate = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        dosTime = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    // The date packs years since 1980 in bits 9..15, the month in 5..8 and the day in 0..4. The
    // time packs hours in 11..15, minutes in 5..10 and halved seconds in 0..4, so 47 seconds is
    // stored as 23.
    dosDate = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    int second = std::min(local.tm_sec, 59);  // a leap second stays in its minute
    dosTime = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (second / 2));
}

FileTime DosDateTimeToFileTime(uint16_t dosDate, uint16_t dosTime) {
    struct tm local {};
    // tm_year counts from 1900, so the 7-bit field gives years 1980..2107.
    local.tm_year = 80 + (dosDate >> 9);
    local.tm_mon = std::clamp((dosDate >> 5) & 0x0F, 1, 12) - 1;
    local.tm_mday = std::clamp(dosDate & 0x1F, 1, 31);
    local.tm_hour = std::min(dosTime >> 11, 23);
    local.tm_min = std::min((dosTime >> 5) & 0x3F, 59);
    local.tm_sec = std::min((dosTime & 0x1F) * 2, 59);
    // -1 lets mktime decide whether daylight saving time applies.
    local.tm_isdst = -1;
    time_t unixTime = mktime(&local);
    if (unixTime == static_cast<time_t>(-1)) return FileTimeFromUnix(315532800, 0);  // 1980-01-01 UTC
    return FileTimeFromUnix(unixTime, 0);
}

}  // namespace plat
