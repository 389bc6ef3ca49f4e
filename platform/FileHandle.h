#pragma once
// Descriptor-level file operations for the stream classes: opening with the
// dispositions that callers think in, positioned reads and writes that retry
// after signals, and the few calls that work below one folder without ever
// following a link, for writing files whose names come from outside.
// Every descriptor is close-on-exec; only regular files are opened, so a FIFO
// or a device in a file's place never blocks the caller.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace plat {

// What to do when the file exists or is missing.
enum class OpenDisposition {
    CreateNew,         // fail when it exists
    CreateAlways,      // create, or empty an existing file
    OpenExisting,      // fail when it is missing
    OpenAlways,        // open, or create when missing
    TruncateExisting,  // empty an existing file, fail when missing
};

// True when the disposition may create a missing file.
bool MayCreate(OpenDisposition disposition);

// Opens a regular file, read only or read-write. With noFollow a link in the
// last component is refused. -1 with errno on failure (EINVAL: not a regular
// file).
int OpenFile(const std::string& path, bool forWriting, OpenDisposition disposition, bool noFollow);

// Opens a log file for appending, created when missing: each write is one
// append, also beside other writers, and is on the disk when it returns.
// -1 with errno on failure.
int OpenAppendFile(const std::string& path);
// Reads up to count bytes from the current position, stopping early only at
// the end of the file; writes all count bytes. -1 on failure.
ssize_t ReadFully(int fd, void* buffer, size_t count);
ssize_t WriteFully(int fd, const void* buffer, size_t count);

// The new position, -1 on failure. whence as for lseek.
int64_t SeekDescriptor(int fd, int64_t offset, int whence);
// The size of the open file, -1 on failure.
int64_t DescriptorSize(int fd);
// Cuts the file at its current position.
bool TruncateAtCurrentPosition(int fd);

struct FileStatus {
    int64_t size = 0;
    int64_t modifiedSeconds = 0;  // since 1970 UTC
    long modifiedNanoseconds = 0;
    bool directory = false;
    bool ownerWritable = true;
    uint64_t device = 0;
    uint64_t inode = 0;
    // Names the file has; 0 for an open file that was deleted or replaced
    // under its name.
    uint64_t links = 1;
};
bool DescribeDescriptor(int fd, FileStatus& out);
// Follows links.
bool DescribePath(const std::string& path, FileStatus& out);

// Sets the last-write time of an open file (the access time is left).
bool SetDescriptorModificationTime(int fd, int64_t seconds, long nanoseconds);
// Removes every write permission bit, the form a read-only file has here.
bool MakeDescriptorReadOnly(int fd);

// Opens a folder for the calls below. -1 on failure.
int OpenDirectoryDescriptor(const std::string& path);
// Opens the sub-folder name of dirFd, making it when missing. A link in its
// place is refused (ELOOP/ENOTDIR), so nothing is written outside dirFd.
int OpenOrMakeSubdirectory(int dirFd, const std::string& name);
// True when dirFd holds an entry called name, of any kind (links not followed).
bool EntryExists(int dirFd, const std::string& name);
// Removes the file or link name of dirFd (not a folder).
bool RemoveFileBelow(int dirFd, const std::string& name);
// True while path still leads to the folder that dirFd holds open.
bool IsSameFolder(int dirFd, const std::string& path);
// Opens (read-write) the regular file name of dirFd; a link there is refused.
int OpenFileBelow(int dirFd, const std::string& name, OpenDisposition disposition);
// Sets the last-write time of the entry name of dirFd without following a link.
bool SetModificationTimeBelow(int dirFd, const std::string& name, int64_t seconds, long nanoseconds);
// The same for a path (relative to the current folder), a link in its last
// component not followed.
bool SetPathModificationTime(const std::string& path, int64_t seconds, long nanoseconds);

}  // namespace plat
