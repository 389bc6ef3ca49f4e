#pragma once
// The file a distribution or a return reads from. It is opened once, at the
// first block, and stays open while any item reads from it; every block is
// read from that open file, and the file is looked at (through its
// descriptor, not its name) each time a block is built: a file written in
// place, deleted or replaced under its name while it is handed out fails the
// items that still need a block from it, instead of giving some students a
// mix of two versions. What was built before stays the one version that
// every student gets.
//
// A distribution shares one source between all its students, and the
// source keeps the elements it built for them (CBlockCache): each block is
// built once and sent to every student. A return's source is its student's
// own and keeps nothing; it opens no link (TFileLinks::Skip), whatever was
// put in the file's place after the return folder was listed.
//
// Any thread; one lock guards everything (taken under a transfer list's
// lock, nothing is taken under it).

#include "base/FileFunctions.h"
#include "base/LockDiscipline.h"
#include "classroom/BlockCache.h"
#include "platform/HeldFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CTransferSource {
public:
    // cacheBlocks: keep built elements (a distribution's shared source).
    // links: whether a link at path is opened as the file it leads to.
    CTransferSource(std::string path, bool cacheBlocks, CBlockCache::Limits limits = {},
                    TFileLinks links = TFileLinks::Follow);
    ~CTransferSource();
    CTransferSource(const CTransferSource&) = delete;
    CTransferSource& operator=(const CTransferSource&) = delete;

    // The WriteFile element for the block of length bytes at pos of the file,
    // which the student knows as size bytes long, going to target, for
    // reader (the student's item, which has passed everything before pos).
    // Null when the file cannot be opened or read, is shorter than the
    // block, or is no longer the file of size bytes that was opened; why then
    // says which. read receives the block's length.
    std::shared_ptr<const std::string> Block(const void* reader, const std::string& target, int64_t size, int64_t pos,
                                             int length, int& read, std::string& why);

    // The size of the file as opened (it is opened now when it is not yet);
    // -1 when it cannot be opened, why then says why.
    int64_t OpenSize(std::string& why);
    const std::string& Path() const { return m_path; }
    // The path still names the file that was read, as it was; false when it
    // was never opened. Only a look: a deletion goes through RemoveFromPath.
    bool StillAtPath();
    // Deletes the file from its path only when the path still names the
    // file that was read, as it was, checked in the same step
    // (plat::RemoveIfSameFile): a file saved anew under the name at any
    // moment stays. NotRemoved (EBADF) when it was never opened.
    plat::SameFileRemovalResult RemoveFromPath();
    // Closes the file (a return's source before it is deleted).
    void Close();
    // Elements built and served so far, and the most text kept at one time
    // (for the benchmark).
    uint64_t Built();
    uint64_t Served();
    size_t PeakKeptBytes();
    // The same over every source of the process so far, for the benchmark,
    // which does not see the sources of the distributions it starts.
    static uint64_t AllBuilt();
    static size_t AllPeakKeptBytes();

private:
    bool OpenLocked(std::string& why);
    // The open file is still as it was opened; a change fails the source
    // from then on.
    bool UnchangedLocked(std::string& why);

    const std::string m_path;
    const bool m_cacheBlocks;
    const TFileLinks m_links;
    CCheckedMutex m_mutex;  // guards everything below
    int m_fd = -1;
    bool m_failed = false;  // could not be opened, or changed: stays failed
    std::string m_failure;
    uint64_t m_device = 0, m_inode = 0;
    int64_t m_size = 0, m_mtimeSeconds = 0;
    long m_mtimeNanoseconds = 0;
    CBlockCache m_blocks;
    // The target that the kept elements name: all students of a
    // distribution write to the same one.
    std::string m_blocksTarget;
    uint64_t m_built = 0, m_served = 0;
    std::vector<char> m_buffer;
};
