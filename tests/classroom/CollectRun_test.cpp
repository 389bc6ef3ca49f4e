#include "classroom/CollectRun.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// A received file with text, complete and ready to take its name.
plat::PartialFile Received(const orvtest::TempDir& dir, const std::string& text) {
    plat::PartialFile file;
    EXPECT_TRUE(file.Create(dir.path()));
    EXPECT_TRUE(file.WriteAt(text.data(), text.size(), 0));
    return file;
}

std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two students whose owner tags came out alike deliver under one name: the
// second file takes a numbered name beside the first, which stays as it was
// delivered. A file of that name from an earlier collect is replaced, as a
// student's newer version should be.
TEST(CollectRun, AFileDeliveredInTheCollectIsNeverReplacedByAnother) {
    orvtest::TempDir dir;
    dir.WriteFile("Aufsatz_(Meyer,Anna).doc", "from the last collect");
    const std::string target = dir.Path("Aufsatz_(Meyer,Anna).doc");
    CCollectRun run;
    std::string why;
    const std::vector<std::string> texts = {"Anna's", "the other Anna's", "a third's"};
    std::vector<std::string> names;
    for (const std::string& text : texts) {
        plat::PartialFile file = Received(dir, text);
        names.push_back(run.Deliver(file, target, why));
        EXPECT_FALSE(file.IsActive()) << why;
    }
    EXPECT_EQ(names, (std::vector<std::string>{target, dir.Path("Aufsatz_(Meyer,Anna)(1).doc"),
                                               dir.Path("Aufsatz_(Meyer,Anna)(2).doc")}));
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(Content(names[i]), texts[i]) << names[i];
    EXPECT_EQ(run.Delivered(), texts.size());

    // The next collect replaces what this one delivered.
    CCollectRun next;
    plat::PartialFile newer = Received(dir, "Anna's newer version");
    EXPECT_EQ(next.Deliver(newer, target, why), target);
    EXPECT_EQ(Content(target), "Anna's newer version");
}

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
