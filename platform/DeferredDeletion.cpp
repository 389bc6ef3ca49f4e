/*
 * Keeps the per-user list of deletions put off until the next start, and carries them out.
 * ScheduleDeletion canonicalizes a path, then under the list's lock file reads the NUL-separated
 * list, appends the path if it is new and writes the whole list back. RunScheduledDeletions takes
 * the same lock, removes each entry with RemoveWithoutFollowing and then deletes the list, so a
 * read-change-write never interleaves with another program's.
 */
#include "platform/DeferredDeletion.h"

#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr const char* kListFolder = "/orv";
constexpr const char* kListName = "/delete-at-restart";
// A list this long was not written by us.
constexpr size_t kMaxListBytes = 4u * 1024 * 1024;

// Holds the list's lock file for a read-change-write of the list, so that two
// programs adding at once lose no request.
class ListLock {
public:
    // The lock is a separate file beside the list; O_NOFOLLOW refuses a link planted at its name.
    explicit ListLock(const std::string& listPath) {
        fd_ = open((listPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return;
        // flock may be interrupted by a signal, so only EINTR is retried; any other error leaves
        // held() false.
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                CloseDescriptor(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~ListLock() { CloseDescriptor(fd_); }  // closing releases the lock
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Entries are the NUL-separated runs of the file. Empty runs and runs not starting with "/" are
// dropped, and a missing, unreadable or oversized file gives no entries.
std::vector<std::string> ReadList(const std::string& listPath) {
    std::vector<std::string> entries;
    std::string data;
    if (!ReadWholeFile(listPath, data, kMaxListBytes)) return entries;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\0', start);
        if (end == std::string::npos) end = data.size();  // a cut last entry still counts
        if (end > start && data[start] == '/') entries.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// Every entry ends in NUL, the last one included, so ReadList gives back the same entries; an
// empty vector writes an empty file.
bool WriteList(const std::string& listPath, const std::vector<std::string>& entries) {
    std::string data;
    for (const std::string& entry : entries) {
        data += entry;
        data += '\0';
    }
    return ReplaceFileContents(listPath, data);
}

// The absolute path with its folder part free of links, "." and "..".
bool Canonical(const std::string& path, std::string& out) {
    // Example: with working folder /home/u, "docs/a.txt" becomes "/home/u/docs/a.txt". Only
    // "/home/u/docs" goes through realpath, so a final name that is a link stays a link and is
    // later removed itself, not its target.
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char* cwd = getcwd(nullptr, 0);
        if (cwd == nullptr) return false;
        absolute = std::string(cwd) + "/" + path;
        free(cwd);
    }
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    const size_t slash = absolute.rfind('/');
    const std::string name = absolute.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        errno = EINVAL;
        return false;
    }
    char resolved[PATH_MAX];
    const std::string folder = slash == 0 ? "/" : absolute.substr(0, slash);
    if (realpath(folder.c_str(), resolved) == nullptr) return false;
    // A folder that resolves to the root would otherwise give "//name".
    out = std::string(resolved) == "/" ? "/" + name : std::string(resolved) + "/" + name;
    return true;
}

}  // namespace

std::string DeferredDeletionListPath() {
    const std::string data = SpecialFolderPath(SpecialFolder::DataHome);
    return data.empty() ? "" : data + kListFolder + kListName;
}

bool ScheduleDeletion(const std::string& path) {
    std::string canonical;
    if (!Canonical(path, canonical)) return false;
    const std::string listPath = DeferredDeletionListPath();
    if (listPath.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!MakeDirectories(listPath.substr(0, listPath.rfind('/')), 0700)) return false;
    ListLock lock(listPath);
    if (!lock.held()) return false;
    std::vector<std::string> entries = ReadList(listPath);
    // A path already listed counts as scheduled, and the list is not rewritten.
    if (std::find(entries.begin(), entries.end(), canonical) != entries.end()) return true;
    entries.push_back(canonical);
    return WriteList(listPath, entries);
}

std::vector<std::string> ScheduledDeletions() {
    const std::string listPath = DeferredDeletionListPath();
    return listPath.empty() ? std::vector<std::string>{} : ReadList(listPath);
}

ScheduledDeletionReport RunScheduledDeletions() {
    ScheduledDeletionReport report;
    const std::string listPath = DeferredDeletionListPath();
    // With no list file nothing is waiting, and no lock file is created.
    if (listPath.empty() || KindOf(listPath) != FileKind::Regular) return report;
    ListLock lock(listPath);
    if (!lock.held()) return report;
    // A file that is already gone (ENOENT) is neither counted nor reported.
    for (const std::string& entry : ReadList(listPath)) {
        if (RemoveWithoutFollowing(entry)) ++report.removed;
        else if (errno != ENOENT) report.failed.emplace_back(entry, errno);
    }
    // A list that cannot be unlinked is emptied instead, so its requests do not run again.
    if (unlink(listPath.c_str()) != 0 && errno != ENOENT) WriteList(listPath, {});
    return report;
}

bool RemoveWithoutFollowing(const std::string& absolutePath) {
    if (absolutePath.empty() || absolutePath[0] != '/') {
        errno = EINVAL;
        return false;
    }
    // Doubled and trailing slashes give no parts: "/a//b/" gives "a" and "b".
    std::vector<std::string> parts;
    for (size_t start = 1; start <= absolutePath.size();) {
        size_t end = absolutePath.find('/', start);
        if (end == std::string::npos) end = absolutePath.size();
        if (end > start) parts.push_back(absolutePath.substr(start, end - start));
        start = end + 1;
    }
    if (parts.empty()) {
        errno = EINVAL;
        return false;
    }
    for (const std::string& part : parts) {
        if (part == "." || part == "..") {
            errno = EINVAL;
            return false;
        }
    }
    int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Each folder is opened relative to the one before, and the previous descriptor is closed at
    // once, so at most two are open.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        CloseDescriptor(fd);
        if (next < 0) return false;
        fd = next;
    }
    // Flags 0 removes a file or link; a folder makes it fail with EISDIR, handled next.
    int result = unlinkat(fd, parts.back().c_str(), 0);
    // An empty folder goes too, as the Windows request removes one.
    if (result != 0 && errno == EISDIR) result = unlinkat(fd, parts.back().c_str(), AT_REMOVEDIR);
    CloseDescriptor(fd);
    return result == 0;
}

}  // namespace plat
