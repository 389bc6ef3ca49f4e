#include "classroom/BlockCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 100;

CBlockCache::Text TextOf(size_t bytes, char fill = 'x') { return std::make_shared<const std::string>(bytes, fill); }

// Readers stand for the students' items; only their addresses matter.
struct Students {
    explicit Students(size_t count) : ids(count) {}
    const void* operator[](size_t i) const { return &ids[i]; }
    std::vector<int> ids;
};

// What a reader gets for its block, building it (and counting the build)
// when it is not kept.
CBlockCache::Text Ask(CBlockCache& cache, const void* reader, int64_t pos, int64_t now, int& builds) {
    if (CBlockCache::Text text = cache.Find(reader, pos, kBlock, now)) return text;
    ++builds;
    CBlockCache::Text text = TextOf(kBlock, static_cast<char>('a' + pos / kBlock % 26));
    cache.Keep(pos, kBlock, text);
    return text;
}

TEST(BlockCache, StudentsInStepGetEachBlockBuiltOnce) {
    CBlockCache cache;
    const Students students(30);
    int builds = 0;
    for (int64_t pos = 0; pos < 20 * kBlock; pos += kBlock) {
        CBlockCache::Text first;
        for (size_t s = 0; s < 30; ++s) {
            CBlockCache::Text text = Ask(cache, students[s], pos, 0, builds);
            if (s == 0) first = text;
            EXPECT_EQ(first, text) << "pos " << pos << " student " << s;
        }
    }
    EXPECT_EQ(20, builds);
}

// Students that drift apart: what is kept is what lies between the slowest
// and the fastest, however far apart they are, and a block goes as soon as
// the slowest has passed it.
TEST(BlockCache, BlocksAreKeptUntilTheSlowestStudentHasPassedThem) {
    struct Case {
        const char* what;
        int64_t lead;  // blocks the fast student is ahead
    };
    const Case cases[] = {{"in step", 0}, {"one block apart", 1}, {"far apart", 200}};
    for (const Case& c : cases) {
        CBlockCache cache;
        const Students students(2);
        int builds = 0;
        Ask(cache, students[1], 0, 0, builds);
        for (int64_t pos = 0; pos < c.lead * kBlock; pos += kBlock) Ask(cache, students[0], pos, 0, builds);
        for (int64_t step = 0; step < 300; ++step) {
            Ask(cache, students[0], (step + c.lead) * kBlock, 0, builds);
            Ask(cache, students[1], step * kBlock, 0, builds);
            // The slow one's block stays until it moves on; everything from
            // it to the fast one's is kept, nothing behind it.
            EXPECT_EQ(static_cast<size_t>(c.lead + 1), cache.Blocks()) << c.what << " step " << step;
        }
        EXPECT_EQ(300 + c.lead, builds) << c.what;
        // At most one more: the fast one's new block before the slow one
        // has moved on from its own.
        EXPECT_EQ(static_cast<size_t>(c.lead + 2) * kBlock, cache.PeakBytes()) << c.what;
    }
}

// A student that stops asking (it ended, failed, or hangs) no longer holds
// the blocks behind the others once it has been idle long enough.
TEST(BlockCache, AStudentThatStopsAskingHoldsNothingAfterItsIdleTime) {
    CBlockCache::Limits limits;
    limits.readerIdleMs = 2000;
    CBlockCache cache(limits);
    const Students students(2);
    int builds = 0;
    Ask(cache, students[1], 0, 0, builds);  // then silent
    for (int64_t step = 0; step < 10; ++step) Ask(cache, students[0], step * kBlock, step * 100, builds);
    EXPECT_EQ(10u, cache.Blocks()) << "the silent one may still come";
    Ask(cache, students[0], 10 * kBlock, 2001, builds);
    EXPECT_EQ(1u, cache.Blocks()) << "it is gone: only the block asked for now is needed";
    // When it comes back, what it needs is built again.
    const int before = builds;
    Ask(cache, students[1], kBlock, 2002, builds);
    EXPECT_EQ(before + 1, builds);
}

// Far more spread than the bound allows: the blocks furthest behind go
// first, so the students at the front still share theirs.
TEST(BlockCache, BeyondItsBoundTheBlocksFurthestBehindGoFirst) {
    CBlockCache::Limits limits;
    limits.maxBytes = 10 * kBlock;
    CBlockCache cache(limits);
    const Students students(3);
    int frontBuilds = 0;
    int laggardBuilds = 0;
    for (int64_t step = 0; step < 50; ++step) {
        Ask(cache, students[0], step * kBlock, 0, frontBuilds);
        Ask(cache, students[1], step * kBlock, 0, frontBuilds);
        Ask(cache, students[2], 0, 0, laggardBuilds);  // stays at its first block
        EXPECT_LE(cache.Bytes(), limits.maxBytes);
    }
    // The two at the front shared every block; the laggard's block, pushed
    // out again and again once the bound was reached, was built anew.
    EXPECT_EQ(50, frontBuilds);
    EXPECT_EQ(40, laggardBuilds);
    EXPECT_EQ(10u, cache.Blocks());
    EXPECT_TRUE(cache.Find(students[0], 49 * kBlock, kBlock, 0)) << "the front's block is kept";
    EXPECT_FALSE(cache.Find(students[2], 0, kBlock, 0)) << "the laggard's is not";
}

TEST(BlockCache, AnotherLengthAtTheSamePlaceIsAnotherBlock) {
    CBlockCache cache;
    const Students students(1);
    cache.Keep(0, 1024, TextOf(10, 'f'));
    EXPECT_TRUE(cache.Find(students[0], 0, 1024, 0));
    EXPECT_FALSE(cache.Find(students[0], 0, 32768, 0));
    cache.Clear();
    EXPECT_EQ(0u, cache.Blocks());
    EXPECT_EQ(0u, cache.Bytes());
}

}  // namespace
