#include "platform/HeldFile.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <sys/stat.h>

namespace plat {
namespace {

bool SameState(const FileStatus& a, const FileStatus& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

}  // namespace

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
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
    return static_cast<uint64_t>(named.st_dev) == m_opened.device &&
           static_cast<uint64_t>(named.st_ino) == m_opened.inode;
}

}  // namespace plat
