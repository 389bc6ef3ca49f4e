// The folder chooser's local folders and path arithmetic.
#include "console/files/FolderSource.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Below "/" the path splits at slashes; "." is dropped and ".." removes the part before it, so
// "/a/./b/../c" gives {"a","c"}. Below the empty root, backslashes split too.
TEST(FolderSourceTest, PartsAndJoinBelowBothKindsOfRoot) {
    EXPECT_EQ(FolderParts("/", "/home/lehrer/"), (std::vector<std::string>{"home", "lehrer"}));
    EXPECT_EQ(FolderParts("/", "/a/./b/../c"), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(FolderParts("", "Klasse\\5a/Material"), (std::vector<std::string>{"Klasse", "5a", "Material"}));
    EXPECT_EQ(FolderParts("/", "/"), std::vector<std::string>{});
    EXPECT_EQ(JoinFolder("/", {"home", "lehrer"}), "/home/lehrer");
    EXPECT_EQ(JoinFolder("/", {}), "/");
    EXPECT_EQ(JoinFolder("", {"Klasse", "5a"}), "Klasse/5a");
}

TEST(FolderSourceTest, NewFolderNamesMustBeOneName) {
    // A name is refused when it is empty, "." or "..", or holds either slash. Names that only
    // begin with dots or hold non-ASCII letters pass.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/"}) EXPECT_FALSE(IsValidFolderName(bad)) << bad;
    for (const char* good : {"Neuer Ordner", "...", ".versteckt", "Übung €"}) EXPECT_TRUE(IsValidFolderName(good)) << good;
}

TEST(FolderSourceTest, LocalFoldersAreListedSortedWithoutHiddenOnesAndMade) {
    orvtest::TempDir dir;
    dir.MakeFolder("b");
    dir.MakeFolder("A");
    dir.MakeFolder(".hidden");
    dir.WriteFile("datei.txt", "x");
    // A symbolic link to a folder counts as a folder, so "c-link" is listed.
    std::filesystem::create_symlink(dir.Path("b"), dir.Path("c-link"));
    LocalFolderSource source;
    std::vector<std::string> names;
    ASSERT_TRUE(source.ListFolders(dir.path(), names));
    // The hidden folder and the plain file are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c-link"}));
    EXPECT_FALSE(source.ListFolders(dir.Path("fehlt"), names));

    EXPECT_EQ(source.MakeFolder(dir.path(), "Neu"), FolderCreation::Made);
    EXPECT_EQ(source.MakeFolder(dir.path(), "Neu"), FolderCreation::Exists);
    // An existing file of that name gives Failed, not Exists.
    EXPECT_EQ(source.MakeFolder(dir.path(), "datei.txt"), FolderCreation::Failed);
    EXPECT_EQ(source.MakeFolder(dir.path(), ".."), FolderCreation::Failed);
    // A missing parent is not created along the way.
    EXPECT_EQ(source.MakeFolder(dir.Path("fehlt/tiefer"), "x"), FolderCreation::Failed);
}

}  // namespace
