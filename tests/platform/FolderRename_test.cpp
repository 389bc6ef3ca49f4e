/*
 * Tests plat::RenameNoReplace, which moves a folder to a new name and answers Renamed,
 * TargetExists or Failed. It must carry the folder's content along. It must refuse an existing
 * folder or file at the new name and leave both untouched. It must fail on a missing source or an
 * empty path, with errno telling the cause.
 */
#include "platform/FolderRename.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link at the path counts as existing without being followed.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

TEST(FolderRename, RenamesAFolderWithItsContent) {
    orvtest::TempDir dir;
    dir.WriteFile("alt/datei.txt", "x");
    // The new name has a space and a non-ASCII letter, passed through as bytes.
    EXPECT_EQ(plat::RenameNoReplace(dir.Path("alt"), dir.Path("neu Ä")), plat::RenameOutcome::Renamed);
    EXPECT_FALSE(Exists(dir.Path("alt")));
    EXPECT_EQ(dir.ReadFile("neu Ä/datei.txt"), "x");
}

TEST(FolderRename, NeverReplacesWhatHasTheNewName) {
    struct Case {
        const char* what;
        bool targetIsFolder;
    };
    const Case cases[] = {{"empty folder", true}, {"file", false}};
    for (const Case& c : cases) {
        orvtest::TempDir dir;
        dir.WriteFile("alt/datei.txt", "x");
        if (c.targetIsFolder)
            dir.MakeFolder("neu");
        else
            dir.WriteFile("neu", "y");
        EXPECT_EQ(plat::RenameNoReplace(dir.Path("alt"), dir.Path("neu")), plat::RenameOutcome::TargetExists)
            << c.what;
        // The refusal also leaves EEXIST in errno, telling a taken name apart from other failures.
        EXPECT_EQ(errno, EEXIST) << c.what;
        EXPECT_EQ(dir.ReadFile("alt/datei.txt"), "x") << c.what;
        if (!c.targetIsFolder) {
            // The file at the new name keeps its own content, so it was not overwritten.
            EXPECT_EQ(dir.ReadFile("neu"), "y");
        }
    }
}

TEST(FolderRename, MissingSourceOrEmptyNamesFail) {
    orvtest::TempDir dir;
    EXPECT_EQ(plat::RenameNoReplace(dir.Path("fehlt"), dir.Path("neu")), plat::RenameOutcome::Failed);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(plat::RenameNoReplace("", dir.Path("neu")), plat::RenameOutcome::Failed);
    EXPECT_EQ(plat::RenameNoReplace(dir.path(), ""), plat::RenameOutcome::Failed);
    // None of the failed calls created the target.
    EXPECT_FALSE(Exists(dir.Path("neu")));
}

}  // namespace
