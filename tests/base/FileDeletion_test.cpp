#include "base/FileDeletion.h"

#include "platform/DeferredDeletion.h"
#include "tests/support/EnvironmentFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The list of deferred deletions lives in the fixture's XDG data folder.
class FileDeletionTest : public orvtest::EnvironmentFixture {
protected:
    std::string Path(const std::string& relative) const { return root().Path("work/" + relative); }
    void Write(const std::string& relative, const std::string& content) const {
        root().WriteFile("work/" + relative, content);
    }
    bool Exists(const std::string& relative) const {
        struct stat info {};
        return lstat(Path(relative).c_str(), &info) == 0;
    }
    // A name longer than any file system allows: deleting it fails with
    // ENAMETOOLONG, not "not found", also for root.
    std::string Unremovable() const { return Path(std::string(300, 'n')); }
    // What a request for path stores: its folder with links resolved.
    std::string Resolved(const std::string& path) const {
        char folder[PATH_MAX];
        const size_t slash = path.rfind('/');
        if (realpath(path.substr(0, slash).c_str(), folder) == nullptr) return "";
        return folder + path.substr(slash);
    }
};

TEST_F(FileDeletionTest, DeleteFileOrDeferDeletesOrSchedules) {
    Write("a.txt", "x");
    EXPECT_TRUE(DeleteFileOrDefer(Path("a.txt")));
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_TRUE(DeleteFileOrDefer(Path("a.txt")));  // gone already
    EXPECT_TRUE(plat::ScheduledDeletions().empty());

    EXPECT_FALSE(DeleteFileOrDefer(Unremovable()));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(plat::ScheduledDeletions(), std::vector<std::string>{Resolved(Unremovable())});

    root().MakeFolder("work/folder");
    EXPECT_FALSE(DeleteFileOrDefer(Path("folder")));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(Exists("folder"));
    EXPECT_FALSE(DeleteFileOrDefer(""));
}

TEST_F(FileDeletionTest, ScheduledDeletionsRunOnceAtTheNextStart) {
    Write("later.txt", "x");
    Write("twice.txt", "x");
    ASSERT_TRUE(DeleteAtRestart(Path("later.txt")));
    ASSERT_TRUE(DeleteAtRestart(Path("twice.txt")));
    ASSERT_TRUE(DeleteAtRestart(Path("twice.txt")));
    ASSERT_TRUE(DeleteAtRestart(Path("never-made.txt")));
    EXPECT_EQ(plat::ScheduledDeletions().size(), 3u);
    EXPECT_TRUE(Exists("later.txt"));  // only scheduled

    EXPECT_EQ(RunDeletionsAtRestart(), 2);
    EXPECT_FALSE(Exists("later.txt"));
    EXPECT_FALSE(Exists("twice.txt"));
    EXPECT_TRUE(plat::ScheduledDeletions().empty());
    EXPECT_EQ(RunDeletionsAtRestart(), 0);

    EXPECT_FALSE(DeleteAtRestart(Path("missing-folder/x.txt")));
    EXPECT_FALSE(DeleteAtRestart(""));
}

// A request names a file in a shared folder; before the next start someone
// replaces that folder by a link to a private one holding a file of the same
// name. The deletion must not reach through the link.
TEST_F(FileDeletionTest, ScheduledDeletionNeverFollowsALinkPlantedLater) {
    Write("shared/notes.txt", "student");
    Write("private/notes.txt", "teacher");
    ASSERT_TRUE(DeleteAtRestart(Path("shared/notes.txt")));
    ASSERT_EQ(rename(Path("shared").c_str(), Path("old-shared").c_str()), 0);
    ASSERT_EQ(symlink(Path("private").c_str(), Path("shared").c_str()), 0);

    EXPECT_EQ(RunDeletionsAtRestart(), 0);
    EXPECT_EQ(root().ReadFile("work/private/notes.txt"), "teacher");
    EXPECT_TRUE(plat::ScheduledDeletions().empty());  // dropped, not retried for ever
}

TEST_F(FileDeletionTest, RequestsStoreTheResolvedPath) {
    Write("real/f.txt", "x");
    ASSERT_EQ(symlink(Path("real").c_str(), Path("alias").c_str()), 0);
    ASSERT_TRUE(DeleteAtRestart(Path("alias/f.txt")));
    EXPECT_EQ(plat::ScheduledDeletions(), std::vector<std::string>{Resolved(Path("real/f.txt"))});
    EXPECT_EQ(RunDeletionsAtRestart(), 1);
    EXPECT_FALSE(Exists("real/f.txt"));
}

TEST_F(FileDeletionTest, MoveFileReplaceSwapsInOneStep) {
    Write("new.txt", "new");
    Write("old.txt", "old");
    EXPECT_TRUE(MoveFileReplace(Path("old.txt"), Path("new.txt")));
    EXPECT_EQ(root().ReadFile("work/old.txt"), "new");
    EXPECT_FALSE(Exists("new.txt"));
    EXPECT_FALSE(MoveFileReplace(Path("old.txt"), Path("missing.txt")));
    EXPECT_EQ(root().ReadFile("work/old.txt"), "new");
}

TEST_F(FileDeletionTest, DeleteWithBackupDeletesWhenItCan) {
    Write("a.txt", "x");
    EXPECT_TRUE(DeletePath(Path("a.txt"), true));
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_FALSE(Exists("a.txt.1.orvold"));
    // Neither deleted nor moved aside: no success is reported.
    EXPECT_FALSE(DeleteWithBackup(Unremovable()));
    EXPECT_FALSE(DeletePath(Unremovable(), false));
}

TEST_F(FileDeletionTest, RotateBackupsFreesTheLowestSlotAndMovesTheRestUp) {
    Write("f.1.orvold", "one");
    EXPECT_TRUE(RotateBackups(Path("f"), 1));  // deletable: simply deleted
    EXPECT_FALSE(Exists("f.1.orvold"));

    // Folders stand for backups that cannot be deleted.
    Write("f.1.orvold/x", "1");
    Write("f.2.orvold/x", "2");
    Write("f.3.orvold", "three");
    EXPECT_TRUE(RotateBackups(Path("f"), 1));
    EXPECT_FALSE(Exists("f.1.orvold"));
    EXPECT_EQ(root().ReadFile("work/f.2.orvold/x"), "1");
    EXPECT_EQ(root().ReadFile("work/f.3.orvold/x"), "2");
    EXPECT_FALSE(Exists("f.4.orvold"));

    EXPECT_FALSE(RotateBackups(Path("f"), 0));
    EXPECT_FALSE(RotateBackups(Path("f"), 1001));
    EXPECT_EQ(BackupName("/p/f", 12), "/p/f.12.orvold");
}

TEST_F(FileDeletionTest, DeleteCallbackRemovesMatchingFilesAndLinksOnly) {
    Write("outside/keep.txt", "precious");
    Write("tree/a.txt", "1");
    Write("tree/sub/b.txt", "2");
    Write("tree/c.doc", "3");
    ASSERT_EQ(symlink(Path("outside").c_str(), Path("tree/sub/dirlink.txt").c_str()), 0);
    ASSERT_EQ(symlink(Path("outside/keep.txt").c_str(), Path("tree/filelink.txt").c_str()), 0);
    EXPECT_EQ(ForEachFileRecursive(Path("tree"), "*.txt", DeleteFoundFiles(false)), 3);
    EXPECT_FALSE(Exists("tree/a.txt"));
    EXPECT_FALSE(Exists("tree/sub/b.txt"));
    EXPECT_FALSE(Exists("tree/filelink.txt"));
    EXPECT_TRUE(Exists("tree/c.doc"));
    EXPECT_TRUE(Exists("tree/sub/dirlink.txt"));  // a link to a folder is no file
    EXPECT_EQ(root().ReadFile("work/outside/keep.txt"), "precious");
}

}  // namespace
