/*
 * Checks the school-folder helpers on a real temporary tree: building folder paths from names,
 * renaming, deleting a child folder, checking and making new folders, and counting files below a
 * folder. Each operation refuses to act through a symbolic link, outside its expected parent or
 * beyond the name and path limits, and it leaves files untouched when it refuses. The checks on a
 * new folder report a TFolderProblem, and MakeFolder returns the same problem that CheckNewFolder
 * gives for the same path.
 */
#include "configeditor/folders/SchoolFolders.h"

#include "schooldata/AppPaths.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class SchoolFoldersTest : public orvtest::SchoolFixture {};

TEST_F(SchoolFoldersTest, SchoolFolderPathIsTheCleanedNameInTheSchoolsFolder) {
    // '/' in a name becomes '_', and ".." becomes "__", so a name cannot point outside the schools
    // folder.
    EXPECT_EQ(SchoolFolderPath("Schule A/B"), SchulenDir() + "/Schule A_B");
    EXPECT_EQ(SchoolFolderPath(".."), SchulenDir() + "/__");
}

TEST_F(SchoolFoldersTest, RenameFolderTable) {
    struct Case {
        const char* what;
        std::string oldPath;
        std::string newPath;
        void (*prepare)(const orvtest::TempDir&);
        bool renamed;
    };
    // The "x/" prefix makes this path longer than kMaxRenamePath.
    const std::string tooLong = root().Path("x/") + std::string(kMaxRenamePath, 'n');
    const Case cases[] = {
        {"missing source", "fehlt", "neu", nullptr, false},
        {"empty new name", "alt", "", nullptr, false},
        {"target is a file", "alt", "neu", [](const orvtest::TempDir& d) { d.WriteFile("x/neu", "f"); }, false},
        {"target is an empty folder", "alt", "neu", [](const orvtest::TempDir& d) { d.MakeFolder("x/neu"); },
         false},
        {"normal", "alt", "neu Ä", nullptr, true},
        {"over-long path", "alt", tooLong, nullptr, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh "x" holding only "alt/datei.txt".
        fs::remove_all(root().Path("x"));
        root().WriteFile("x/alt/datei.txt", "inhalt");
        if (c.prepare)
            c.prepare(root());
        const std::string oldPath = root().Path("x/" + c.oldPath);
        // An empty or absolute new path is passed as it is; any other is placed under "x".
        const std::string newPath = c.newPath.empty() || c.newPath[0] == '/' ? c.newPath : root().Path("x/" + c.newPath);
        // RenameFolder takes the new path first and the old one second.
        EXPECT_EQ(RenameFolder(newPath, oldPath), c.renamed) << c.what;
        if (c.renamed) {
            EXPECT_EQ(root().ReadFile("x/" + c.newPath + "/datei.txt"), "inhalt") << c.what;
            EXPECT_FALSE(fs::exists(root().Path("x/alt"))) << c.what;
        } else {
            // On any refusal, including an empty target folder already in place, the source and
            // its file stay where they were.
            EXPECT_EQ(root().ReadFile("x/alt/datei.txt"), "inhalt") << c.what;
        }
    }
    EXPECT_EQ(root().ReadFile("x/alt/datei.txt"), "inhalt");
}

TEST_F(SchoolFoldersTest, DeleteChildFolderRemovesOnlyARealFolderDirectlyInItsParent) {
    root().WriteFile("data/Schulen/p/kind/datei", "x");
    root().WriteFile("data/Schulen/p/kind/enkel/datei", "x");
    root().WriteFile("draussen/datei", "x");
    fs::create_directory_symlink(root().Path("draussen"), SchulenDir() + "/p/link");
    const std::string parent = SchulenDir() + "/p";
    // Refused in turn: a grandchild, a link in the parent, a path that resolves to the parent
    // itself, and arguments given in swapped order.
    EXPECT_FALSE(DeleteChildFolder(parent + "/kind/enkel", parent));
    EXPECT_FALSE(DeleteChildFolder(parent + "/link", parent));
    EXPECT_FALSE(DeleteChildFolder(parent + "/kind/..", parent));
    EXPECT_FALSE(DeleteChildFolder(parent, parent + "/kind"));
    EXPECT_TRUE(fs::exists(parent + "/kind/enkel/datei"));
    EXPECT_TRUE(fs::exists(root().Path("draussen/datei")));
    // A trailing slash on the parent still counts as the same parent.
    EXPECT_TRUE(DeleteChildFolder(parent + "/kind", parent + "/"));
    EXPECT_FALSE(fs::exists(parent + "/kind"));
    // A child that does not exist counts as deleted.
    EXPECT_TRUE(DeleteChildFolder(parent + "/fehlt", parent));
    EXPECT_TRUE(fs::exists(root().Path("draussen/datei")));
}

// The folder is refused by itself, whatever its caller checked: a parent
// that is a link, or lies behind one, leads elsewhere, and a folder outside
// the schools folder is none of the editor's.
TEST_F(SchoolFoldersTest, DeleteChildFolderRefusesAFolderReachedThroughALink) {
    root().WriteFile("draussen/5a/Einsammeln/arbeit.txt", "x");
    root().WriteFile("draussen/tief/5a/arbeit.txt", "x");
    root().WriteFile("anderswo/5a/arbeit.txt", "x");
    fs::create_directory_symlink(root().Path("draussen"), SchulenDir() + "/link");
    root().MakeFolder("data/Schulen/echt");
    fs::create_directory_symlink(root().Path("draussen/tief"), SchulenDir() + "/echt/tief");
    struct Case {
        std::string folder, parent;
    };
    // Cases: a parent that is itself a link, a parent that is a link inside a real folder, and a
    // folder outside the schools folder.
    const Case cases[] = {
        {SchulenDir() + "/link/5a", SchulenDir() + "/link"},
        {SchulenDir() + "/echt/tief/5a", SchulenDir() + "/echt/tief"},
        {root().Path("anderswo/5a"), root().Path("anderswo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_FALSE(DeleteChildFolder(c.folder, c.parent));
    }
    EXPECT_EQ(root().ReadFile("draussen/5a/Einsammeln/arbeit.txt"), "x");
    EXPECT_EQ(root().ReadFile("draussen/tief/5a/arbeit.txt"), "x");
    EXPECT_EQ(root().ReadFile("anderswo/5a/arbeit.txt"), "x");
}

TEST_F(SchoolFoldersTest, CheckNewFolderSaysWhyAFolderCannotBeMade) {
    root().WriteFile("draussen/x.txt", "x");
    fs::create_directory_symlink(root().Path("draussen"), SchulenDir() + "/link");
    std::string deep = SchulenDir();
    // Appends "/tief" until the path reaches kMaxRenamePath, so this path is too long while every
    // name in it is short.
    while (deep.size() < kMaxRenamePath)
        deep += "/tief";
    std::string umlauts;
    for (int i = 0; i < 128; ++i)
        umlauts += "ä";
    struct Case {
        std::string folder;
        TFolderProblem problem;
    };
    const Case cases[] = {
        {SchulenDir() + "/" + std::string(kMaxFolderNameBytes, 'n'), TFolderProblem::None},
        {SchulenDir() + "/s/" + std::string(kMaxFolderNameBytes + 1, 'n'), TFolderProblem::NameTooLong},
        {SchulenDir() + "/" + umlauts, TFolderProblem::NameTooLong},  // 256 bytes
        {SchulenDir() + "/" + umlauts.substr(2) + "n", TFolderProblem::None},
        {deep, TFolderProblem::PathTooLong},
        {SchulenDir() + "/link", TFolderProblem::ThroughLink},
        {SchulenDir() + "/link/6b", TFolderProblem::ThroughLink},
        {root().Path("draussen/6b"), TFolderProblem::ThroughLink},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckNewFolder(c.folder).problem, c.problem) << c.folder;
        // MakeFolder must report the same problem as the check and create nothing when there is
        // one, as the two checks after the loop confirm.
        EXPECT_EQ(MakeFolder(c.folder).problem, c.problem) << c.folder;
    }
    EXPECT_FALSE(fs::exists(root().Path("draussen/6b")));
    EXPECT_FALSE(fs::exists(SchulenDir() + "/s/" + std::string(kMaxFolderNameBytes + 1, 'n')));
}

TEST_F(SchoolFoldersTest, MakeFolderMakesItsSubFoldersAndSaysWhenAFileIsInTheWay) {
    const std::string folder = SchulenDir() + "/s/5a";
    ASSERT_TRUE(MakeFolder(folder, {"Austeilen", "Einsammeln"}).Ok());
    EXPECT_TRUE(fs::is_directory(folder + "/Austeilen"));
    EXPECT_TRUE(fs::is_directory(folder + "/Einsammeln"));
    // A folder that already exists is made again without error.
    EXPECT_TRUE(MakeFolder(folder).Ok());  // an existing folder is fine
    root().WriteFile("data/Schulen/s/6b", "eine Datei");
    EXPECT_EQ(MakeFolder(SchulenDir() + "/s/6b").problem, TFolderProblem::Taken);
    // A file in the way is reported as Taken both for its own path and for a path below it, and
    // the file keeps its content.
    EXPECT_EQ(MakeFolder(SchulenDir() + "/s/6b/x").problem, TFolderProblem::Taken);
    EXPECT_EQ(root().ReadFile("data/Schulen/s/6b"), "eine Datei");
}

TEST_F(SchoolFoldersTest, CountFilesBelowCountsWhatADeletionTakesAndNothingBehindALink) {
    root().WriteFile("k/a.txt", "1");
    root().WriteFile("k/Einsammeln/Anna/b.txt", "2");
    root().WriteFile("k/Einsammeln/Bert/c.txt", "3");
    root().MakeFolder("k/Austeilen");
    root().WriteFile("draussen/1.txt", "x");
    root().WriteFile("draussen/2.txt", "x");
    fs::create_directory_symlink(root().Path("draussen"), root().Path("k/link"));
    // The link counts as one entry and is not followed; its target's two files are not counted.
    EXPECT_EQ(CountFilesBelow(root().Path("k")), 4);  // three files and the link itself
    EXPECT_EQ(CountFilesBelow(root().Path("k/Austeilen")), 0);
    // An empty folder and a missing one both count 0.
    EXPECT_EQ(CountFilesBelow(root().Path("fehlt")), 0);
}

}  // namespace
