/*
 * Packs archive entries ahead of time on worker threads. Each worker takes the next job in list
 * order once the shared budget allows, compresses the file into memory and stores the result in
 * that job's slot. The archive calls Take with each index in turn; Take waits for the slot and
 * gives back its share of the budget. Recycle returns data strings so that later jobs reuse their
 * memory. A single mutex and condition variable cover all shared state: workers wait on it for
 * budget, and Take waits on it for a slot.
 */
#include "base/ZipPacker.h"

#include "base/File.h"
#include "base/ZipArchiv.h"
#include "base/ZipFile.h"
#include "platform/FileHandle.h"
#include "platform/ThreadName.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

using namespace zipformat;

namespace {

// A stream that keeps what is written to it, for one entry's data.
class CMemoryWriter : public CReaderWriter {
public:
    // The given string is cleared but keeps its capacity before expected bytes are reserved, so a
    // recycled buffer that is large enough needs no new allocation.
    CMemoryWriter(std::string buffer, size_t expected) : CReaderWriter(std::string("zip_memory")), m_data(std::move(buffer)) {
        m_data.clear();
        m_data.reserve(expected);
    }

    int Write(const void* buffer, int length) override {
        if (length < 0) return -1;
        m_data.append(static_cast<const char*>(buffer), static_cast<size_t>(length));
        return length;
    }
    bool IsOpen() override { return true; }
    int64_t GetSize() override { return static_cast<int64_t>(m_data.size()); }
    int64_t GetPosition() override { return static_cast<int64_t>(m_data.size()); }
    // Only where it stands: entry data is written straight through.
    bool Seek(int64_t offset, bool fromCurrent) override {
        return fromCurrent ? offset == 0 : offset == static_cast<int64_t>(m_data.size());
    }
    int GetError() override { return 0; }
    std::string Take() { return std::move(m_data); }

protected:
    ~CMemoryWriter() override = default;

private:
    std::string m_data;
};

}  // namespace

// m_largest is a quarter of the budget, so four of the largest files a worker takes fit in flight
// together.
CZipPacker::CZipPacker(std::vector<Job> jobs, uint64_t archiveDevice, uint64_t archiveInode, unsigned threads,
                       uint64_t budget)
    : m_jobs(std::move(jobs)),
      m_archiveDevice(archiveDevice),
      m_archiveInode(archiveInode),
      m_budget(budget),
      m_largest(budget / 4),
      m_slots(m_jobs.size()) {
    // At least one worker runs, so jobs are taken even when threads is 0.
    if (threads == 0) threads = 1;
    for (unsigned i = 0; i < threads; ++i) m_workers.emplace_back([this] { Work(); });
}

CZipPacker::~CZipPacker() {
    {
        std::lock_guard lock(m_mutex);
        // Workers check m_stop only before taking a job, so a worker that is packing a file
        // finishes it before its join returns.
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers) worker.join();
}

CZipPacker::Result CZipPacker::Take(size_t index) {
    lockcheck::Unlocked("a wait for a packed file");
    std::unique_lock lock(m_mutex);
    // An index out of range gets a default Result, whose outcome is Yours.
    if (index >= m_slots.size()) return Result{};
    Slot& slot = m_slots[index];
    m_changed.wait(lock, [&] { return slot.done; });
    Result result = std::move(slot.result);
    // The charge is returned and zeroed, and waiting workers are woken to check whether the next
    // job now fits.
    m_inFlight -= slot.charge;
    slot.charge = 0;
    lock.unlock();
    m_changed.notify_all();
    return result;
}

void CZipPacker::Recycle(std::string&& data) {
    std::lock_guard lock(m_mutex);
    // Beyond one per worker the string is not moved, and it stays with the caller.
    if (m_spare.size() < m_workers.size()) m_spare.push_back(std::move(data));
}

std::string CZipPacker::SpareBuffer() {
    std::lock_guard lock(m_mutex);
    if (m_spare.empty()) return {};
    std::string buffer = std::move(m_spare.back());
    m_spare.pop_back();
    return buffer;
}

void CZipPacker::Work() {
    plat::SetCurrentThreadName("ZipPacker");
    // A failed allocation does not stop the worker: it then hands back default results, which
    // leaves those files to the caller.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kCopyBufferSize]);
    for (;;) {
        size_t index = 0;
        {
            std::unique_lock lock(m_mutex);
            uint64_t charge = 0;
            for (;;) {
                if (m_stop || m_next >= m_jobs.size()) return;
                const int64_t size = m_jobs[m_next].size;
                // Only files a worker will pack are charged; others cost nothing. The listed size
                // is charged, not what is read later.
                charge = size > 0 && static_cast<uint64_t>(size) <= m_largest ? static_cast<uint64_t>(size) : 0;
                // Files are taken in their order, so that the one the archive
                // waits for never waits for budget that later ones hold.
                if (m_inFlight == 0 || m_inFlight + charge <= m_budget) break;
                // Woken when Take frees budget or the destructor stops. Example: with a budget of
                // 400, 350 in flight and a next job of 80, the worker waits until in-flight drops
                // to 320 or below.
                m_changed.wait(lock);
            }
            index = m_next++;
            m_inFlight += charge;
            m_slots[index].charge = charge;
        }
        Result result = buffer ? Pack(m_jobs[index], buffer.get()) : Result{};
        {
            std::lock_guard lock(m_mutex);
            m_slots[index].result = std::move(result);
            m_slots[index].done = true;
        }
        m_changed.notify_all();
    }
}

CZipPacker::Result CZipPacker::Pack(const Job& job, unsigned char* buffer) {
    Result result;
    // Jobs whose listed size a worker must not take come back as Yours before the file is opened.
    if (job.size < 0 || static_cast<uint64_t>(job.size) > m_largest) return result;  // Yours
    auto file = MakeRef<CFile>(job.diskPath, true, plat::OpenDisposition::OpenExisting, job.noFollow);
    if (!file->IsOpen()) {
        result.outcome = Outcome::Unreadable;
        result.reason = std::strerror(file->GetError());
        return result;
    }
    uint64_t device = 0, inode = 0;
    // File identity is compared rather than paths, so another name for the archive is caught too.
    if (file->GetIdentity(device, inode) && device == m_archiveDevice && inode == m_archiveInode) {
        result.outcome = Outcome::Archive;
        return result;
    }
    file->GetLastWriteTime(result.time);
    result.attributes = file->GetAttributes();
    // The size is read again from the open file, since it may differ from the listed one; the
    // checks below use this value.
    const int64_t size = file->GetSize();
    if (size == 0) {
        result.outcome = Outcome::Empty;
        return result;
    }
    if (size > kMaxSize) {
        result.outcome = Outcome::TooLarge;
        return result;
    }
    if (size < 0 || static_cast<uint64_t>(size) > m_largest) return result;  // Yours
    const char mode = ChooseEntryMode(*file, size, buffer);
    auto memory =
        MakeRef<CMemoryWriter>(SpareBuffer(), static_cast<size_t>(size) + static_cast<size_t>(size) / 1000 + 1024);
    auto entryStream = MakeRef<CZipFile>();
    // Strategy 0 is zlib's Z_DEFAULT_STRATEGY, the strategy DeflatedSize also samples with.
    if (!entryStream->Open(memory.Get(), mode, kDeflateLevel, 0)) return result;  // Yours: it reports
    uint64_t copied = 0;
    // A file that grew past what a worker holds goes to the archive's thread.
    const std::optional<uint32_t> crc =
        CopyZipEntryData(entryStream.Get(), file.Get(), true, buffer, &copied, m_largest, nullptr);
    entryStream.Reset();
    if (!crc) return result;  // Yours
    result.outcome = Outcome::Compressed;
    result.data = memory->Take();
    // deflated tells the caller which method to record; a 'c' entry's data is the file's bytes
    // unchanged.
    result.deflated = mode == 'w';
    result.crc = *crc;
    // size counts the bytes read, which can differ from both the listed size and the size seen on
    // opening.
    result.size = copied;
    return result;
}
