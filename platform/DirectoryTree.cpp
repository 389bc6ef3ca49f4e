/*
 * Lists, walks and removes folder trees through descriptors opened relative to their parent.
 * ReadNames collects a folder's names before anything changes it, and ReadEntries adds what each
 * name points to, which WalkAt uses to decide descent. ClearAt and RemoveSubfolderAt call each
 * other to empty and remove a tree, going on past failures and keeping the first errno in an
 * Outcome. Each public function opens its starting folder and closes it before returning.
 */
#include "platform/DirectoryTree.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

namespace plat {
namespace {

// Deeper trees are not ours to delete; the bound keeps descriptors and stack
// in check against a tree built to exhaust them.
constexpr int kMaxRemovalDepth = 256;

// O_NOFOLLOW makes opening a link fail with ELOOP and O_DIRECTORY refuses anything but a folder,
// so a descriptor opened with these names a real folder.
constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Beyond this depth a walk does not descend; it bounds descriptors and stack.
constexpr int kMaxWalkDepth = 256;

using FolderIdentity = std::pair<uint64_t, uint64_t>;

// Remembers the first failure's errno over a series of steps.
struct Outcome {
    bool ok = true;
    int error = 0;
    // Only the first failure's errno is kept; later failures only keep ok false.
    void Fail() {
        if (ok) error = errno;
        ok = false;
    }
    // Puts that first errno back, since the steps in between may have changed it.
    bool Finish() const {
        if (!ok) errno = error;
        return ok;
    }
};

bool ReadNames(int folderFd, std::vector<std::string>& names) {
    // fdopendir takes over the descriptor it gets and closedir closes it, so a duplicate is handed
    // over and the caller's folderFd stays open.
    int copy = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
        CloseDescriptor(copy);
        return false;
    }
    // Names first, changes after: removing entries while readdir runs may
    // make it skip some.
    errno = 0;
    // readdir returns null both at the end and on an error; errno, cleared just before, tells them
    // apart.
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    // closedir may change errno, so the result of reading is kept across it.
    int error = errno;
    closedir(dir);
    errno = error;
    return error == 0;
}

FileKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    return FileKind::Other;
}

bool ClearAt(int folderFd, bool recursive, int depth);

// Retries only after EACCES, once the owner's read, write and search bits are added (mode & 07777
// keeps the permission, set-id and sticky bits); otherwise -1 with openat's errno.
int OpenSubfolder(int parentFd, const std::string& name, mode_t mode) {
    int fd = openat(parentFd, name.c_str(), kOpenFolder);
    if (fd < 0 && errno == EACCES) {
        // A folder its owner made unreadable: give the owner access back, as
        // deleting a read-only tree works for its owner on Windows.
        if (fchmodat(parentFd, name.c_str(), (mode & 07777) | S_IRWXU, 0) == 0) {
            fd = openat(parentFd, name.c_str(), kOpenFolder);
        }
    }
    return fd;
}

bool RemoveSubfolderAt(int parentFd, const std::string& name, mode_t mode, int depth) {
    // Each level holds one descriptor open while it recurses, so the bound also bounds the
    // descriptors one removal holds.
    if (depth > kMaxRemovalDepth) {
        errno = ELOOP;
        return false;
    }
    Outcome outcome;
    int fd = OpenSubfolder(parentFd, name, mode);
    if (fd < 0) return false;
    // Entries cannot be removed from a folder its owner cannot write, so the owner's bits are
    // added through the open descriptor first.
    if ((mode & S_IWUSR) == 0 && fchmod(fd, (mode & 07777) | S_IRWXU) != 0) outcome.Fail();
    if (!ClearAt(fd, true, depth)) outcome.Fail();
    CloseDescriptor(fd);
    // The folder is removed only after its descriptor is closed; ENOENT means it is already gone.
    if (unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) outcome.Fail();
    else outcome.ok = true;  // it is gone, whatever happened on the way
    return outcome.Finish();
}

// A link shows up as a link under AT_SYMLINK_NOFOLLOW and goes to unlinkat, never into
// RemoveSubfolderAt. Without recursive, sub-folders are left and that is no failure.
bool ClearAt(int folderFd, bool recursive, int depth) {
    Outcome outcome;
    std::vector<std::string> names;
    if (!ReadNames(folderFd, names)) return false;
    for (const std::string& name : names) {
        struct stat info {};
        if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that vanished after it was listed is not a failure.
            if (errno != ENOENT) outcome.Fail();
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (recursive && !RemoveSubfolderAt(folderFd, name, info.st_mode, depth + 1)) outcome.Fail();
            continue;
        }
        // A link is removed itself; what it points to is never touched.
        if (unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT) outcome.Fail();
    }
    return outcome.Finish();
}

// The entries of an open folder with what they name; entries that vanish
// while being looked at are left out.
bool ReadEntries(int fd, std::vector<DirectoryEntry>& out) {
    std::vector<std::string> names;
    // Names read before a failure are still looked at; the error is kept because the fstatat calls
    // below change errno.
    bool ok = ReadNames(fd, names);
    const int error = errno;
    for (const std::string& name : names) {
        DirectoryEntry entry;
        entry.name = name;
        struct stat info {};
        if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        entry.isLink = S_ISLNK(info.st_mode);
        // The second fstatat follows the link, so kind, identity, size and time describe its
        // target; a dangling link keeps zero for all of these.
        if (entry.isLink && fstatat(fd, name.c_str(), &info, 0) != 0) {
            entry.kind = FileKind::Other;  // dangling
        } else {
            entry.kind = KindOfMode(info.st_mode);
            entry.device = info.st_dev;
            entry.inode = info.st_ino;
            entry.size = entry.kind == FileKind::Regular ? static_cast<int64_t>(info.st_size) : 0;
            entry.modified = static_cast<int64_t>(info.st_mtime);
        }
        out.push_back(std::move(entry));
    }
    errno = error;
    return ok;
}

void WalkAt(int fd, const std::string& prefix, const WalkVisitor& visit, std::set<FolderIdentity>& seen, int depth) {
    std::vector<DirectoryEntry> entries;
    // A read failure is not reported, so an unreadable sub-folder just yields no entries.
    ReadEntries(fd, entries);
    for (const DirectoryEntry& entry : entries) {
        const bool descend = visit(WalkEntry{prefix, entry, fd});
        if (!descend || entry.isLink || entry.kind != FileKind::Directory || depth >= kMaxWalkDepth) continue;
        // A folder identity already entered, the starting folder included, is skipped. It is
        // recorded before opening, so a folder that then fails to open is not tried again.
        if (!seen.insert({entry.device, entry.inode}).second) continue;
        const int sub = openat(fd, entry.name.c_str(), kOpenFolder);
        if (sub < 0) continue;
        struct stat info {};
        // The name may have been swapped for another folder since it was
        // listed; only the listed one is entered.
        if (fstat(sub, &info) == 0 && info.st_dev == entry.device && info.st_ino == entry.inode) {
            // The prefix grows by "name/" per level, for example "a/" then "a/b/".
            WalkAt(sub, prefix + entry.name + "/", visit, seen, depth + 1);
        }
        CloseDescriptor(sub);
    }
}

}  // namespace

bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& out) {
    // Without O_NOFOLLOW, a link given as the folder is followed.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ReadEntries(fd, out);
    CloseDescriptor(fd);
    return ok;
}

bool WalkDirectory(const std::string& folder, const WalkVisitor& visit) {
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    std::set<FolderIdentity> seen;
    struct stat info {};
    // If fstat fails, the starting folder is simply not recorded.
    if (fstat(fd, &info) == 0) seen.insert({info.st_dev, info.st_ino});
    // "" stays "" and a trailing "/" is kept; otherwise one is added, so "a" gives the prefix
    // "a/".
    WalkAt(fd, folder.empty() || folder.back() == '/' ? folder : folder + "/", visit, seen, 0);
    CloseDescriptor(fd);
    // True once the starting folder opens; failures below it are not reported.
    return true;
}

bool DirectoryIdentity(const std::string& folder, uint64_t& device, uint64_t& inode) {
    struct stat info {};
    // stat follows links, so a link to a folder gives that folder's identity.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    device = info.st_dev;
    inode = info.st_ino;
    return true;
}

bool ClearDirectory(const std::string& folder, bool recursive) {
    // A folder given as a link fails here with ELOOP.
    int fd = open(folder.c_str(), kOpenFolder);
    if (fd < 0) return false;
    bool ok = ClearAt(fd, recursive, 0);
    CloseDescriptor(fd);
    return ok;
}

bool RemoveDirectoryTree(const std::string& folder) {
    Outcome outcome;
    if (!ClearDirectory(folder, true)) outcome.Fail();
    // rmdir needs the folder empty. If it fails, errno comes from the first failure, which may be
    // one from clearing; once the folder is gone, the result is true.
    if (rmdir(folder.c_str()) != 0) {
        outcome.Fail();
        return outcome.Finish();
    }
    return true;
}

bool RemoveDirectoryTreeBelow(const std::string& base, const std::string& relative) {
    std::vector<std::string> parts;
    // The <= gives one more round, so the part after the last "/" is taken too; empty parts from
    // "a//b" or a trailing "/" are skipped.
    for (size_t from = 0; from <= relative.size();) {
        size_t slash = relative.find('/', from);
        if (slash == std::string::npos) slash = relative.size();
        std::string part = relative.substr(from, slash - from);
        from = slash + 1;
        if (part.empty()) continue;
        if (part == "." || part == "..") {
            errno = EINVAL;
            return false;
        }
        parts.push_back(std::move(part));
    }
    if (parts.empty()) {
        errno = EINVAL;
        return false;
    }
    // base is opened following links, every step below it without. The loop stops with fd -1 and
    // openat's errno at the first step that fails.
    int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
        const int next = openat(fd, parts[i].c_str(), kOpenFolder);
        CloseDescriptor(fd);
        fd = next;
    }
    if (fd < 0) return false;
    struct stat info {};
    // Looked at without following, so a link in the folder's place gives ELOOP rather than being
    // opened.
    bool ok = fstatat(fd, parts.back().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (ok && !S_ISDIR(info.st_mode)) {
        errno = S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
        ok = false;
    }
    if (ok) ok = RemoveSubfolderAt(fd, parts.back(), info.st_mode, 0);
    // CloseDescriptor may change errno, so the result's errno is kept across it.
    const int error = errno;
    CloseDescriptor(fd);
    errno = error;
    return ok;
}

}  // namespace plat
