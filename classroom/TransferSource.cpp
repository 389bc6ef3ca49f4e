#include "classroom/TransferSource.h"

#include "classroom/FileTransfer.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/TransferConstants.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <utility>

CTransferSource::CTransferSource(std::string path, bool cacheBlocks)
    : m_path(std::move(path)), m_cacheBlocks(cacheBlocks) {}

CTransferSource::~CTransferSource() { Close(); }

void CTransferSource::Close() {
    std::lock_guard lock(m_mutex);
    plat::CloseDescriptor(m_fd);
    m_fd = -1;
    m_cache.clear();
}

uint64_t CTransferSource::Built() {
    std::lock_guard lock(m_mutex);
    return m_built;
}

uint64_t CTransferSource::Served() {
    std::lock_guard lock(m_mutex);
    return m_served;
}

int64_t CTransferSource::OpenSize(std::string& why) {
    std::lock_guard lock(m_mutex);
    return OpenLocked(why) ? m_size : -1;
}

bool CTransferSource::OpenLocked(std::string& why) {
    if (m_fd >= 0) return true;
    if (m_failed) {
        why = m_failure;
        return false;
    }
    const int fd = plat::OpenRegularFile(m_path, false);
    plat::FileStatus status;
    if (fd < 0 || !plat::DescribeDescriptor(fd, status)) {
        plat::CloseDescriptor(fd);
        m_failed = true;
        m_failure = why = std::string("nicht lesbar: ") + std::strerror(errno);
        return false;
    }
    m_fd = fd;
    m_device = status.device;
    m_inode = status.inode;
    m_size = status.size;
    m_mtimeSeconds = status.modifiedSeconds;
    m_mtimeNanoseconds = status.modifiedNanoseconds;
    return true;
}

// The path must still name the file that was opened, unchanged, and that file
// must be as long as the student was told: a file saved anew under the name
// (another file) or written in place (another time or size) would give
// students that are not done yet a mix of two versions.
bool CTransferSource::StillTheSameLocked(int64_t size, std::string& why) {
    plat::FileStatus now;
    const bool same = plat::DescribePath(m_path, now) && now.device == m_device && now.inode == m_inode &&
                      now.size == m_size && now.modifiedSeconds == m_mtimeSeconds &&
                      now.modifiedNanoseconds == m_mtimeNanoseconds;
    if (!same) {
        m_failed = true;
        m_failure = "während der Übertragung geändert";
        plat::CloseDescriptor(m_fd);
        m_fd = -1;
        m_cache.clear();
        why = m_failure;
        return false;
    }
    if (size != m_size) {
        why = "Größe geändert";
        return false;
    }
    return true;
}

std::shared_ptr<const std::string> CTransferSource::FindLocked(const std::string& target, int64_t size, int64_t pos,
                                                               int length) {
    for (Cached& entry : m_cache) {
        if (entry.pos == pos && entry.length == length && entry.size == size && entry.target == target) {
            entry.lastUse = ++m_clock;
            return entry.text;
        }
    }
    return nullptr;
}

void CTransferSource::KeepLocked(const std::string& target, int64_t size, int64_t pos, int length,
                                 const std::shared_ptr<const std::string>& text) {
    Cached* slot = nullptr;
    if (m_cache.size() < kCachedBlocks) {
        slot = &m_cache.emplace_back();
    } else {
        // The block used longest ago: the students have passed it.
        slot = &m_cache.front();
        for (Cached& entry : m_cache)
            if (entry.lastUse < slot->lastUse) slot = &entry;
    }
    slot->pos = pos;
    slot->length = length;
    slot->size = size;
    slot->target = target;
    slot->text = text;
    slot->lastUse = ++m_clock;
}

std::shared_ptr<const std::string> CTransferSource::Block(const std::string& target, int64_t size, int64_t pos,
                                                          int length, int& read, std::string& why) {
    read = 0;
    std::lock_guard lock(m_mutex);
    if (!OpenLocked(why) || !StillTheSameLocked(size, why)) return nullptr;
    if (pos < 0 || length < 0 || pos > size || length > size - pos) {
        why = "Position außerhalb der Datei";
        return nullptr;
    }
    if (m_cacheBlocks) {
        if (std::shared_ptr<const std::string> text = FindLocked(target, size, pos, length)) {
            ++m_served;
            read = length;
            return text;
        }
    }
    m_buffer.resize(static_cast<size_t>(length));
    const ssize_t got = length == 0 ? 0 : plat::ReadAt(m_fd, m_buffer.data(), m_buffer.size(), pos);
    if (got != length) {
        why = got < 0 ? std::string("nicht lesbar: ") + std::strerror(errno) : std::string("kürzer als erwartet");
        return nullptr;
    }
    auto text = std::make_shared<const std::string>(
        BuildWriteFileCmd(m_path, target, false, pos, size, m_buffer.data(), length));
    ++m_built;
    ++m_served;
    if (m_cacheBlocks) KeepLocked(target, size, pos, length, text);
    read = length;
    return text;
}

std::string BuildFirstWriteFileCmd(const std::string& source, const std::string& target, int64_t* sent) {
    CTransferSource reader(source, false);
    std::string why;
    const int64_t size = reader.OpenSize(why);
    int read = 0;
    if (size >= 0) {
        const int length = static_cast<int>(std::min<int64_t>(kFirstBlockSize, size));
        if (std::shared_ptr<const std::string> block = reader.Block(target, size, 0, length, read, why)) {
            if (sent) *sent = read;
            return *block;
        }
    }
    if (sent) *sent = 0;
    return BuildWriteFileCmd(source, target, false, 0, std::max<int64_t>(size, 0), nullptr, 0);
}
