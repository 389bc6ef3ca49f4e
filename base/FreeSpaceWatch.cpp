/*
 * Decides whether a write still leaves the floor free, reusing one free-space reading across
 * writes. HasRoom rereads when there is no reading, when the counted bytes would pass
 * kRereadAfterBytes, or after kRereadAfter, and Read resets the count.
 */
#include "base/FreeSpaceWatch.h"

#include <algorithm>

int64_t FreeSpaceFloor(int64_t fileSystemBytes) {
    // A 1 GiB file system gives about 10 MiB, raised to 64 MiB; 100 GiB gives 1 GiB, cut to 256
    // MiB.
    return std::clamp(fileSystemBytes / 100, kMinFreeSpaceFloor, kMaxFreeSpaceFloor);
}

bool FreeSpaceWatch::Read(const SpaceReader& read, std::chrono::steady_clock::time_point now) {
    int64_t total = 0;
    m_known = read(m_available, total);
    if (!m_known) return false;
    m_floor = m_floorOption >= 0 ? m_floorOption : FreeSpaceFloor(total);
    m_writtenSinceReading = 0;
    m_readAt = now;
    return true;
}

bool FreeSpaceWatch::Fits(int64_t count) const {
    const int64_t left = m_available - m_writtenSinceReading;
    return left >= count && left - count >= m_floor;
}

bool FreeSpaceWatch::HasRoom(int64_t count, const SpaceReader& read, std::string& why) {
    const auto now = std::chrono::steady_clock::now();
    const bool stale =
        !m_known || m_writtenSinceReading + count > kRereadAfterBytes || now - m_readAt >= kRereadAfter;
    // A reader that cannot tell lets the write through rather than refusing it.
    if (stale && !Read(read, now)) return true;
    // Files failed or removed since an older reading may have made room.
    if (!Fits(count) && !stale && !Read(read, now)) return true;
    if (!Fits(count)) {
        why = "zu wenig freier Speicher (frei " + std::to_string(m_available) + " Bytes, mindestens " +
              std::to_string(m_floor) + " Bytes bleiben frei)";
        return false;
    }
    m_writtenSinceReading += count;
    return true;
}
