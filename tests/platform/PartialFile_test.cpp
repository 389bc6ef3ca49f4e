/*
 * Tests PartialFile, which writes into a hidden file in the target folder and gives it its final
 * name only on Commit or CommitNew. Before a successful commit, the hidden file is removed on
 * every other way out: Discard, a second Create, or destruction of the object, including after a
 * failed commit. A moved-from object gives up its file to the object it moved into. The report of
 * file system space and the file name limit are checked as well.
 */
#include "platform/PartialFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using orvtest::TempDir;

// Lists the entry names of a folder, so a test can see that no hidden file is left behind.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(PartialFile, GrowsUnderAHiddenNameAndTakesItsOwnWhenCommitted) {
    TempDir dir;
    dir.WriteFile("ziel/a.txt", "alt");
    plat::PartialFile file;
    ASSERT_TRUE(file.Create(dir.Path("ziel")));
    const std::string hidden = file.Path();
    EXPECT_TRUE(plat::IsPartialFileName(fs::path(hidden).filename().string()));
    // The hidden file lies in the target folder itself, not in a separate temporary folder.
    EXPECT_EQ(dir.Path("ziel"), fs::path(hidden).parent_path().string());
    struct stat info {};
    ASSERT_EQ(0, stat(hidden.c_str(), &info));
    EXPECT_EQ(0644u, info.st_mode & 0777);  // a new file's mode, not a temporary file's
    ASSERT_TRUE(file.WriteAt("xxxx", 4, 0));
    ASSERT_TRUE(file.Restart());  // starts over empty
    ASSERT_TRUE(file.WriteAt("neu", 3, 0));
    // Commit replaces the existing a.txt; afterwards the object is inactive and only a.txt remains
    // in the folder.
    ASSERT_TRUE(file.Commit(dir.Path("ziel/a.txt")));
    EXPECT_FALSE(file.IsActive());
    EXPECT_EQ("neu", dir.ReadFile("ziel/a.txt"));
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, Names(dir.Path("ziel")));
}

TEST(PartialFile, CommitNewNeverReplaces) {
    TempDir dir;
    dir.WriteFile("a.txt", "geliefert");
    plat::PartialFile file;
    ASSERT_TRUE(file.Create(dir.path()));
    ASSERT_TRUE(file.WriteAt("zweiter", 7, 0));
    // CommitNew refuses a name that exists, sets errno to EEXIST and stays active, so the same
    // data can be committed under another name.
    EXPECT_FALSE(file.CommitNew(dir.Path("a.txt")));
    EXPECT_EQ(EEXIST, errno);
    EXPECT_TRUE(file.IsActive());
    ASSERT_TRUE(file.CommitNew(dir.Path("a(1).txt")));
    EXPECT_EQ("geliefert", dir.ReadFile("a.txt"));
    EXPECT_EQ("zweiter", dir.ReadFile("a(1).txt"));
}

TEST(PartialFile, EveryWayOutBeforeTheCommitRemovesTheFile) {
    TempDir dir;
    {
        plat::PartialFile dropped;
        ASSERT_TRUE(dropped.Create(dir.path()));
        plat::PartialFile moved = std::move(dropped);
        // The move leaves the source without a file and the target holding it.
        EXPECT_FALSE(dropped.IsActive());
        ASSERT_TRUE(moved.IsActive());
        plat::PartialFile discarded;
        ASSERT_TRUE(discarded.Create(dir.path()));
        discarded.Discard();
        plat::PartialFile recreated;
        ASSERT_TRUE(recreated.Create(dir.path()));
        ASSERT_TRUE(recreated.Create(dir.path()));  // the first is removed
        // A failed commit keeps the data until the object goes.
        ASSERT_TRUE(recreated.WriteAt("x", 1, 0));
        EXPECT_FALSE(recreated.Commit(dir.Path("no/such/folder/x")));
        // The moved file and the one whose commit failed remain; the discarded file and the first
        // recreated one are gone.
        EXPECT_EQ(2u, Names(dir.path()).size());
    }
    // Leaving the scope destroys both remaining objects, and with them both files.
    EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(PartialFile, TellsTheSpaceOfItsFileSystemOnlyWhileItHoldsAFile) {
    TempDir dir;
    plat::PartialFile file;
    int64_t available = -1;
    int64_t total = -1;
    // Before Create there is no file, so FileSystemSpace returns false.
    EXPECT_FALSE(file.FileSystemSpace(available, total));
    ASSERT_TRUE(file.Create(dir.path()));
    ASSERT_TRUE(file.FileSystemSpace(available, total));
    EXPECT_GT(total, 0);
    EXPECT_GE(available, 0);
    EXPECT_LE(available, total);
}

TEST(PartialFile, NameLimitOfTheFolder) {
    TempDir dir;
    // The temporary folder's file system allows names of 255 bytes.
    EXPECT_EQ(255u, plat::FileNameLimit(dir.path()));
}

}  // namespace
