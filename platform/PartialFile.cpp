/*
 * Implements PartialFile over one descriptor and one path: Create makes a unique hidden file,
 * WriteAt and Restart work on its descriptor, and Commit or CommitNew rename it into place and
 * then let go of both. A non-empty m_path marks an uncommitted file; Discard, run by the
 * destructor and before each Create and move assignment, closes the descriptor and unlinks that
 * path while keeping errno. Moves hand over path and descriptor and leave the source holding
 * nothing.
 */
#include "platform/PartialFile.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace plat {
namespace {

constexpr const char* kPartialPrefix = ".orvpart-";
constexpr mode_t kNewFileMode = 0644;
constexpr size_t kDefaultNameLimit = 255;

// rename without replacing; file systems that do not know the flag get
// link-then-unlink, which refuses an existing name just as well.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    // EINVAL or ENOSYS means the flag is not supported here; any other error is final. link fails
    // with EEXIST on an existing name, and once it succeeds the hidden name is unlinked, its
    // result ignored.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

}  // namespace

PartialFile::~PartialFile() { Discard(); }

PartialFile::PartialFile(PartialFile&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_fd(std::exchange(other.m_fd, -1)) {}

PartialFile& PartialFile::operator=(PartialFile&& other) noexcept {
    if (this != &other) {
        Discard();
        m_path = std::exchange(other.m_path, {});
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void PartialFile::CloseFile() {
    CloseDescriptor(m_fd);
    m_fd = -1;
}

bool PartialFile::Create(const std::string& folder) {
    Discard();
    // An empty folder means the current one. mkostemp replaces the six X with unique characters
    // and creates the file exclusively, with O_CLOEXEC added.
    const std::string base = folder.empty() ? std::string(".") : folder;
    if (!MakeDirectories(base)) return false;
    std::string pattern = base + (base.back() == '/' ? "" : "/") + kPartialPrefix + "XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // On failure the file is closed and removed, and errno is restored, since close and unlink may
    // change it.
    if (fchmod(fd, kNewFileMode) != 0) {
        const int saved = errno;
        close(fd);
        unlink(pattern.c_str());
        errno = saved;
        return false;
    }
    m_fd = fd;
    m_path = std::move(pattern);
    return true;
}

bool PartialFile::Restart() {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    return ftruncate(m_fd, 0) == 0;
}

bool PartialFile::WriteAt(const void* bytes, size_t count, int64_t offset) {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    // A short write counts as failure; the rest is not retried.
    return plat::WriteAt(m_fd, bytes, count, offset) == static_cast<ssize_t>(count);
}

bool PartialFile::FileSystemSpace(int64_t& available, int64_t& total) const {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    return DescriptorFileSystemSpace(m_fd, available, total);
}

bool PartialFile::Commit(const std::string& target) {
    if (m_path.empty()) {
        errno = ENOENT;
        return false;
    }
    // The descriptor is closed only after the rename succeeded, so on failure the object still
    // owns an open file under its hidden name.
    if (rename(m_path.c_str(), target.c_str()) != 0) return false;
    CloseFile();
    m_path.clear();
    return true;
}

bool PartialFile::CommitNew(const std::string& target) {
    if (m_path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!RenameNoReplace(m_path, target)) return false;
    CloseFile();
    m_path.clear();
    return true;
}

void PartialFile::Discard() {
    CloseFile();
    if (m_path.empty()) return;
    // Keeping errno lets Discard run on an error path without hiding the error the caller is about
    // to read.
    const int saved = errno;
    unlink(m_path.c_str());
    errno = saved;
    m_path.clear();
}

// rfind from position 0 only tests whether the name starts with the prefix.
bool IsPartialFileName(const std::string& name) { return name.rfind(kPartialPrefix, 0) == 0; }

// pathconf returns -1 both when there is no limit and on error; either, like 0, gives the default
// 255.
size_t FileNameLimit(const std::string& folder) {
    errno = 0;
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : kDefaultNameLimit;
}

}  // namespace plat
