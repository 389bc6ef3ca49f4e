#pragma once
// The element texts built for a distribution's blocks. Every student of a
// distribution asks for the same blocks in the same order, one after the
// other, and gets a byte-identical WriteFile for each; so each block is
// built once, for the first student that asks, and kept until every student
// still sending has passed it. The students drift apart (the one serving
// thread takes them in turn), and what is kept is as much as lies between
// the slowest of them and the fastest, nothing fixed: a block behind all of
// them goes at once.
//
// A student counts as still sending while it asks for blocks; one that asks
// nothing for readerIdleMs (it ended, failed, was cancelled or hangs) holds
// nothing. A hard bound on the bytes kept covers a student that lags far
// behind the others: the blocks only it still needs go first, and are built
// again for it when it comes.
//
// No lock of its own: its owner's lock guards it (CTransferSource).

#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CBlockCache {
public:
    using Text = std::shared_ptr<const std::string>;

    struct Limits {
        // Text kept at most, whatever the students' spread: 64 MiB, a spread
        // of about 1,500 blocks (48 MB of the file), which thirty students on
        // a busy machine were seen to reach half of.
        size_t maxBytes = size_t{64} << 20;
        int64_t readerIdleMs = 2000;
    };

    CBlockCache() = default;
    explicit CBlockCache(Limits limits) : m_limits(limits) {}

    // reader (one student's item) asks at nowMs (monotonic) for the block of
    // length bytes at pos: its text when kept, else null. The reader has
    // passed everything before pos; what no reader still sending needs any
    // more goes now.
    Text Find(const void* reader, int64_t pos, int length, int64_t nowMs);
    // The text just built for the block at pos.
    void Keep(int64_t pos, int length, Text text);
    void Clear();

    size_t Blocks() const { return m_blocks.size(); }
    size_t Bytes() const { return m_bytes; }
    // The most bytes kept at one time.
    size_t PeakBytes() const { return m_peakBytes; }

private:
    struct Reader {
        const void* id;
        int64_t pos;       // where it asked last: it has passed what lies before
        int64_t lastAskMs;
    };
    using Key = std::pair<int64_t, int>;  // position and length

    // The lowest position that a reader still sending may ask for; readers
    // idle too long are forgotten. INT64_MAX when none is left.
    int64_t LowestStillWanted(int64_t nowMs);
    void DropFront();

    Limits m_limits;
    std::vector<Reader> m_readers;
    // The lowest position still wanted, as of the last look over the
    // readers, and when that was (readers that fell idle since still count
    // until the next look, a quarter of the idle time later at most).
    int64_t m_lowest = INT64_MAX;
    int64_t m_lastSweepMs = INT64_MIN / 2;
    std::map<Key, Text> m_blocks;
    size_t m_bytes = 0;
    size_t m_peakBytes = 0;
};
