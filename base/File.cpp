/*
 * Implements CFile over a raw descriptor in m_fd, -1 while closed, with the name kept in the
 * CReaderWriter base through SetOwnName. Open and Attach both close any previous file and reset
 * the stored error first. Every other method checks the descriptor before calling the platform
 * layer and answers 0, -1 or false while the file is closed.
 */
#include "base/File.h"

#include "base/FileFunctions.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <climits>

CFile::CFile(const std::string& path, bool readOnly, plat::OpenDisposition disposition, bool noFollow)
    : CReaderWriter(std::string()) {
    Open(path, readOnly, disposition, noFollow);
}

CFile::~CFile() { CloseDescriptor(); }

bool CFile::Open(const std::string& path, bool readOnly, plat::OpenDisposition disposition, bool noFollow) {
    // Closing first means a failed open leaves no file open, not the previous one.
    Close();
    m_lastError = 0;
    SetOwnName(path);
    if (path.empty()) return false;
    int fd = plat::OpenFile(path, !readOnly, disposition, noFollow);
    // Only an open that could create the file makes its folder: a read of a
    // missing file must not leave new folders behind.
    if (fd < 0 && errno == ENOENT && !readOnly && plat::MayCreate(disposition) && ForceFileDir(path)) {
        fd = plat::OpenFile(path, !readOnly, disposition, noFollow);
    }
    if (fd < 0) {
        // errno is saved before SetOwnName runs, so GetError keeps the error of the open itself.
        m_lastError = errno;
        SetOwnName(std::string());
        return false;
    }
    m_fd = fd;
    return true;
}

void CFile::Attach(int fd, const std::string& name) {
    Close();
    m_lastError = 0;
    m_fd = fd;
    // A negative descriptor counts as closed: it gets no name and IsOpen is false.
    SetOwnName(fd >= 0 ? name : std::string());
}

void CFile::CloseDescriptor() {
    if (m_fd < 0) return;
    plat::CloseDescriptor(m_fd);
    m_fd = -1;
}

bool CFile::Close() {
    if (m_fd >= 0) {
        // The name is dropped only when a descriptor was open; the result is always that of the
        // base Close.
        CloseDescriptor();
        SetOwnName(std::string());
    }
    return CReaderWriter::Close();
}

uint32_t CFile::GetAttributes() {
    plat::FileStatus status;
    if (m_fd < 0 || !plat::DescribeDescriptor(m_fd, status)) return 0;
    // A regular file its owner may not write, for example, gives 0x20 | 0x01 = 0x21.
    uint32_t attributes = status.directory ? 0x10 : 0x20;
    if (!status.ownerWritable) attributes |= 0x01;
    return attributes;
}

bool CFile::GetLastWriteTime(plat::FileTime& out) {
    out = 0;
    plat::FileStatus status;
    if (m_fd < 0 || !plat::DescribeDescriptor(m_fd, status)) return false;
    out = plat::FileTimeFromUnix(status.modifiedSeconds, status.modifiedNanoseconds);
    return true;
}

bool CFile::GetIdentity(uint64_t& device, uint64_t& inode) {
    plat::FileStatus status;
    if (m_fd < 0 || !plat::DescribeDescriptor(m_fd, status)) return false;
    device = status.device;
    inode = status.inode;
    return true;
}

int CFile::Read(void* buffer, int length) {
    // A negative length is an error, unlike a zero length, which reads nothing and returns 0.
    if (m_fd < 0 || length < 0) return -1;
    if (length == 0) return 0;
    ssize_t n = plat::ReadFully(m_fd, buffer, static_cast<size_t>(length));
    return n < 0 ? -1 : static_cast<int>(n);
}

int CFile::Write(const void* buffer, int length) {
    if (m_fd < 0 || length < 0) return -1;
    if (length == 0) return 0;
    ssize_t n = plat::WriteFully(m_fd, buffer, static_cast<size_t>(length));
    return n < 0 ? -1 : static_cast<int>(n);
}

bool CFile::IsOpen() { return m_fd >= 0; }
bool CFile::SetEnd() { return m_fd >= 0 && plat::TruncateAtCurrentPosition(m_fd); }

int64_t CFile::GetSize() {
    if (m_fd < 0) return 0;
    int64_t size = plat::DescriptorSize(m_fd);
    // A failed size query reads as an empty file.
    return size < 0 ? 0 : size;
}

int64_t CFile::GetPosition() {
    if (m_fd < 0) return 0;
    // The position comes from a seek of zero from the current place; a failure reads as 0.
    int64_t position = plat::SeekDescriptor(m_fd, 0, SEEK_CUR);
    return position < 0 ? 0 : position;
}

int CFile::GetError() { return m_lastError; }

bool CFile::Seek(int64_t offset, bool fromCurrent) {
    if (m_fd < 0) return false;
    return plat::SeekDescriptor(m_fd, offset, fromCurrent ? SEEK_CUR : SEEK_SET) >= 0;
}
