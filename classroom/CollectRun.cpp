/*
 * Gives each collected file its final name under m_mutex, remembering every name delivered in this
 * collect, and answers free-space checks through FreeSpaceWatch under a lock of its own. Deliver
 * tries the target first unless this collect already delivered it; a taken name, or something
 * other than a file in the way, moves it on to numbered names, at most kMaxNumberedNames of them.
 */
#include "classroom/CollectRun.h"

#include "classroom/TransferNames.h"

#include <cerrno>
#include <cstring>

namespace {

// Numbered names to try once the target is taken; a class never needs many.
constexpr int kMaxNumberedNames = 1000;

}  // namespace

bool CCollectRun::HasRoom(const plat::PartialFile& file, int64_t count, std::string& why) {
    std::lock_guard lock(m_spaceMutex);
    return m_space.HasRoom(
        count, [&](int64_t& available, int64_t& total) { return ReadSpace(file, available, total); }, why);
}

std::string CCollectRun::Deliver(plat::PartialFile& file, const std::string& target, std::string& why) {
    std::lock_guard lock(m_mutex);
    if (!m_delivered.contains(target)) {
        // Commit may replace a file from an earlier collect; the numbered names below go through
        // CommitNew, and an EEXIST there counts as a taken name.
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
    // Example: "a/b/report.txt" splits into folder "a/b/" and name "report.txt"; with no slash the
    // folder is empty and the current directory's limit applies.
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const size_t limit = plat::FileNameLimit(folder.empty() ? "." : folder);
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const std::string candidate = folder + NumberedFileName(name, n, limit);
        // Names already delivered in this collect are skipped without asking the disk.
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
