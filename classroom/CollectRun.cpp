#include "classroom/CollectRun.h"

#include "classroom/TransferNames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Numbered names to try once the target is taken; a class never needs many.
constexpr int kMaxNumberedNames = 1000;

}  // namespace

bool CCollectRun::ReadSpaceLocked(const plat::PartialFile& file, std::chrono::steady_clock::time_point now) {
    int64_t total = 0;
    m_spaceKnown = ReadSpace(file, m_available, total);
    if (!m_spaceKnown) return false;
    m_floorBytes = m_floor >= 0 ? m_floor : std::clamp(total / 100, kMinFreeFloor, kMaxFreeFloor);
    m_writtenSinceReading = 0;
    m_readAt = now;
    return true;
}

bool CCollectRun::RoomLocked(int64_t count) const {
    const int64_t left = m_available - m_writtenSinceReading;
    return left >= count && left - count >= m_floorBytes;
}

bool CCollectRun::HasRoom(const plat::PartialFile& file, int64_t count, std::string& why) {
    std::lock_guard lock(m_spaceMutex);
    const auto now = std::chrono::steady_clock::now();
    const bool stale =
        !m_spaceKnown || m_writtenSinceReading + count > kRereadAfterBytes || now - m_readAt >= kRereadAfter;
    if (stale && !ReadSpaceLocked(file, now)) return true;
    // Files failed or removed since an older reading may have made room.
    if (!RoomLocked(count) && !stale && !ReadSpaceLocked(file, now)) return true;
    if (!RoomLocked(count)) {
        why = "zu wenig freier Speicher (frei " + std::to_string(m_available) + " Bytes, mindestens " +
              std::to_string(m_floorBytes) + " Bytes bleiben frei)";
        return false;
    }
    m_writtenSinceReading += count;
    return true;
}

std::string CCollectRun::Deliver(plat::PartialFile& file, const std::string& target, std::string& why) {
    std::lock_guard lock(m_mutex);
    if (!m_delivered.contains(target)) {
        if (file.Commit(target)) {
            m_delivered.insert(target);
            return target;
        }
        // A folder or the like under the name: the file still needs a home.
        if (errno != EISDIR && errno != ENOTDIR && errno != EEXIST && errno != ENOTEMPTY) {
            why = std::strerror(errno);
            return {};
        }
    }
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const size_t limit = plat::FileNameLimit(folder.empty() ? "." : folder);
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const std::string candidate = folder + NumberedFileName(name, n, limit);
        if (m_delivered.contains(candidate)) continue;
        if (file.CommitNew(candidate)) {
            m_delivered.insert(candidate);
            return candidate;
        }
        if (errno != EEXIST && errno != EISDIR && errno != ENOTDIR) {
            why = std::strerror(errno);
            return {};
        }
    }
    why = "kein freier Name";
    return {};
}

size_t CCollectRun::Delivered() {
    std::lock_guard lock(m_mutex);
    return m_delivered.size();
}
