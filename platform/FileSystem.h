#pragma once
// File and folder primitives over POSIX. Every descriptor is close-on-exec;
// opening for data never blocks on a FIFO or a device, because those are
// refused; every failure returns false or -1 with errno telling why.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace plat {

enum class FileKind { Missing, Regular, Directory, Other };

// The kind of what path names, following symbolic links.
FileKind KindOf(const std::string& path);

// True when path itself is a symbolic link.
bool IsSymbolicLink(const std::string& path);
// The kind of the entry path names itself, a link not followed (a link is
// Other).
FileKind EntryKind(const std::string& path);
// The file (or link) that path names is removed; a folder is not.
bool RemoveFile(const std::string& path);
// Renames an entry, replacing what has the new name (rename()).
bool RenameEntry(const std::string& from, const std::string& to);
// What a replacement of path must write to: path itself, or the file that a
// symbolic link there leads to (also when that file does not exist yet), so
// that replacing a linked file keeps the link.
std::string ReplacementTarget(const std::string& path);

// Makes one folder; true when a folder (not a file) has that name afterwards.
bool MakeDirectory(const std::string& path, mode_t mode = 0777);

// Makes a folder with every missing parent, like mkdir -p.
bool MakeDirectories(const std::string& path, mode_t mode = 0777);

// The size of a regular file, -1 for anything else.
int64_t RegularFileSize(const std::string& path);

// Opens a regular file for reading, or for writing (created when missing,
// never truncated). -1 when it is missing, not a regular file, or fails.
int OpenRegularFile(const std::string& path, bool forWriting);

// Closes a descriptor, keeping errno.
void CloseDescriptor(int fd);

// The bytes an unprivileged writer may still put on the file system of the
// open file fd, and that file system's size (both held at the largest value
// instead of wrapping). False with errno when the file system cannot tell.
bool DescriptorFileSystemSpace(int fd, int64_t& available, int64_t& total);

// Reads up to count bytes at offset, stopping only at the end of the file;
// writes all count bytes at offset. Both retry after signals and short
// transfers. -1 on failure.
ssize_t ReadAt(int fd, void* buffer, size_t count, int64_t offset);
ssize_t WriteAt(int fd, const void* buffer, size_t count, int64_t offset);

// Replaces the file's content by data so that a reader sees either the old or
// the new content, never a mix or an empty file: a temporary file in the same
// folder is written, flushed to disk and renamed over the old one. An existing
// file keeps its permission bits. On failure the old file is untouched and the
// temporary file removed.
bool ReplaceFileContents(const std::string& path, std::string_view data);
// The same with the content written by fill into the temporary file's
// descriptor (for content that is streamed, not held in memory); fill
// returns false on failure and leaves errno set.
bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& fill);

// A whole regular file of at most maxBytes bytes. False with errno on
// failure: EFBIG when the file is larger, EINVAL when path names no regular
// file (a FIFO or a device would block or never end).
inline constexpr size_t kDefaultMaxFileBytes = 64u * 1024 * 1024;
bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes = kDefaultMaxFileBytes);

// The extended attribute that holds a folder's default ACL, and its value
// granting read, write and search to owner, group, mask and others: version 2
// header, then the entries ACL_USER_OBJ, ACL_GROUP_OBJ, ACL_MASK, ACL_OTHER,
// each (tag, permissions, no id) in little-endian order, as the kernel reads
// it. Written directly, so that no ACL library is needed.
inline constexpr const char* kDefaultAclAttribute = "system.posix_acl_default";
std::string DefaultAclForEveryone();

enum class SharedDirectoryOutcome {
    Shared,            // mode and default ACL set
    SharedWithoutAcl,  // mode set; the file system keeps no ACLs
    ModeFailed,        // folder missing, a link, or its mode not changed
    AclFailed,         // mode set, default ACL refused
};

// Makes the folder (an existing one is fine) and opens it to every user:
// mode 0777 with the set-group-id bit, so that files created inside belong to
// the folder's group, plus a default ACL so that files and folders created
// inside later are writable by every user too (the umask no longer narrows
// them). The folder is changed through a descriptor opened without following
// a link, so a link planted under that name is refused. errno tells why for
// ModeFailed and AclFailed.
SharedDirectoryOutcome MakeSharedDirectory(const std::string& path);

}  // namespace plat
