#pragma once
// The file a distribution or a return reads from. It is opened once, at the
// first block, and stays open while any item reads from it; every block is
// checked against the file on disk, so a file that is replaced or changed
// while it is handed out fails the items still reading it instead of giving
// some students a mix of two versions.
//
// A distribution shares one source between all its students, and the source
// keeps the elements it built for them in a small bounded cache: the students
// advance in the same steps, so each block's element text is built once and
// sent to every student. A return's source is its student's own and keeps
// nothing.
//
// Any thread; one lock guards everything (taken under a transfer list's
// lock, nothing is taken under it).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CTransferSource {
public:
    // Elements kept for a distribution: about 2.8 MB of text, which covers
    // students that run up to 64 blocks apart.
    static constexpr size_t kCachedBlocks = 64;

    // cacheBlocks: keep built elements (a distribution's shared source).
    CTransferSource(std::string path, bool cacheBlocks);
    ~CTransferSource();
    CTransferSource(const CTransferSource&) = delete;
    CTransferSource& operator=(const CTransferSource&) = delete;

    // The WriteFile element for the block of length bytes at pos of the file,
    // which the student knows as size bytes long, going to target. Null when
    // the file cannot be opened or read, is shorter than the block, or is no
    // longer the file of size bytes that was opened; why then says which.
    // read receives the block's length.
    std::shared_ptr<const std::string> Block(const std::string& target, int64_t size, int64_t pos, int length,
                                             int& read, std::string& why);

    // The size of the file as opened (it is opened now when it is not yet);
    // -1 when it cannot be opened, why then says why.
    int64_t OpenSize(std::string& why);
    const std::string& Path() const { return m_path; }
    // Closes the file (a return's source before it is deleted).
    void Close();
    // Elements built and served from the cache so far (for the benchmark).
    uint64_t Built();
    uint64_t Served();

private:
    struct Cached {
        int64_t pos = 0;
        int length = 0;
        int64_t size = 0;
        std::string target;
        std::shared_ptr<const std::string> text;
        uint64_t lastUse = 0;
    };

    bool OpenLocked(std::string& why);
    bool StillTheSameLocked(int64_t size, std::string& why);
    std::shared_ptr<const std::string> FindLocked(const std::string& target, int64_t size, int64_t pos, int length);
    void KeepLocked(const std::string& target, int64_t size, int64_t pos, int length,
                    const std::shared_ptr<const std::string>& text);

    const std::string m_path;
    const bool m_cacheBlocks;
    std::mutex m_mutex;  // guards everything below
    int m_fd = -1;
    bool m_failed = false;  // could not be opened, or changed: stays failed
    std::string m_failure;
    uint64_t m_device = 0, m_inode = 0;
    int64_t m_size = 0, m_mtimeSeconds = 0;
    long m_mtimeNanoseconds = 0;
    std::vector<Cached> m_cache;
    uint64_t m_clock = 0;
    uint64_t m_built = 0, m_served = 0;
    std::vector<char> m_buffer;
};
