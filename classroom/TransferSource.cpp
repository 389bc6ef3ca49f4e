/*
 * Hands out the blocks of one file, reading each from a descriptor opened once under the lock and
 * keeping the file's identity, size and modification time from that open. A failed open or a
 * detected change is remembered and returned as the reason to every later call. Each Block call
 * first tries the block cache, and only a cache miss looks at the file again, reads the bytes and
 * builds the element. Counters are kept per source and, through atomics, for the whole process.
 */
#include "classroom/TransferSource.h"

#include "classroom/FileTransfer.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/TransferConstants.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

// The sum of elements built by every source; an atomic because sources on any thread add to it,
// each under its own lock only.
std::atomic<uint64_t> g_allBuilt{0};
// Not a sum but the largest PeakBytes that any single source has reached, raised by the
// compare-exchange loop in Block.
std::atomic<size_t> g_allPeakKept{0};

// The time handed to the block cache, from a clock that changes of the system time do not move.
int64_t SteadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CTransferSource::CTransferSource(std::string path, bool cacheBlocks, CBlockCache::Limits limits, TFileLinks links)
    : m_path(std::move(path)), m_cacheBlocks(cacheBlocks), m_links(links), m_blocks(limits) {}

CTransferSource::~CTransferSource() { Close(); }

// Keeps m_failed and the stored identity, so StillAtPath and RemoveFromPath still work after a
// close, and a later Block of an unfailed source opens the file again.
void CTransferSource::Close() {
    std::lock_guard lock(m_mutex);
    plat::CloseDescriptor(m_fd);
    m_fd = -1;
    m_blocks.Clear();
}

uint64_t CTransferSource::Built() {
    std::lock_guard lock(m_mutex);
    return m_built;
}

uint64_t CTransferSource::Served() {
    std::lock_guard lock(m_mutex);
    return m_served;
}

size_t CTransferSource::PeakKeptBytes() {
    std::lock_guard lock(m_mutex);
    return m_blocks.PeakBytes();
}

uint64_t CTransferSource::AllBuilt() { return g_allBuilt.load(); }

size_t CTransferSource::AllPeakKeptBytes() { return g_allPeakKept.load(); }

int64_t CTransferSource::OpenSize(std::string& why) {
    std::lock_guard lock(m_mutex);
    return OpenLocked(why) ? m_size : -1;
}

// An open descriptor is reused at once; a failure is never retried, its saved reason is returned
// instead.
bool CTransferSource::OpenLocked(std::string& why) {
    if (m_fd >= 0) return true;
    if (m_failed) {
        why = m_failure;
        return false;
    }
    // The open itself refuses a link (O_NOFOLLOW): a check before it would
    // leave time to put one in the file's place.
    const bool refuseLinks = m_links == TFileLinks::Skip;
    const int fd = plat::OpenFile(m_path, false, plat::OpenDisposition::OpenExisting, refuseLinks);
    plat::FileStatus status;
    if (fd < 0 || !plat::DescribeDescriptor(fd, status)) {
        // Only a refused link (ELOOP with Skip) gets kFailIsLink; this is worked out before the
        // close.
        const bool link = fd < 0 && refuseLinks && errno == ELOOP;
        plat::CloseDescriptor(fd);
        m_failed = true;
        m_failure = why = link ? std::string(kFailIsLink) : std::string("nicht lesbar: ") + std::strerror(errno);
        return false;
    }
    // The reference that UnchangedLocked and StillAtPath compare against.
    m_fd = fd;
    m_device = status.device;
    m_inode = status.inode;
    m_size = status.size;
    m_mtimeSeconds = status.modifiedSeconds;
    m_mtimeNanoseconds = status.modifiedNanoseconds;
    return true;
}

// Written in place (another time or size) the file would give the students
// still to come a mix of two versions; deleted or saved anew under its name
// (no name left for the open file), it is no longer what the teacher hands
// out.
bool CTransferSource::UnchangedLocked(std::string& why) {
    // links == 0 means the open file was deleted or replaced under its name.
    plat::FileStatus now;
    const bool same = plat::DescribeDescriptor(m_fd, now) && now.links > 0 && now.size == m_size &&
                      now.modifiedSeconds == m_mtimeSeconds && now.modifiedNanoseconds == m_mtimeNanoseconds;
    if (same) return true;
    // Failing for good and dropping the descriptor and the kept elements makes every later Block
    // stop in OpenLocked with this reason.
    m_failed = true;
    m_failure = "während der Übertragung geändert";
    plat::CloseDescriptor(m_fd);
    m_fd = -1;
    m_blocks.Clear();
    why = m_failure;
    return false;
}

bool CTransferSource::StillAtPath() {
    std::lock_guard lock(m_mutex);
    // Device and inode are both 0 only while no open has succeeded yet.
    if (m_device == 0 && m_inode == 0) return false;
    plat::FileStatus now;
    return plat::DescribePath(m_path, now) && now.device == m_device && now.inode == m_inode &&
           now.size == m_size && now.modifiedSeconds == m_mtimeSeconds &&
           now.modifiedNanoseconds == m_mtimeNanoseconds;
}

plat::SameFileRemovalResult CTransferSource::RemoveFromPath() {
    std::lock_guard lock(m_mutex);
    if (m_device == 0 && m_inode == 0) {
        plat::SameFileRemovalResult never;
        never.error = EBADF;
        return never;
    }
    // What was read, for RemoveIfSameFile to compare and remove in one step.
    plat::FileStatus read;
    read.device = m_device;
    read.inode = m_inode;
    read.size = m_size;
    read.modifiedSeconds = m_mtimeSeconds;
    read.modifiedNanoseconds = m_mtimeNanoseconds;
    return plat::RemoveIfSameFile(m_path, read);
}

std::shared_ptr<const std::string> CTransferSource::Block(const void* reader, const std::string& target, int64_t size,
                                                          int64_t pos, int length, int& read, std::string& why) {
    // Reset first so that every failure below leaves read at 0.
    read = 0;
    std::lock_guard lock(m_mutex);
    if (!OpenLocked(why)) return nullptr;
    // The size the student was told must be the size as opened: a student expecting 900 bytes of a
    // file opened at 1000 fails.
    if (size != m_size) {
        why = "Größe geändert";
        return nullptr;
    }
    // length > size - pos avoids computing pos + length; size 100, pos 90, length 20 is refused
    // since 20 > 10, while pos == size with length 0 passes.
    if (pos < 0 || length < 0 || pos > size || length > size - pos) {
        why = "Position außerhalb der Datei";
        return nullptr;
    }
    // Only while the kept elements name this same target (or none are kept yet); a reader with
    // another target neither uses nor fills the cache.
    const bool shared = m_cacheBlocks && (m_blocksTarget.empty() || m_blocksTarget == target);
    if (shared) {
        // A hit is served without looking at the file again; only built blocks are checked.
        if (CBlockCache::Text text = m_blocks.Find(reader, pos, length, SteadyNowMs())) {
            ++m_served;
            read = length;
            return text;
        }
    }
    if (!UnchangedLocked(why)) return nullptr;
    m_buffer.resize(static_cast<size_t>(length));
    // A zero-length block reads nothing.
    const ssize_t got = length == 0 ? 0 : plat::ReadAt(m_fd, m_buffer.data(), m_buffer.size(), pos);
    if (got != length) {
        why = got < 0 ? std::string("nicht lesbar: ") + std::strerror(errno) : std::string("kürzer als erwartet");
        return nullptr;
    }
    auto text = std::make_shared<const std::string>(
        BuildWriteFileCmd(m_path, target, false, pos, size, m_buffer.data(), length));
    ++m_built;
    ++m_served;
    ++g_allBuilt;
    if (shared) {
        // The first kept element fixes the target for all later ones.
        m_blocksTarget = target;
        m_blocks.Keep(pos, length, text);
        size_t peak = g_allPeakKept.load();
        // On failure compare_exchange_weak reloads peak, so the loop ends once this source's peak
        // is stored or another thread stored a higher one.
        while (m_blocks.PeakBytes() > peak && !g_allPeakKept.compare_exchange_weak(peak, m_blocks.PeakBytes())) {
        }
    }
    read = length;
    return text;
}

// Reads the first block through a throwaway uncached source; on any failure returns an element
// without data, with size 0 when the file could not be opened, and sets *sent to 0.
std::string BuildFirstWriteFileCmd(const std::string& source, const std::string& target, int64_t* sent) {
    CTransferSource reader(source, false);
    std::string why;
    const int64_t size = reader.OpenSize(why);
    int read = 0;
    if (size >= 0) {
        // A file shorter than the first block is sent whole in it; an empty file gives length 0.
        const int length = static_cast<int>(std::min<int64_t>(kFirstBlockSize, size));
        if (std::shared_ptr<const std::string> block = reader.Block(nullptr, target, size, 0, length, read, why)) {
            if (sent) *sent = read;
            return *block;
        }
    }
    if (sent) *sent = 0;
    return BuildWriteFileCmd(source, target, false, 0, std::max<int64_t>(size, 0), nullptr, 0);
}
