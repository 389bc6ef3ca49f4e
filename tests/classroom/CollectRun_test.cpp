#include "classroom/CollectRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr int64_t kMiB = int64_t{1} << 20;

// A file system whose free space the test sets, counting how often it is asked.
class MeasuredRun : public CCollectRun {
public:
    using CCollectRun::CCollectRun;
    int64_t available = 0;
    int64_t total = int64_t{100} << 30;
    bool tells = true;
    int readings = 0;

protected:
    bool ReadSpace(const plat::PartialFile&, int64_t& free, int64_t& whole) override {
        ++readings;
        free = available;
        whole = total;
        return tells;
    }
};

TEST(CollectRun, OneReadingServesSeveralBlocksAndCountsWhatTheyWrote) {
    MeasuredRun run(10 * kMiB);
    run.available = 13 * kMiB + kMiB / 2;
    const plat::PartialFile file;
    std::string why;
    // Three blocks fit above the floor on the first reading (each is then
    // written, as the disk shows); the fourth would take the floor, and is
    // refused on a reading of its own.
    for (int block = 0; block < 3; ++block) {
        EXPECT_TRUE(run.HasRoom(file, kMiB, why)) << block;
        run.available -= kMiB;
    }
    EXPECT_EQ(1, run.readings);
    EXPECT_FALSE(run.HasRoom(file, kMiB, why));
    EXPECT_EQ(2, run.readings);
    EXPECT_NE(std::string::npos, why.find("zu wenig freier Speicher"));
    // Once room was made (a failed file removed), the fresh reading lets it in.
    run.available = 20 * kMiB;
    EXPECT_TRUE(run.HasRoom(file, kMiB, why));
    EXPECT_EQ(3, run.readings);
}

TEST(CollectRun, ReadsAgainAfterTheBytesOfOneReading) {
    MeasuredRun run(0);
    run.available = int64_t{1} << 40;
    const plat::PartialFile file;
    std::string why;
    const int64_t block = 32768;
    const int64_t blocksPerReading = CCollectRun::kRereadAfterBytes / block;
    for (int64_t i = 0; i < blocksPerReading; ++i) ASSERT_TRUE(run.HasRoom(file, block, why));
    EXPECT_EQ(1, run.readings);
    EXPECT_TRUE(run.HasRoom(file, block, why));
    EXPECT_EQ(2, run.readings);
}

TEST(CollectRun, TheFloorFollowsTheSizeOfTheFileSystem) {
    struct Case {
        int64_t total;
        int64_t floor;
    };
    for (const Case& c : {Case{int64_t{1} << 30, CCollectRun::kMinFreeFloor},
                          Case{int64_t{10} << 30, (int64_t{10} << 30) / 100},
                          Case{int64_t{4} << 40, CCollectRun::kMaxFreeFloor}}) {
        SCOPED_TRACE(c.total);
        const plat::PartialFile file;
        std::string why;
        MeasuredRun above;
        above.total = c.total;
        above.available = c.floor + 1;
        EXPECT_TRUE(above.HasRoom(file, 1, why));
        MeasuredRun below;
        below.total = c.total;
        below.available = c.floor;
        EXPECT_FALSE(below.HasRoom(file, 1, why));
    }
}

TEST(CollectRun, AFileSystemThatCannotTellStopsNothing) {
    MeasuredRun run(CCollectRun::kAutomaticFloor);
    run.tells = false;
    const plat::PartialFile file;
    std::string why;
    EXPECT_TRUE(run.HasRoom(file, kMiB, why));
    EXPECT_TRUE(why.empty());
}

}  // namespace
