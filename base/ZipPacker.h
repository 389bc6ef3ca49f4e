#pragma once
// Compresses the files of an archive ahead, on several threads, while the
// archive writes its entries one after the other in the order they were
// added. Each file's entry data is made exactly as the archive makes it on
// its own thread (the same stream, buffer sizes and deflate settings), so
// the archive's bytes do not depend on how many threads packed it.
//
// Memory stays bounded: a file is taken only when the bytes of the files
// taken and not yet written stay within the budget, and a file larger than a
// quarter of the budget is left to the archive's own thread, which streams
// it into the archive as before.

#include "base/LockDiscipline.h"
#include "platform/DosTime.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CZipPacker {
public:
    struct Job {
        std::string diskPath;
        int64_t size = 0;  // as listed; what is read may differ
        bool noFollow = false;  // a link in the path's last part is refused
    };
    enum class Outcome {
        Compressed,  // data, crc, sizes, method below
        Empty,       // a file of 0 bytes
        Unreadable,  // not opened: reason says why
        Archive,     // the archive itself
        TooLarge,    // 4 GiB or more
        Yours,       // larger than a worker takes: the caller packs it
    };
    struct Result {
        Outcome outcome = Outcome::Yours;
        std::string data;  // the entry's data as stored
        bool deflated = false;
        uint32_t crc = 0;
        uint64_t size = 0;  // bytes read
        plat::FileTime time = 0;
        uint32_t attributes = 0;
        std::string reason;
    };

    // archiveDevice, archiveInode: the archive's own file, which is never
    // packed into itself. threads: the workers; budget: bytes in flight.
    CZipPacker(std::vector<Job> jobs, uint64_t archiveDevice, uint64_t archiveInode, unsigned threads,
               uint64_t budget);
    ~CZipPacker();
    CZipPacker(const CZipPacker&) = delete;
    CZipPacker& operator=(const CZipPacker&) = delete;

    // Waits for the job's result and hands it over; the job's share of the
    // budget is given back. Jobs are taken in their order.
    Result Take(size_t index);
    // A result's data once it is written: its memory serves a later file,
    // instead of being given back and faulted in anew for every file.
    void Recycle(std::string&& data);

private:
    struct Slot {
        bool done = false;
        uint64_t charge = 0;
        Result result;
    };

    void Work();
    Result Pack(const Job& job, unsigned char* buffer);
    std::string SpareBuffer();

    const std::vector<Job> m_jobs;
    const uint64_t m_archiveDevice;
    const uint64_t m_archiveInode;
    const uint64_t m_budget;
    const uint64_t m_largest;  // a worker's largest file

    CCheckedMutex m_mutex;                  // guards every field below; a leaf
    std::condition_variable_any m_changed;  // a slot was done, budget freed, or stop
    std::vector<Slot> m_slots;
    size_t m_next = 0;                  // the next job a worker takes
    uint64_t m_inFlight = 0;            // bytes of jobs taken and not yet taken back
    bool m_stop = false;
    std::vector<std::string> m_spare;   // emptied data buffers, at most one per worker
    std::vector<std::thread> m_workers;
};
