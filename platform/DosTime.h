#pragma once
// File times as the zip format and its Windows origin count them: FileTime is
// 100-nanosecond ticks since 1601-01-01 UTC; a DOS date and time are local
// wall-clock fields with 2-second steps between 1980 and 2107.

#include <cstdint>

namespace plat {

using FileTime = int64_t;

// The tick count of 1970-01-01 00:00:00 UTC.
inline constexpr FileTime kUnixEpochTicks = 116444736000000000LL;

FileTime FileTimeFromUnix(int64_t seconds, long nanoseconds);
// Seconds and nanoseconds since 1970 for a FileTime (nanoseconds 0..999999999).
void UnixFromFileTime(FileTime time, int64_t& seconds, long& nanoseconds);

// The local time of time as DOS fields. A time before 1980 becomes
// 1980-01-01 00:00:00 and one after 2107 becomes 2107-12-31 23:59:58, so the
// fields are always a valid date; odd seconds are rounded down.
void FileTimeToDosDateTime(FileTime time, uint16_t& dosDate, uint16_t& dosTime);

// The UTC time of DOS fields read as local time. Fields out of range (month 0,
// day 0, hour 25) are clamped into range rather than refused, so any bytes
// from an archive give some time.
FileTime DosDateTimeToFileTime(uint16_t dosDate, uint16_t dosTime);

}  // namespace plat
