#include "classroom/TransferSource.h"

#include "classroom/FileList.h"
#include "classroom/FileTransfer.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/TransferConstants.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using orvtest::TempDir;

constexpr const char* kTarget = "{HOME}\\KEM-Dateiaustausch\\a.bin";

// A return's source opens no link, also one put in the file's place after
// the folder was listed: the open itself refuses it.
TEST(TransferSource, ASourceThatSkipsLinksNeverOpensOne) {
    TempDir dir;
    dir.WriteFile("privat.txt", "geheim");
    ASSERT_EQ(symlink(dir.Path("privat.txt").c_str(), dir.Path("Notiz.txt").c_str()), 0);
    std::string why;
    CTransferSource linked(dir.Path("Notiz.txt"), false, {}, TFileLinks::Skip);
    EXPECT_EQ(-1, linked.OpenSize(why));
    EXPECT_EQ(kFailIsLink, why);
    int read = 0;
    EXPECT_FALSE(linked.Block(nullptr, kTarget, 6, 0, 6, read, why));
    CTransferSource plain(dir.Path("privat.txt"), false, {}, TFileLinks::Skip);
    EXPECT_EQ(6, plain.OpenSize(why));
    // A distribution's source follows a link the teacher chose.
    CTransferSource chosen(dir.Path("Notiz.txt"), true);
    EXPECT_EQ(6, chosen.OpenSize(why));

    // A return item whose file became a link fails with that reason, and
    // nothing of it goes out.
    TFileList list;
    list.AddOrFind(dir.Path("Notiz.txt"), "{HOME}\\KEM-Dateiaustausch\\Notiz.txt", 0, kTransferReturn);
    EXPECT_FALSE(list.Start());
    EXPECT_TRUE(list.ItemInfo(0)->error);
    EXPECT_EQ(kFailIsLink, list.ItemInfo(0)->failure);
}

TEST(TransferSource, EachBlockIsBuiltOnceForEveryStudent) {
    TempDir dir;
    const std::string bytes(100000, 'x');
    dir.WriteFile("a.bin", bytes);
    CTransferSource source(dir.Path("a.bin"), true);
    const int students[30] = {};
    std::string why;
    int read = 0;
    const auto first = source.Block(&students[0], kTarget, 100000, 1024, 32768, read, why);
    ASSERT_TRUE(first) << why;
    EXPECT_EQ(32768, read);
    EXPECT_EQ(BuildWriteFileCmd(dir.Path("a.bin"), kTarget, false, 1024, 100000, bytes.data(), 32768), *first);
    for (int student = 1; student < 30; ++student)
        EXPECT_EQ(first, source.Block(&students[student], kTarget, 100000, 1024, 32768, read, why));
    EXPECT_EQ(1u, source.Built());
    EXPECT_EQ(30u, source.Served());
    // Another block, or another length at the same place, is another text.
    EXPECT_NE(first, source.Block(&students[0], kTarget, 100000, 1024, 1000, read, why));
    EXPECT_EQ(1000, read);
    EXPECT_EQ(2u, source.Built());
}

TEST(TransferSource, ReturnSourcesKeepNothing) {
    TempDir dir;
    dir.WriteFile("r.txt", "korrigiert");
    CTransferSource source(dir.Path("r.txt"), false);
    std::string why;
    int read = 0;
    ASSERT_TRUE(source.Block(nullptr, kTarget, 10, 0, 10, read, why));
    ASSERT_TRUE(source.Block(nullptr, kTarget, 10, 0, 10, read, why));
    EXPECT_EQ(2u, source.Built());
}

// A file that changes while it is handed out fails from the first block
// built after the change on, and every block after that, also those built
// before: a student behind the others must not get new blocks after old
// ones. The file is looked at through its open descriptor, so a file saved
// anew under its name or deleted counts as changed too (it has no name any
// more).
TEST(TransferSource, AChangedOrReplacedFileFailsFromThenOn) {
    struct Case {
        const char* how;
        void (*change)(const TempDir& dir);
    };
    const Case cases[] = {
        // Saved anew under the name, as editors save.
        {"replaced",
         [](const TempDir& dir) {
             dir.WriteFile("neu.bin", std::string(70000, 'y'));
             std::rename(dir.Path("neu.bin").c_str(), dir.Path("a.bin").c_str());
         }},
        // Written in place later: same size, a later time.
        {"edited",
         [](const TempDir& dir) {
             dir.WriteFile("a.bin", std::string(70000, 'y'));
             const struct timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 60, 0}};
             utimensat(AT_FDCWD, dir.Path("a.bin").c_str(), later, 0);
         }},
        {"deleted", [](const TempDir& dir) { std::remove(dir.Path("a.bin").c_str()); }},
        {"shorter", [](const TempDir& dir) { dir.WriteFile("a.bin", "kurz"); }},
    };
    const int student = 0;
    for (const Case& c : cases) {
        TempDir dir;
        dir.WriteFile("a.bin", std::string(70000, 'x'));
        CTransferSource source(dir.Path("a.bin"), true);
        std::string why;
        int read = 0;
        ASSERT_TRUE(source.Block(&student, kTarget, 70000, 0, 32768, read, why)) << c.how;
        c.change(dir);
        EXPECT_FALSE(source.Block(&student, kTarget, 70000, 32768, 32768, read, why)) << c.how;
        EXPECT_FALSE(why.empty()) << c.how;
        EXPECT_FALSE(source.Block(&student, kTarget, 70000, 0, 32768, read, why)) << c.how;
        EXPECT_FALSE(source.Block(&student, kTarget, 70000, 65536, 4464, read, why)) << c.how;
    }
}

// A return deletes the teacher's copy only while its name still leads to
// the file that was handed out.
TEST(TransferSource, TheFileStillAtItsPathIsTheOneThatWasRead) {
    TempDir dir;
    dir.WriteFile("r.txt", "korrigiert");
    CTransferSource source(dir.Path("r.txt"), false);
    EXPECT_FALSE(source.StillAtPath()) << "not read yet";
    std::string why;
    int read = 0;
    ASSERT_TRUE(source.Block(nullptr, kTarget, 10, 0, 10, read, why));
    EXPECT_TRUE(source.StillAtPath());
    dir.WriteFile("neu.txt", "neue Arbeit");
    std::rename(dir.Path("neu.txt").c_str(), dir.Path("r.txt").c_str());
    EXPECT_FALSE(source.StillAtPath());
}

// The deletion checks in the same step: a corrected file saved anew under
// the name while the one handed out is being deleted stays.
TEST(TransferSource, RemoveFromPathDeletesOnlyTheFileThatWasRead) {
    TempDir dir;
    dir.WriteFile("r.txt", "korrigiert");
    CTransferSource source(dir.Path("r.txt"), false);
    EXPECT_EQ(source.RemoveFromPath().outcome, plat::SameFileRemoval::NotRemoved) << "not read yet";
    std::string why;
    int read = 0;
    ASSERT_TRUE(source.Block(nullptr, kTarget, 10, 0, 10, read, why));
    source.Close();
    plat::SetAsideHookForTesting([&] {
        dir.WriteFile("neu.txt", "neue Arbeit");
        std::rename(dir.Path("neu.txt").c_str(), dir.Path("r.txt").c_str());
    });
    const plat::SameFileRemovalResult removal = source.RemoveFromPath();
    plat::SetAsideHookForTesting(nullptr);
    EXPECT_EQ(removal.outcome, plat::SameFileRemoval::Removed);
    EXPECT_EQ(removal.keptAs, "");
    EXPECT_EQ(dir.ReadFile("r.txt"), "neue Arbeit");
    EXPECT_EQ(source.RemoveFromPath().outcome, plat::SameFileRemoval::Replaced);
    EXPECT_EQ(dir.ReadFile("r.txt"), "neue Arbeit");
}

TEST(TransferSource, MissingFileAndWrongSizeGiveNoBlock) {
    TempDir dir;
    CTransferSource missing(dir.Path("fehlt.bin"), true);
    std::string why;
    int read = 0;
    EXPECT_FALSE(missing.Block(nullptr, kTarget, 10, 0, 10, read, why));
    EXPECT_LT(missing.OpenSize(why), 0);
    dir.WriteFile("b.bin", "0123456789");
    CTransferSource source(dir.Path("b.bin"), true);
    EXPECT_EQ(10, source.OpenSize(why));
    EXPECT_FALSE(source.Block(nullptr, kTarget, 20, 0, 10, read, why));  // the student was told another size
    EXPECT_FALSE(source.Block(nullptr, kTarget, 10, 5, 10, read, why));  // past the end
    EXPECT_TRUE(source.Block(nullptr, kTarget, 10, 0, 0, read, why));    // an empty block
    EXPECT_EQ(0, read);
}

TEST(TransferSource, FirstBlockIsWhatAListStartsWith) {
    TempDir dir;
    dir.WriteFile("a.bin", std::string(5000, 'a'));
    dir.WriteFile("leer.txt", "");
    for (const char* name : {"a.bin", "leer.txt"}) {
        TFileList list;
        list.AddOrFind(dir.Path(name), kTarget, 0, kTransferDistribute);
        int64_t sent = -1;
        const std::string expected = BuildFirstWriteFileCmd(dir.Path(name), kTarget, &sent);
        EXPECT_EQ(std::string(name) == "a.bin" ? kFirstBlockSize : 0, sent);
        const std::shared_ptr<const std::string> started = list.Start();
        ASSERT_TRUE(started) << name;
        EXPECT_EQ(expected, *started) << name;
    }
    // A file that cannot be read: the element without a body.
    EXPECT_EQ(BuildWriteFileCmd(dir.Path("fehlt"), kTarget, false, 0, 0, nullptr, 0),
              BuildFirstWriteFileCmd(dir.Path("fehlt"), kTarget));
}

}  // namespace
