/*
 * Tests TKemXml's list of schools and its editing of school files under the schools folder:
 * creating, finding, removing and sharing schools, and adding, finding and deleting classes and
 * members. The fixture writes files with AddSchool or AddSchoolFile. A TKemXml built afterwards
 * lists them, and ScanSchulen reads the list again. Saved changes are checked with a second
 * instance that reads the file anew. An unchanged inode shows that a file was not rewritten.
 */
#include "schooldata/KemXml.h"

#include "schooldata/AppPaths.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

using orvtest::ClassSpec;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }

// A saved file is replaced by a new one, so an unchanged inode means that
// nothing was written.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    // 0 when stat fails.
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Element names in document order, used to check the order of a class's settings.
std::vector<std::string> ChildNames(const IXMLNode& node) {
    std::vector<std::string> names;
    for (const IXMLNode& child : node.ChildElements())
        names.push_back(child.NodeName());
    return names;
}

class KemXmlEditingTest : public orvtest::SchoolFixture {};

// The slash becomes an underscore in the folder name, while the file keeps the original name in
// its name attribute. CreateSchule lists the school but does not make it current.
// GetSchuleDirByName ignores case and gives an empty string for an unknown name. After
// GetOrCreateSchule opens the school, GetSchuleDir ends with a slash.
TEST_F(KemXmlEditingTest, CreateSchuleMakesFolderAndFileAndListsTheSchool) {
    TKemXml kem;
    EXPECT_EQ(TKemXml::MakeSchuleDir("Schule A/B"), SchulenDir() + "/Schule A_B");
    ASSERT_TRUE(kem.CreateSchule("Schule A/B"));
    const std::string file = SchulenDir() + "/Schule A_B/Schule.xml";
    EXPECT_NE(Read(file).find("<Schule name=\"Schule A/B\""), std::string::npos) << Read(file);
    EXPECT_FALSE(kem.CurrentSchule());
    ASSERT_EQ(kem.GetSchuleCount(), 1);
    EXPECT_EQ(kem.GetSchuleName(0), "Schule A/B");
    EXPECT_EQ(kem.GetSchuleFile(0), file);
    EXPECT_EQ(kem.GetSchuleDirByName("schule a/b"), SchulenDir() + "/Schule A_B");
    EXPECT_EQ(kem.GetSchuleDirByName("Unbekannt"), "");
    EXPECT_TRUE(kem.GetOrCreateSchule("Schule A/B"));
    EXPECT_EQ(kem.GetSchuleDir(), SchulenDir() + "/Schule A_B/");
}

// "Schule A:B" maps to the folder Schule A_B, which already belongs to another school. Both calls
// refuse it, and that school's file keeps its bytes.
TEST_F(KemXmlEditingTest, CollidingSchoolIsRefusedAndTheFirstFileStaysIntact) {
    const std::string first = AddSchool("Schule A_B", "Schule A/B", {{"5a", {{"Anna", "Meier"}}, ""}});
    const std::string before = Read(first);
    TKemXml kem;
    EXPECT_FALSE(kem.CreateSchule("Schule A:B"));
    EXPECT_FALSE(kem.GetOrCreateSchule("Schule A:B"));
    EXPECT_EQ(Read(first), before);
    ASSERT_EQ(kem.GetSchuleCount(), 1);
    EXPECT_EQ(kem.GetSchuleName(0), "Schule A/B");
}

// The school is found in folder Gym by its name. The same inode shows that no save happened, and
// no folder named after the school is made.
TEST_F(KemXmlEditingTest, GetOrCreateOfAnExistingSchoolWritesNothing) {
    const std::string file = AddSchool("Gym", "Gymnasium", {{"5a", {}, ""}});
    const ino_t inode = InodeOf(file);
    TKemXml kem;
    IXMLSchuleType schule = kem.GetOrCreateSchule("Gymnasium");
    ASSERT_TRUE(schule);
    EXPECT_EQ(kem.GetKlasseName(0), "5a");
    EXPECT_EQ(InodeOf(file), inode);
    EXPECT_EQ(kem.GetSchuleCount(), 1);
    EXPECT_FALSE(IsFolder(SchulenDir() + "/Gymnasium"));
}

// The name is matched without regard to case. Only the first of the two lines is dropped, and its
// file stays on disk.
TEST_F(KemXmlEditingTest, RemoveSchuleDropsOnlyTheFirstLineAndTouchesNoFile) {
    const std::string a = AddSchool("A", "Zwilling", {});
    const std::string b = AddSchool("B", "Zwilling", {});
    TKemXml kem;
    ASSERT_EQ(kem.GetSchuleCount(), 2);
    EXPECT_TRUE(kem.RemoveSchule("ZWILLING"));
    ASSERT_EQ(kem.GetSchuleCount(), 1);
    EXPECT_EQ(kem.GetSchuleFile(0), b);
    EXPECT_FALSE(kem.RemoveSchule("Unbekannt"));
    EXPECT_TRUE(std::filesystem::exists(a));
}

// Both lines of the two-school file count as shared, and index 7 gives false.
// DeleteSchuleElementAt removes only the Nord element and leaves no current school. After a
// rescan, Süd is still in that file with its class.
TEST_F(KemXmlEditingTest, SchoolSharingItsFileLosesOnlyItsElement) {
    const std::string file = AddSchoolFile(
        "Zwei", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root><Data><Schulen>"
                "<Schule name=\"Nord\"><Klassen><Klasse name=\"5a\"/></Klassen></Schule>"
                "<Schule name=\"S\xFC" "d\"><Klassen><Klasse name=\"6b\"/></Klassen></Schule>"
                "</Schulen></Data></Root>\r\n");
    AddSchool("Allein", "Allein", {});
    TKemXml kem;
    ASSERT_EQ(kem.GetSchuleName(1), "Nord");
    EXPECT_TRUE(kem.IsSchuleFileSharedAt(1));
    EXPECT_FALSE(kem.IsSchuleFileSharedAt(0));
    EXPECT_FALSE(kem.IsSchuleFileSharedAt(7));
    ASSERT_TRUE(kem.DeleteSchuleElementAt(1));
    EXPECT_FALSE(kem.CurrentSchule());
    kem.ScanSchulen();
    ASSERT_EQ(kem.GetSchuleCount(), 2);
    EXPECT_EQ(kem.GetSchuleName(0), "Allein");
    EXPECT_EQ(kem.GetSchuleName(1), "Süd");
    ASSERT_TRUE(kem.GetSchule("Süd"));
    EXPECT_EQ(kem.GetKlasseName(0), "6b");
    EXPECT_EQ(Read(file).find("Nord"), std::string::npos);
}

// "Foo" and "FOO" in two folders: each is found in its own, a name that
// matches neither exactly finds the first that differs only in case.
TEST_F(KemXmlEditingTest, NamesThatDifferOnlyInCaseAreEachFoundInTheirOwnFolder) {
    AddSchool("a", "Foo", {{"5a", {}, ""}});
    AddSchool("b", "FOO", {{"7b", {}, ""}});
    TKemXml kem;
    struct Case {
        const char* name;
        const char* folder;
        const char* firstClass;
    };
    // For "foo" the folder lookup falls back to folder a. Yet the first class reads empty, even
    // though Foo was current in the case before.
    const Case cases[] = {{"FOO", "b", "7b"}, {"Foo", "a", "5a"}, {"foo", "a", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kem.GetSchuleDirByName(c.name), SchulenDir() + "/" + c.folder);
        ASSERT_TRUE(kem.LoadSchuleFile(c.name));
        EXPECT_EQ(kem.GetSchuleDir(), SchulenDir() + "/" + c.folder + "/");
        kem.GetSchule(c.name);
        EXPECT_EQ(kem.GetKlasseName(0), c.firstClass);
    }
    // Index 1 is the line for FOO, and indices 2 and -1 fail.
    ASSERT_TRUE(kem.GetSchuleAt(1));
    EXPECT_EQ(kem.CurrentSchule().GetName(), "FOO");
    EXPECT_EQ(kem.GetKlasseName(0), "7b");
    EXPECT_FALSE(kem.GetSchuleAt(2));
    EXPECT_FALSE(kem.GetSchuleAt(-1));
}

// Two schools of one name in one file are two lines, each opening its own
// element; when the file has changed since, the line finds the first of its
// name.
TEST_F(KemXmlEditingTest, EachLineOpensItsOwnSchoolElement) {
    const std::string file = AddSchoolFile(
        "z", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root><Data><Schulen>"
             "<Schule name=\"Zwilling\"><Klassen><Klasse name=\"1a\"/></Klassen></Schule>"
             "<Schule><Klassen><Klasse name=\"ohne\"/></Klassen></Schule>"
             "<Schule name=\"Zwilling\"><Klassen><Klasse name=\"2b\"/></Klassen></Schule>"
             "</Schulen></Data></Root>\r\n");
    TKemXml kem;
    // The nameless Schule element is not a line, so two remain.
    ASSERT_EQ(kem.GetSchuleCount(), 2);
    ASSERT_TRUE(kem.GetSchuleAt(0));
    EXPECT_EQ(kem.GetKlasseName(0), "1a");
    ASSERT_TRUE(kem.GetSchuleAt(1));
    EXPECT_EQ(kem.GetKlasseName(0), "2b");
    AddSchoolFile("z", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root><Data><Schulen>"
                       "<Schule name=\"Zwilling\"><Klassen><Klasse name=\"3c\"/></Klassen></Schule>"
                       "</Schulen></Data></Root>\r\n");
    ASSERT_TRUE(kem.GetSchuleAt(1));
    EXPECT_EQ(kem.GetKlasseName(0), "3c");
}

// A school's file holds more than that school when it holds another Schule
// element, named or not, or when another line names the same file, also
// through a linked folder; a file that cannot be read may hold anything.
TEST_F(KemXmlEditingTest, SharedFilesAreFoundWhateverElseTheyHold) {
    AddSchoolFile("a", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root><Data><Schulen>"
                       "<Schule name=\"A\"/><Schule><Klassen><Klasse name=\"5a\"/></Klassen></Schule>"
                       "</Schulen></Data></Root>\r\n");
    AddSchool("b", "B", {});
    AddSchool("c", "C", {});
    std::filesystem::create_directory_symlink(SchulenDir() + "/c", SchulenDir() + "/d");
    TKemXml kem;
    // In order: a holds a nameless second Schule, b stands alone, and c and d reach the same file
    // through the link.
    ASSERT_EQ(kem.GetSchuleCount(), 4);
    const bool shared[] = {true, false, true, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kem.IsSchuleFileSharedAt(i), shared[i]) << kem.GetSchuleFile(i);
    std::filesystem::remove(SchulenDir() + "/b/Schule.xml");
    // A folder in b's file's place cannot be read, so b now counts as shared. Index 4 is out of
    // range.
    std::filesystem::create_directory(SchulenDir() + "/b/Schule.xml");
    EXPECT_TRUE(kem.IsSchuleFileSharedAt(1));
    EXPECT_FALSE(kem.IsSchuleFileSharedAt(4));
}

// CreateSchule refuses the linked folder Neu and writes nothing through it. Once a school file is
// placed there by hand, the school opens and AddKlasse records the class.
TEST_F(KemXmlEditingTest, NothingIsCreatedThroughALinkedSchoolFolder) {
    root().MakeFolder("draussen");
    std::filesystem::create_directory_symlink(root().Path("draussen"), SchulenDir() + "/Neu");
    TKemXml kem;
    EXPECT_FALSE(kem.CreateSchule("Neu"));
    EXPECT_FALSE(std::filesystem::exists(root().Path("draussen/Schule.xml")));
    root().WriteFile("draussen/Schule.xml", orvtest::MakeSchoolFileBytes("Neu", {}));
    kem.ScanSchulen();
    ASSERT_TRUE(kem.GetSchule("Neu"));
    EXPECT_TRUE(kem.AddKlasse("5a"));  // the class, but no folder through the link
    EXPECT_FALSE(std::filesystem::exists(root().Path("draussen/5a")));
}

// DeleteMemberAt(2) takes the second Anna Meier, which sits at index 2. The same index then fails,
// because two members remain. DeleteKlasseAt(1) takes the second 5a. A fresh reader sees one class
// whose logins join the first and last names.
TEST_F(KemXmlEditingTest, DeletingByPositionTakesOnlyThatElement) {
    AddSchool("Gym", "Gymnasium", {{"5a", {{"Anna", "Meier"}, {"Bert", "Brandt"}, {"Anna", "Meier"}}, ""},
                                   {"5a", {}, ""}});
    TKemXml kem;
    ASSERT_TRUE(kem.GetSchule("Gymnasium"));
    ASSERT_TRUE(kem.SelectKlasseAt(0));
    EXPECT_TRUE(kem.DeleteMemberAt(2));
    EXPECT_FALSE(kem.DeleteMemberAt(2));
    EXPECT_TRUE(kem.DeleteKlasseAt(1));
    EXPECT_FALSE(kem.DeleteKlasseAt(1));
    EXPECT_FALSE(kem.SelectKlasseAt(1));
    TKemXml other;
    ASSERT_TRUE(other.GetSchule("Gymnasium"));
    ASSERT_EQ(other.GetKlasseCount(), 1);
    ASSERT_TRUE(other.SelectKlasseAt(0));
    ASSERT_EQ(other.GetMemberCount(), 2);
    EXPECT_EQ(other.GetMember(0).GetLogin(), "AnnaMeier");
    EXPECT_EQ(other.GetMember(1).GetLogin(), "BertBrandt");
}

TEST_F(KemXmlEditingTest, NewClassGetsFoldersAndFiveEmptySettingsInOrder) {
    struct Case {
        const char* name;
        const char* folder;
    };
    // The slash, colon and question mark become underscores in the folder names.
    const Case cases[] = {{"5a", "5a"}, {"7/8", "7_8"}, {"Kurs: Latein?", "Kurs_ Latein_"}};
    const std::string file = AddSchool("Gym", "Gymnasium", {});
    TKemXml kem;
    ASSERT_TRUE(kem.GetSchule("Gymnasium"));
    for (const Case& c : cases) {
        ASSERT_TRUE(kem.AddKlasse(c.name)) << c.name;
        const std::string dir = SchulenDir() + "/Gym/" + c.folder;
        for (const char* sub : {"", "/Austeilen", "/Zurueckgeben", "/Einsammeln"})
            EXPECT_TRUE(IsFolder(dir + sub)) << dir << sub;
        // Each class element holds its five settings in a fixed order.
        IXMLKlasseType klasse = kem.FindKlasse(c.name);
        ASSERT_TRUE(klasse) << c.name;
        EXPECT_EQ(ChildNames(klasse),
                  (std::vector<std::string>{"Austeilen1", "Austeilen2", "Zurueckgeben", "Share", "Einsammeln"}));
    }
    // Saved at once: a fresh reader sees all three with their elements.
    TKemXml other;
    ASSERT_TRUE(other.GetSchule("Gymnasium"));
    ASSERT_EQ(other.GetKlasseCount(), 3);
    EXPECT_EQ(other.GetKlasseName(1), "7/8");
    EXPECT_EQ(ChildNames(other.GetKlasse(1)),
              (std::vector<std::string>{"Austeilen1", "Austeilen2", "Zurueckgeben", "Share", "Einsammeln"}));
    // Indices 3 and -1 are out of range.
    EXPECT_FALSE(other.GetKlasse(3));
    EXPECT_FALSE(other.GetKlasse(-1));
}

// FindOrAddKlasse returns the existing 5a without adding it again, while AddKlasse adds a second
// 5a.
TEST_F(KemXmlEditingTest, AddKlasseDuplicatesButFindOrAddDoesNot) {
    AddSchool("Gym", "Gymnasium", {{"5a", {}, ""}});
    TKemXml kem;
    ASSERT_TRUE(kem.GetSchule("Gymnasium"));
    ASSERT_TRUE(kem.FindOrAddKlasse("5a"));
    EXPECT_EQ(kem.GetKlasseCount(), 1);
    ASSERT_TRUE(kem.FindOrAddKlasse("6b"));
    EXPECT_EQ(kem.GetKlasseCount(), 2);
    EXPECT_TRUE(kem.AddKlasse("5a"));
    EXPECT_EQ(kem.GetKlasseCount(), 3);
}

// All three exact matches of 5a go, and 5A stays because the match here keeps case. The 5a folder
// remains, 6b stays current, and the change is saved.
TEST_F(KemXmlEditingTest, DeleteKlasseRemovesEveryExactMatchAndKeepsFoldersAndCurrentClass) {
    AddSchool("Gym", "Gymnasium", {{"5a", {}, ""}, {"5a", {}, ""}, {"5A", {}, ""}, {"6b", {}, ""}, {"5a", {}, ""}});
    std::filesystem::create_directories(SchulenDir() + "/Gym/5a/Austeilen");
    TKemXml kem;
    ASSERT_TRUE(kem.GetSchule("Gymnasium"));
    ASSERT_TRUE(kem.SelectKlasse("6b"));
    EXPECT_TRUE(kem.DeleteKlasse("5a"));
    ASSERT_EQ(kem.GetKlasseCount(), 2);
    EXPECT_EQ(kem.GetKlasseName(0), "5A");
    EXPECT_EQ(kem.GetKlasseName(1), "6b");
    EXPECT_EQ(kem.CurrentKlasse().GetName(), "6b");
    EXPECT_TRUE(IsFolder(SchulenDir() + "/Gym/5a/Austeilen"));
    TKemXml other;
    ASSERT_TRUE(other.GetSchule("Gymnasium"));
    EXPECT_EQ(other.GetKlasseCount(), 2);
}

// GetSchule is never called, so every call fails, the inode stays the same and no class folder
// appears.
TEST_F(KemXmlEditingTest, WithoutACurrentSchoolNothingIsChanged) {
    const std::string file = AddSchool("Gym", "Gymnasium", {{"5a", {}, ""}});
    const ino_t inode = InodeOf(file);
    TKemXml kem;
    EXPECT_FALSE(kem.AddKlasse("6b"));
    EXPECT_FALSE(kem.FindOrAddKlasse("6b"));
    EXPECT_FALSE(kem.DeleteKlasse("5a"));
    EXPECT_FALSE(kem.GetKlasse(0));
    EXPECT_FALSE(kem.DeleteSchuleElementAt(5));
    EXPECT_EQ(InodeOf(file), inode);
    EXPECT_FALSE(IsFolder(SchulenDir() + "/Gym/6b"));
}

TEST_F(KemXmlEditingTest, UnwritableSchoolFileKeepsNoNewClass) {
    const std::string file = AddSchool("Gym", "Gymnasium", {});
    TKemXml kem;
    ASSERT_TRUE(kem.GetSchule("Gymnasium"));
    // A folder in the file's place makes every save fail, also as root.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    // The failed save also undoes the class in memory, so FindKlasse fails and the count stays 0.
    EXPECT_FALSE(kem.AddKlasse("5a"));
    EXPECT_FALSE(kem.FindKlasse("5a"));
    EXPECT_EQ(kem.GetKlasseCount(), 0);
}

// With no schools folder, MakeSchuleDir gives an empty string and CreateSchule fails.
TEST_F(KemXmlEditingTest, CreateSchuleWithoutSchoolsFolderFails) {
    TKemXml kem;
    glbSchulenDir.clear();
    EXPECT_EQ(TKemXml::MakeSchuleDir("X"), "");
    EXPECT_FALSE(kem.CreateSchule("X"));
}

}  // namespace
