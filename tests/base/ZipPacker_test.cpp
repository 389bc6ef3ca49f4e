// The archive's files packed ahead on several threads.

#include "base/ZipPacker.h"

#include "base/ZipArchiv.h"
#include "tests/support/Noise.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

using orvtest::Noise;

// Packing on several threads changes the order of the work, never the
// archive: every kind of file the walk meets, files larger than a worker
// takes, a budget that makes workers wait, and the archive inside the tree.
TEST(ZipPackerTest, SeveralThreadsWriteTheSameArchiveAsOne) {
    orvtest::TempDir dir;
    dir.WriteFile("t/leer.txt", "");
    dir.WriteFile("t/vierzehn.txt", std::string(14, 'v'));
    dir.WriteFile("t/fuenfzehn.txt", std::string(15, 'f'));
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        dir.WriteFile("t/text/" + n + ".txt", std::string(static_cast<size_t>(i) * 997, static_cast<char>('a' + i % 26)));
        dir.WriteFile("t/bin/d" + std::to_string(i % 3) + "/" + n + ".bin", Noise(static_cast<size_t>(i) * 1500, i));
    }
    dir.WriteFile("t/gross.bin", Noise(300000, 99));
    ASSERT_EQ(mkfifo(dir.Path("t/fifo").c_str(), 0600), 0);
    struct Setting {
        unsigned threads;
        uint64_t budget;
    };
    const Setting settings[] = {{1, CZipArchiv::kDefaultPackingBudget}, {4, CZipArchiv::kDefaultPackingBudget},
                                {3, 64 * 1024}, {8, 1}};
    std::string first;
    for (const Setting& setting : settings) {
        const std::string path = dir.Path("t/text/paket.zip");  // inside the tree: left out
        auto archive = MakeRef<CZipArchiv>();
        ASSERT_TRUE(archive->Create(path));
        // Making the archive changed its folder's time, which goes into the
        // archive: the same time for every run.
        const struct timespec fixed[2] = {{0, UTIME_OMIT}, {1614834367, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, dir.Path("t/text").c_str(), fixed, 0));
        archive->SetPacking(setting.threads, setting.budget);
        EXPECT_EQ(archive->AddDirectory(dir.Path("t")), 84) << setting.threads << " " << setting.budget;
        ASSERT_TRUE(archive->Close());
        const std::string bytes = dir.ReadFile("t/text/paket.zip");
        if (first.empty()) first = bytes;
        EXPECT_EQ(first, bytes) << setting.threads << " threads, budget " << setting.budget;
        std::remove(path.c_str());
    }
    dir.WriteFile("copy.zip", first);
    auto reopened = MakeRef<CZipArchiv>();
    ASSERT_TRUE(reopened->Open(dir.Path("copy.zip")));
    EXPECT_EQ(1, reopened->Extract(dir.Path("out"), "t/gross.bin", true));
    EXPECT_EQ(Noise(300000, 99), dir.ReadFile("out/t/gross.bin"));
}

}  // namespace
