/*
 * Path-level file helpers: classifying entries with stat or lstat, making folders, positioned
 * reads and writes, reading a whole file, replacing a file atomically and making a shared folder.
 * ReplaceFileWith creates an exclusive temporary file beside the target, copies the old mode, lets
 * the caller fill it, syncs it, renames it over the target and syncs the parent folder. ReadAt and
 * WriteAt use pread and pwrite, so they leave the descriptor's position unchanged.
 */
#include "platform/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace plat {
namespace {

// Tries to keep the temporary name unique without a random generator.
std::atomic<unsigned> temporaryCounter{0};

// "a/b" gives "a", "/x" gives "/", "x" gives "."; a trailing slash is cut as one component: "a/"
// gives "a".
std::string ParentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool SyncFolder(const std::string& folder) {
    // Syncing the folder's own descriptor flushes its entries, the names of its files.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int result = fsync(fd);
    // CloseDescriptor keeps the errno of a failed fsync.
    CloseDescriptor(fd);
    return result == 0;
}

// A new file beside path, created exclusively so that nothing existing is
// reused; mode 0666 lets the umask decide, as for any new file.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
    size_t slash = path.rfind('/');
    // The folder keeps its trailing slash so it can be prefixed: "dir/f.txt" with pid 42 and
    // counter 7 gives "dir/.f.txt.tmp42-7".
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "." + name + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(temporaryCounter++);
        // O_EXCL with O_NOFOLLOW neither opens an existing file nor follows a link at that name.
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // Only a collision tries the next counter; any other error returns at once. After 100
        // collisions the result is -1 with errno EEXIST.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::string_view data) {
    // Writes from offset 0 of the fresh file; success only when every byte was written.
    return WriteAt(fd, data.data(), data.size(), 0) == static_cast<ssize_t>(data.size());
}

FileKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    return FileKind::Other;
}

}  // namespace

FileKind KindOf(const std::string& path) {
    struct stat info {};
    // stat follows links, so a dangling link is Missing; an empty path needs no system call.
    return path.empty() || stat(path.c_str(), &info) != 0 ? FileKind::Missing : KindOfMode(info.st_mode);
}

bool IsSymbolicLink(const std::string& path) {
    struct stat info {};
    return !path.empty() && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

FileKind EntryKind(const std::string& path) {
    struct stat info {};
    // lstat looks at the link itself, which is Other.
    return path.empty() || lstat(path.c_str(), &info) != 0 ? FileKind::Missing : KindOfMode(info.st_mode);
}

bool RemoveFile(const std::string& path) { return !path.empty() && unlink(path.c_str()) == 0; }

bool RenameEntry(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

std::string ReplacementTarget(const std::string& path) {
    if (!IsSymbolicLink(path)) return path;
    // realpath resolves every link to an absolute path, so the rename replaces the file the link
    // leads to and the link itself stays.
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        std::string target(resolved);
        free(resolved);
        return target;
    }
    // A dangling link: the file it names is to be created.
    char target[PATH_MAX];
    // readlink does not terminate the text; its length builds the string.
    const ssize_t length = readlink(path.c_str(), target, sizeof(target) - 1);
    // A failed or empty readlink falls back to the path itself.
    if (length <= 0) return path;
    const std::string linkTarget(target, static_cast<size_t>(length));
    // A relative target is relative to the link's folder: "conf/app.ini" pointing to
    // "../shared/app.ini" gives "conf/../shared/app.ini".
    if (linkTarget.front() == '/') return linkTarget;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? linkTarget : path.substr(0, slash + 1) + linkTarget;
}

bool MakeDirectory(const std::string& path, mode_t mode) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (mkdir(path.c_str(), mode) == 0) return true;
    if (errno != EEXIST) return false;
    // EEXIST also comes for a file of that name, which is no folder.
    if (KindOf(path) == FileKind::Directory) return true;
    errno = EEXIST;
    return false;
}

bool MakeDirectories(const std::string& path, mode_t mode) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // An existing folder succeeds without creating anything.
    if (KindOf(path) == FileKind::Directory) return true;
    // Each parent in turn; a parent we may not create but that exists (or
    // that we cannot even see, like a mount point above us) is no failure:
    // only the last step decides.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        // The search starts at 1 so an absolute path skips its root: "/a/b/c" tries "/a", then
        // "/a/b", then the whole path. A doubled slash skips the empty component, so "a//b" does
        // not try "a/".
        if (path[slash - 1] == '/') continue;
        // The result is ignored; only the last step decides.
        MakeDirectory(path.substr(0, slash), mode);
    }
    // Trailing slashes are trimmed, but a lone "/" is kept.
    std::string whole = path;
    while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
    return MakeDirectory(whole, mode);
}

int64_t RegularFileSize(const std::string& path) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0) return -1;
    // A folder or device gives EINVAL instead of a size.
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int64_t>(info.st_size);
}

int OpenRegularFile(const std::string& path, bool forWriting) {
    // O_NONBLOCK keeps a FIFO from stalling the open; for regular files it
    // changes nothing.
    int flags = (forWriting ? O_WRONLY | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    // For writing, O_CREAT without O_TRUNC keeps existing content, which the caller then writes
    // over.
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) return -1;
    struct stat info {};
    // errno is set after CloseDescriptor, so the caller always sees EINVAL here.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        CloseDescriptor(fd);
        errno = EINVAL;
        return -1;
    }
    int status = fcntl(fd, F_GETFL);
    if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

void CloseDescriptor(int fd) {
    if (fd < 0) return;
    // A close on an error path must not replace the errno the caller is about to report.
    int saved = errno;
    close(fd);
    errno = saved;
}

namespace {

// blocks × size, held at the largest count instead of wrapping (a network
// file system may report figures of any size).
int64_t BlockBytes(uint64_t blocks, uint64_t size) {
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // size 0 skips the division; 2^62 blocks of 4 bytes exceed the largest int64_t and give that
    // maximum.
    if (size != 0 && blocks > kMax / size) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(blocks * size);
}

}  // namespace

bool DescriptorFileSystemSpace(int fd, int64_t& available, int64_t& total) {
    struct statvfs info {};
    if (fstatvfs(fd, &info) != 0) return false;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize, like f_blocks.
    available = BlockBytes(info.f_bavail, info.f_frsize);
    total = BlockBytes(info.f_blocks, info.f_frsize);
    return true;
}

ssize_t ReadAt(int fd, void* buffer, size_t count, int64_t offset) {
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    size_t done = 0;
    while (done < count) {
        // The offset advances with done, so a short read continues at the right byte.
        ssize_t got = pread(fd, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        // End of file: the count may be less than asked.
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

ssize_t WriteAt(int fd, const void* buffer, size_t count, int64_t offset) {
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    size_t done = 0;
    while (done < count) {
        ssize_t put = pwrite(fd, static_cast<const char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return -1;
        // A pwrite that writes nothing reports EIO so the loop cannot spin.
        if (put == 0) {
            errno = EIO;
            return -1;
        }
        done += static_cast<size_t>(put);
    }
    return static_cast<ssize_t>(done);
}

bool ReplaceFileContents(const std::string& path, std::string_view data) {
    // The lambda holds a view of data; fill runs only during this call, so the bytes need to live
    // only that long.
    return ReplaceFileWith(path, [data](int fd) { return WriteAll(fd, data); });
}

bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& fill) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string temporary;
    int fd = CreateTemporaryBeside(path, temporary);
    if (fd < 0) return false;
    struct stat old {};
    bool ok = true;
    // The old mode is copied only from a regular file; otherwise the new file keeps 0666 filtered
    // by the umask. A failed fchmod fails the whole call.
    if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ok = fchmod(fd, old.st_mode & 07777) == 0;
    // Short-circuit: fill is not called after a failed fchmod. The fsync puts the content on disk
    // before the name leads to it.
    ok = ok && fill(fd) && fsync(fd) == 0;
    // errno is saved now so that the later close and unlink do not hide the first cause.
    int saved = errno;
    // A close error counts only when everything before succeeded, so it does not replace an
    // earlier cause.
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    // rename replaces the target atomically: readers see the old file or the new one, never a
    // partial one.
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        // On any failure the temporary file goes and the target is left untouched.
        unlink(temporary.c_str());
        errno = saved;
        return false;
    }
    // The rename itself must reach the disk, or a crash may bring back the
    // old name with the old content.
    SyncFolder(ParentOf(path));
    // SyncFolder's result is not checked; once the rename succeeded the call reports success.
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes) {
    int fd = OpenRegularFile(path, false);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        CloseDescriptor(fd);
        return false;
    }
    // The size is checked before any allocation; too large gives EFBIG.
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        CloseDescriptor(fd);
        errno = EFBIG;
        return false;
    }
    std::string data(static_cast<size_t>(info.st_size), '\0');
    ssize_t got = ReadAt(fd, data.data(), data.size(), 0);
    CloseDescriptor(fd);
    if (got < 0) return false;
    // A file that shrank since fstat yields fewer bytes and the string is cut to them; one that
    // grew is read only up to its earlier size.
    data.resize(static_cast<size_t>(got));
    // out changes only on success.
    out = std::move(data);
    return true;
}

std::string DefaultAclForEveryone() {
    // Layout: a 4-byte version, then per entry a 2-byte tag, a 2-byte permission and a 4-byte id;
    // kNoId stands in the id of entries that name no particular user or group.
    constexpr uint32_t kVersion = 2;
    constexpr uint16_t kUserObj = 0x01, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
    constexpr uint16_t kReadWriteSearch = 4 | 2 | 1;
    constexpr uint32_t kNoId = 0xFFFFFFFFu;
    std::string bytes;
    auto put = [&bytes](uint32_t value, int size) {
        // Least significant byte first.
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(kVersion, 4);
    // Four entries, owner, group, mask and others, each given read, write and search.
    for (uint16_t tag : {kUserObj, kGroupObj, kMask, kOther}) {
        put(tag, 2);
        put(kReadWriteSearch, 2);
        put(kNoId, 4);
    }
    return bytes;
}

SharedDirectoryOutcome MakeSharedDirectory(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return SharedDirectoryOutcome::ModeFailed;
    }
    // An existing entry is accepted here; one that is no folder then fails the open with
    // O_DIRECTORY.
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return SharedDirectoryOutcome::ModeFailed;
    // O_NOFOLLOW refuses a link at path, so the mode is never changed through a link.
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return SharedDirectoryOutcome::ModeFailed;
    // fchmod ignores the umask, so the mode is exactly 0777; setgid makes new entries take the
    // folder's group.
    if (fchmod(fd, 0777 | S_ISGID) != 0) {
        CloseDescriptor(fd);
        return SharedDirectoryOutcome::ModeFailed;
    }
    const std::string acl = DefaultAclForEveryone();
    const int result = fsetxattr(fd, kDefaultAclAttribute, acl.data(), acl.size(), 0);
    // Saved before close, which could change errno.
    const int error = errno;
    CloseDescriptor(fd);
    if (result == 0) return SharedDirectoryOutcome::Shared;
    errno = error;
    // A file system without ACL support gives SharedWithoutAcl: the folder is still 0777 with
    // setgid.
    return (error == ENOTSUP || error == EOPNOTSUPP) ? SharedDirectoryOutcome::SharedWithoutAcl
                                                     : SharedDirectoryOutcome::AclFailed;
}

}  // namespace plat
