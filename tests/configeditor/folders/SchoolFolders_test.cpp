#include "configeditor/folders/SchoolFolders.h"

#include "schooldata/AppPaths.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class SchoolFoldersTest : public orvtest::SchoolFixture {};

TEST_F(SchoolFoldersTest, SchoolFolderPathIsTheCleanedNameInTheSchoolsFolder) {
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
        fs::remove_all(root().Path("x"));
        root().WriteFile("x/alt/datei.txt", "inhalt");
        if (c.prepare)
            c.prepare(root());
        const std::string oldPath = root().Path("x/" + c.oldPath);
        const std::string newPath = c.newPath.empty() || c.newPath[0] == '/' ? c.newPath : root().Path("x/" + c.newPath);
        EXPECT_EQ(RenameFolder(newPath, oldPath), c.renamed) << c.what;
        if (c.renamed) {
            EXPECT_EQ(root().ReadFile("x/" + c.newPath + "/datei.txt"), "inhalt") << c.what;
            EXPECT_FALSE(fs::exists(root().Path("x/alt"))) << c.what;
        } else {
            EXPECT_EQ(root().ReadFile("x/alt/datei.txt"), "inhalt") << c.what;
        }
    }
    EXPECT_EQ(root().ReadFile("x/alt/datei.txt"), "inhalt");
}

TEST_F(SchoolFoldersTest, SameFolderByPathOrByIdentity) {
    root().MakeFolder("a/b");
    fs::create_directory_symlink(root().Path("a/b"), root().Path("link"));
    EXPECT_TRUE(IsSameFolder(root().Path("a/b"), root().Path("a/b/")));
    EXPECT_TRUE(IsSameFolder(root().Path("a/b"), root().Path("link")));
    EXPECT_TRUE(IsSameFolder(root().Path("fehlt"), root().Path("fehlt")));
    EXPECT_FALSE(IsSameFolder(root().Path("a"), root().Path("a/b")));
    EXPECT_FALSE(IsSameFolder(root().Path("fehlt"), root().Path("a")));
    EXPECT_FALSE(IsSameFolder("", ""));
}

TEST_F(SchoolFoldersTest, DeleteChildFolderRemovesOnlyARealFolderDirectlyInItsParent) {
    root().WriteFile("p/kind/datei", "x");
    root().WriteFile("p/kind/enkel/datei", "x");
    root().WriteFile("draussen/datei", "x");
    fs::create_directory_symlink(root().Path("draussen"), root().Path("p/link"));
    const std::string parent = root().Path("p");
    EXPECT_FALSE(DeleteChildFolder(root().Path("p/kind/enkel"), parent));
    EXPECT_FALSE(DeleteChildFolder(root().Path("p/link"), parent));
    EXPECT_FALSE(DeleteChildFolder(root().Path("p/kind/.."), parent));
    EXPECT_FALSE(DeleteChildFolder(parent, root().Path("p/kind")));
    EXPECT_TRUE(fs::exists(root().Path("p/kind/enkel/datei")));
    EXPECT_TRUE(fs::exists(root().Path("draussen/datei")));
    EXPECT_TRUE(DeleteChildFolder(root().Path("p/kind"), parent + "/"));
    EXPECT_FALSE(fs::exists(root().Path("p/kind")));
    EXPECT_TRUE(DeleteChildFolder(root().Path("p/fehlt"), parent));
    EXPECT_TRUE(fs::exists(root().Path("draussen/datei")));
}

}  // namespace
