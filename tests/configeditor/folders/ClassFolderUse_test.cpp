/*
 * Checks which class entries of a set of school files use a given class folder, and whether a
 * folder is used by a class other than a given place. Classes are matched by the folder their name
 * maps to, so "7/8" and "7:8" share "7_8". A class is placed in the folder of the file that holds
 * it, even in a school without a name, and links to folders are followed before paths are
 * compared. Results are compared as (school index, class index) pairs.
 */
#include "configeditor/folders/ClassFolderUse.h"

#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ClassFolderUseTest : public orvtest::SchoolFixture {
protected:
    std::string File(const std::string& folder) const { return SchulenDir() + "/" + folder + "/Schule.xml"; }
    std::string Dir(const std::string& relative) const { return SchulenDir() + "/" + relative; }
    // Drops the file of each place and keeps its school and class index, which is all the expected
    // lists spell out.
    static std::vector<std::tuple<int, int>> Positions(const std::vector<TClassPlace>& places) {
        std::vector<std::tuple<int, int>> positions;
        for (const TClassPlace& place : places)
            positions.emplace_back(place.school, place.klasse);
        return positions;
    }
};

// Every school of a file puts its classes into the file's folder: two named
// ones and one without a name; a class of another file with the same name
// lies in that file's folder.
TEST_F(ClassFolderUseTest, EverySchoolOfAFileUsesItsFolder) {
    AddSchoolFile("s", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root><Data><Schulen>"
                       "<Schule name=\"Nord\"><Klassen><Klasse name=\"5a\"/><Klasse name=\"7/8\"/></Klassen></Schule>"
                       "<Schule name=\"Ost\"><Klassen><Klasse name=\"5a\"/></Klassen></Schule>"
                       "<Schule><Klassen><Klasse name=\"6c\"/><Klasse name=\"7:8\"/></Klassen></Schule>"
                       "</Schulen></Data></Root>\r\n");
    AddSchool("t", "Anders", {{"5a", {}, ""}});
    // File("s") is listed twice and an empty path once; the expected lists still show each class
    // of "s" once and nothing for the empty path.
    const std::vector<std::string> files = {File("s"), File("t"), File("s"), ""};
    using P = std::vector<std::tuple<int, int>>;
    struct Case {
        std::string folder;
        P places;
    };
    const Case cases[] = {
        {Dir("s/5a"), P{{0, 0}, {1, 0}}},
        {Dir("s/7_8"), P{{0, 1}, {2, 1}}},
        {Dir("s/6c"), P{{2, 0}}},
        {Dir("s/9z"), P{}},
        {Dir("t/5a/"), P{{0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Positions(ClassesUsingFolder(c.folder, files)), c.places) << c.folder;
    EXPECT_TRUE(IsFolderUsedByOtherClass(Dir("s/5a"), files, {File("s"), 0, 0}));
    // The nameless school's "7:8" shares "7_8" with "Nord" "7/8", so that class is another user of
    // the folder.
    EXPECT_TRUE(IsFolderUsedByOtherClass(Dir("s/7_8"), files, {File("s"), 2, 1}));
    // "6c" is used only by the class that is asked about, so no other class uses it.
    EXPECT_FALSE(IsFolderUsedByOtherClass(Dir("s/6c"), files, {File("s"), 2, 0}));
    EXPECT_FALSE(IsFolderUsedByOtherClass(Dir("t/5a"), files, {File("t"), 0, 0}));
}

// A class folder that is a link to another class's folder is that folder,
// and a school file reached through a linked school folder is that file.
TEST_F(ClassFolderUseTest, FoldersAndFilesReachedThroughLinksAreTheSame) {
    AddSchool("s", "S", {{"5a", {}, ""}, {"5b", {}, ""}});
    fs::create_directories(Dir("s/5a/Einsammeln"));
    fs::create_directory_symlink(Dir("s/5a"), Dir("s/5b"));
    fs::create_directory_symlink(Dir("s"), Dir("alias"));
    const std::vector<std::string> files = {File("s")};
    // "5b" is a link to "5a", so both classes resolve to one folder.
    EXPECT_EQ(Positions(ClassesUsingFolder(Dir("s/5a"), files)), (std::vector<std::tuple<int, int>>{{0, 0}, {0, 1}}));
    EXPECT_TRUE(IsSamePlace({File("alias"), 0, 1}, {File("s"), 0, 1}));
    EXPECT_FALSE(IsSamePlace({File("alias"), 0, 1}, {File("s"), 0, 0}));
    // Through the linked school folder, "5b" of the place (0, 1) resolves to the folder of "5a" at
    // (0, 0), which is another class.
    EXPECT_TRUE(IsFolderUsedByOtherClass(Dir("s/5b"), {File("alias")}, {File("s"), 0, 1}));
}

TEST_F(ClassFolderUseTest, AFileThatCannotBeReadAddsNoClass) {
    AddSchoolFile("kaputt", "<Root><Data><Schulen><Schule name=\"X\"><Klassen><Klasse name=\"5a\"");
    // A truncated file and a missing one both add no class.
    EXPECT_TRUE(ClassesUsingFolder(Dir("kaputt/5a"), {File("kaputt"), File("fehlt")}).empty());
}

}  // namespace
