#include "platform/HeldFile.h"

#include "platform/FileSystem.h"
#include "platform/FolderRename.h"
#include "platform/PartialFile.h"

#include <cerrno>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr size_t kAsideLetters = 6;
// Names taken by chance are tried again with other letters, this often.
constexpr int kAsideTries = 16;

std::mutex g_hookMutex;  // guards g_asideHook
std::function<void()> g_asideHook;

bool SameState(const FileStatus& a, const FileStatus& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

// The regular file that path itself names (a link is not followed).
bool DescribeEntry(const std::string& path, FileStatus& out) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    out.device = static_cast<uint64_t>(info.st_dev);
    out.inode = static_cast<uint64_t>(info.st_ino);
    out.size = static_cast<int64_t>(info.st_size);
    out.modifiedSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    out.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return true;
}

bool IsStill(const std::string& path, const FileStatus& expected) {
    FileStatus now;
    return DescribeEntry(path, now) && SameState(now, expected);
}

std::string AsideLetters() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string letters;
    for (size_t i = 0; i < kAsideLetters; ++i) letters += kLetters[pick(random)];
    return letters;
}

// path's name, cut at its end (never inside a UTF-8 character) so that the
// marker and the letters still fit the folder's name limit, in path's folder.
std::string AsideName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t limit = FileNameLimit(folder.empty() ? "." : folder);
    const size_t tail = std::char_traits<char>::length(kAsideMarker) + kAsideLetters;
    if (name.size() + tail > limit) {
        size_t keep = limit > tail ? limit - tail : 0;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        name.resize(keep);
    }
    return folder + name + kAsideMarker + AsideLetters();
}

// Renames from to a name of its own; that name, "" with errno on failure.
std::string SetAside(const std::string& from) {
    for (int attempt = 0; attempt < kAsideTries; ++attempt) {
        const std::string aside = AsideName(from);
        switch (RenameNoReplace(from, aside)) {
        case RenameOutcome::Renamed: return aside;
        case RenameOutcome::TargetExists: continue;
        case RenameOutcome::Failed: return {};
        case RenameOutcome::Unsupported: break;
        }
        // A file system that cannot refuse to replace: the name is looked at
        // first; only a program that guessed its letters could take it in
        // between.
        struct stat info {};
        if (lstat(aside.c_str(), &info) == 0) continue;
        if (errno != ENOENT) return {};
        if (RenameEntry(from, aside)) return aside;
        return {};
    }
    errno = EEXIST;
    return {};
}

// Gives the file set aside its name back, never replacing a file that took
// the name meanwhile.
bool GiveBack(const std::string& aside, const std::string& path) {
    switch (RenameNoReplace(aside, path)) {
    case RenameOutcome::Renamed: return true;
    case RenameOutcome::TargetExists:
    case RenameOutcome::Failed: return false;
    case RenameOutcome::Unsupported: break;
    }
    // A second name refuses a taken one just as well.
    if (link(aside.c_str(), path.c_str()) != 0) return false;
    unlink(aside.c_str());
    return true;
}

void RunAsideHook() {
    std::function<void()> hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_asideHook;
    }
    if (hook) hook();
}

}  // namespace

SameFileRemovalResult RemoveIfSameFile(const std::string& path, const FileStatus& expected) {
    SameFileRemovalResult result;
    // Another file is left where it is, without being moved at all.
    FileStatus now;
    if (!DescribeEntry(path, now)) {
        const int error = errno;
        result.outcome = error == ENOENT  ? SameFileRemoval::Missing
                         : error == EINVAL ? SameFileRemoval::Replaced  // a link, a folder
                                           : SameFileRemoval::NotRemoved;
        result.error = result.outcome == SameFileRemoval::NotRemoved ? error : 0;
        return result;
    }
    if (!SameState(now, expected)) {
        result.outcome = SameFileRemoval::Replaced;
        return result;
    }
    const std::string aside = SetAside(path);
    if (aside.empty()) {
        result.outcome = errno == ENOENT ? SameFileRemoval::Missing : SameFileRemoval::NotRemoved;
        result.error = errno;
        return result;
    }
    RunAsideHook();
    // What was taken aside is whatever had the name at that moment.
    if (IsStill(aside, expected)) {
        if (unlink(aside.c_str()) == 0) {
            result.outcome = SameFileRemoval::Removed;
            return result;
        }
        result.outcome = SameFileRemoval::NotRemoved;
        result.error = errno;
    } else {
        result.outcome = SameFileRemoval::Replaced;
    }
    if (!GiveBack(aside, path)) result.keptAs = aside;
    return result;
}

void SetAsideHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(g_hookMutex);
    g_asideHook = std::move(hook);
}

HeldFile::~HeldFile() { CloseDescriptor(m_fd); }

bool HeldFile::Open(const std::string& path) {
    CloseDescriptor(m_fd);
    m_fd = OpenFile(path, false, OpenDisposition::OpenExisting, true);
    if (m_fd < 0) return false;
    if (DescribeDescriptor(m_fd, m_opened)) return true;
    const int error = errno;
    CloseDescriptor(m_fd);
    m_fd = -1;
    errno = error;
    return false;
}

bool HeldFile::StillAt(const std::string& path) const {
    if (m_fd < 0) return false;
    FileStatus now;
    if (!DescribeDescriptor(m_fd, now) || !SameState(now, m_opened)) return false;
    // lstat: a link put in the file's place names another thing, even when
    // it leads to this file.
    FileStatus named;
    return DescribeEntry(path, named) && named.device == m_opened.device && named.inode == m_opened.inode;
}

SameFileRemovalResult HeldFile::RemoveAt(const std::string& path) const {
    if (m_fd >= 0) return RemoveIfSameFile(path, m_opened);
    SameFileRemovalResult result;
    result.error = EBADF;
    return result;
}

}  // namespace plat
