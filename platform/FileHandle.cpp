/*
 * Opens files by mapping a disposition onto open flags, then FinishRegularOpen refuses anything
 * but a regular file and clears O_NONBLOCK. The remaining calls wrap read, write, lseek and fstat
 * and retry EINTR. The calls taking dirFd work relative to a held folder, with O_NOFOLLOW or
 * AT_SYMLINK_NOFOLLOW on the final name. The caller owns every descriptor returned and must close
 * it.
 */
#include "platform/FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

int DispositionFlags(OpenDisposition disposition) {
    switch (disposition) {
    case OpenDisposition::CreateNew: return O_CREAT | O_EXCL;
    case OpenDisposition::CreateAlways: return O_CREAT | O_TRUNC;
    case OpenDisposition::OpenExisting: return 0;
    case OpenDisposition::OpenAlways: return O_CREAT;
    case OpenDisposition::TruncateExisting: return O_TRUNC;
    }
    // A value outside the listed ones opens like OpenExisting.
    return 0;
}

// Opened non-blocking so that a FIFO cannot hang the open; the flag is
// cleared again once the file is known to be regular.
int FinishRegularOpen(int fd) {
    // A failed open passes through with open's errno.
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // Whatever is not a regular file reports EINVAL; errno is saved across close so the caller
        // sees that value.
        int error = S_ISREG(info.st_mode) ? errno : EINVAL;
        close(fd);
        errno = error;
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    // From here on reads and writes block as for any regular file.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void FillStatus(const struct stat& info, FileStatus& out) {
    out.size = info.st_size;
    out.modifiedSeconds = info.st_mtim.tv_sec;
    out.modifiedNanoseconds = info.st_mtim.tv_nsec;
    out.directory = S_ISDIR(info.st_mode);
    // Only the owner's write bit; it does not tell whether this process may write.
    out.ownerWritable = (info.st_mode & S_IWUSR) != 0;
    out.device = info.st_dev;
    out.inode = info.st_ino;
    out.links = info.st_nlink;
}

}  // namespace

// OpenExisting and TruncateExisting never create a file.
bool MayCreate(OpenDisposition disposition) {
    return disposition == OpenDisposition::CreateNew || disposition == OpenDisposition::CreateAlways ||
           disposition == OpenDisposition::OpenAlways;
}

int OpenFile(const std::string& path, bool forWriting, OpenDisposition disposition, bool noFollow) {
    // An empty path is reported as missing without a system call.
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    int flags = (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | DispositionFlags(disposition);
    // O_TRUNC with a read-only open is not defined by POSIX, so it is dropped: TruncateExisting
    // read-only just opens, and CreateAlways read-only creates or opens without emptying.
    if (!forWriting) flags &= ~O_TRUNC;
    if (noFollow) flags |= O_NOFOLLOW;
    int fd;
    do {
        // The mode 0666 is filtered by the umask, as for any new file.
        fd = open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return FinishRegularOpen(fd);
}

int OpenAppendFile(const std::string& path) {
    int fd;
    do {
        // O_APPEND makes each write land at the current end atomically and O_DSYNC makes it wait
        // for the disk; O_NOCTTY keeps a terminal from becoming the controlling one. There is no
        // regular-file check here.
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_DSYNC | O_NOCTTY, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t ReadFully(int fd, void* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        // Short reads continue at the next byte.
        ssize_t n = read(fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // End of file: the returned count may be less than count.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t WriteFully(int fd, const void* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that makes no progress ends with -1 instead of repeating forever.
        if (n <= 0) return -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int64_t SeekDescriptor(int fd, int64_t offset, int whence) {
    off_t result = lseek(fd, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<int64_t>(result);
}

int64_t DescriptorSize(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return -1;
    return info.st_size;
}

bool TruncateAtCurrentPosition(int fd) {
    // ftruncate leaves the position alone, so afterwards the position is the new end of the file.
    off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0) return false;
    int result;
    do {
        result = ftruncate(fd, position);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool DescribeDescriptor(int fd, FileStatus& out) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    FillStatus(info, out);
    return true;
}

bool DescribePath(const std::string& path, FileStatus& out) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    FillStatus(info, out);
    return true;
}

bool SetDescriptorModificationTime(int fd, int64_t seconds, long nanoseconds) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT keeps the access time; tv_sec is then ignored.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = nanoseconds;
    return futimens(fd, times) == 0;
}

bool MakeDescriptorReadOnly(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    // 07555 clears the three write bits and keeps the rest: 0644 becomes 0444, and setuid, setgid
    // and sticky bits stay.
    return fchmod(fd, info.st_mode & 07555) == 0;
}

int OpenDirectoryDescriptor(const std::string& path) {
    // An empty path opens the current folder.
    return open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int OpenOrMakeSubdirectory(int dirFd, const std::string& name) {
    // EEXIST is accepted even when a file or link holds the name; the following openat with
    // O_DIRECTORY and O_NOFOLLOW then refuses it.
    if (mkdirat(dirFd, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
    return openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool EntryExists(int dirFd, const std::string& name) {
    struct stat info {};
    // Because links are not followed, a dangling link still counts as an entry.
    return fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// With flags 0, unlinkat refuses a folder.
bool RemoveFileBelow(int dirFd, const std::string& name) { return unlinkat(dirFd, name.c_str(), 0) == 0; }

bool IsSameFolder(int dirFd, const std::string& path) {
    // Device and inode together identify the folder; stat follows links, so a path through a link
    // to the same folder is true.
    struct stat held {}, named {};
    return fstat(dirFd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

int OpenFileBelow(int dirFd, const std::string& name, OpenDisposition disposition) {
    // Always read-write; O_NOFOLLOW concerns only the last component of name.
    int flags = O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | DispositionFlags(disposition);
    int fd;
    do {
        fd = openat(dirFd, name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return FinishRegularOpen(fd);
}

bool SetModificationTimeBelow(int dirFd, const std::string& name, int64_t seconds, long nanoseconds) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = nanoseconds;
    return utimensat(dirFd, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool SetPathModificationTime(const std::string& path, int64_t seconds, long nanoseconds) {
    // AT_FDCWD resolves a relative path from the current folder; an absolute path is used as it
    // is.
    return SetModificationTimeBelow(AT_FDCWD, path, seconds, nanoseconds);
}

}  // namespace plat
