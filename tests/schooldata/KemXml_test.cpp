/*
 * Tests TKemXml against school folders built by the fixture. It covers scanning school files,
 * opening a school by exact name, mapping class names to folders, resolving and creating exchange
 * folders, and adding, deleting and saving members. The usual order is to construct TKemXml, which
 * scans, then call GetSchule and SelectKlasse, then use the member and folder calls. Several tests
 * read the written file's bytes, or check the disk, through Read and IsFolder.
 */
#include "schooldata/KemXml.h"

#include "schooldata/AppPaths.h"
#include "schooldata/TextHelpers.h"
#include "schooldata/XmlDocument.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using orvtest::ClassSpec;

std::string Read(const std::string& path) {
    // A binary read keeps CRLF and raw bytes, so comparisons see exactly what was written.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }

class KemXmlTest : public orvtest::SchoolFixture {};

// The schools were added as B, A, C but are listed in folder order A, B, C. GetSchule on the
// shared name opens A-Schule, as its class 5a and folder show.
TEST_F(KemXmlTest, ScanListsSchoolsInFolderOrderAndGetSchuleOpensTheFirstOfTwins) {
    AddSchool("B-Schule", "Gymnasium", {{"7b", {}, ""}});
    AddSchool("A-Schule", "Gymnasium", {{"5a", {}, ""}});
    AddSchool("C-Schule", "Grundschule Süd", {});
    TKemXml kem;
    ASSERT_EQ(kem.GetSchuleCount(), 3);
    EXPECT_EQ(kem.GetSchuleName(0), "Gymnasium");
    EXPECT_EQ(kem.GetSchuleName(1), "Gymnasium");
    EXPECT_EQ(kem.GetSchuleName(2), "Grundschule Süd");
    EXPECT_EQ(kem.GetSchuleName(3), "");
    EXPECT_EQ(kem.GetSchuleName(-1), "");
    ASSERT_TRUE(kem.GetSchule("Gymnasium"));
    EXPECT_EQ(kem.GetKlasseName(0), "5a");
    EXPECT_EQ(kem.GetSchuleDir(), SchulenDir() + "/A-Schule/");
}

TEST_F(KemXmlTest, SchoolNameDifferingInCaseOpensNothing) {
    AddSchool("S", "Schule A", {{"5a", {}, ""}});
    TKemXml kem;
    // LoadSchuleFile matches names regardless of case, but GetSchule needs an exact match. A
    // failed GetSchule leaves no document and an empty folder.
    EXPECT_TRUE(kem.LoadSchuleFile("SCHULE a"));  // the list ignores case
    EXPECT_FALSE(kem.GetSchule("schule a"));      // names compare exactly
    EXPECT_FALSE(kem.Document());
    EXPECT_EQ(kem.GetSchuleDir(), "");
    EXPECT_TRUE(kem.GetSchule("Schule A"));
}

TEST_F(KemXmlTest, NamelessSchoolIsRemovedOnlyWhenItHoldsNoData) {
    // The nameless Schule that holds only Info is dropped from the rewritten husk file. The
    // nameless school with a class and a member keeps its file byte for byte. Neither is listed.
    const std::string husk = AddSchoolFile(
        "Husk", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Data>\r\n    <Schulen>\r\n"
                "      <Schule>\r\n        <Info>x</Info>\r\n      </Schule>\r\n      <Schule name=\"Echt\"/>\r\n"
                "    </Schulen>\r\n  </Data>\r\n</Root>\r\n");
    const std::string withClasses = AddSchool("Lost", "", {{"5a", {{"Anna", "Meier"}}, ""}});
    const std::string before = Read(withClasses);
    TKemXml kem;
    ASSERT_EQ(kem.GetSchuleCount(), 1);
    EXPECT_EQ(kem.GetSchuleName(0), "Echt");
    EXPECT_EQ(Read(withClasses), before);  // untouched
    const std::string rewritten = Read(husk);
    EXPECT_EQ(rewritten.find("<Info>x</Info>"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("<Schule name=\"Echt\"/>"), std::string::npos) << rewritten;
}

TEST_F(KemXmlTest, DamagedSchoolFileIsSkippedAndKept) {
    // A malformed file, an empty folder and a loose file beside the folders each add no school.
    // The broken file keeps its bytes, and a copy with ".bad" appended holds the same bytes.
    const std::string broken = AddSchoolFile("Kaputt", "<Root><Data>");
    AddSchool("Gut", "Gute Schule", {});
    root().MakeFolder("data/Schulen/Leer");
    root().WriteFile("data/Schulen/nur-eine-Datei.xml", "x");
    TKemXml kem;
    ASSERT_EQ(kem.GetSchuleCount(), 1);
    EXPECT_EQ(kem.GetSchuleName(0), "Gute Schule");
    EXPECT_EQ(Read(broken), "<Root><Data>");
    EXPECT_EQ(Read(broken + ".bad"), "<Root><Data>");
}

TEST_F(KemXmlTest, ClassFoldersStayInsideTheSchoolFolder) {
    // '/', ':', '?' and each '.' of ".." become '_', and an empty name becomes "_", so no class
    // folder leaves S. Selecting a class creates its Einsammeln folder.
    AddSchool("S", "Schule", {{"5a/b", {}, ""}, {"..", {}, ""}, {"", {}, ""}, {"Latein: 7?", {}, ""}});
    TKemXml kem;
    ASSERT_TRUE(kem.GetSchule("Schule"));
    const std::string school = SchulenDir() + "/S/";
    struct Case {
        const char* klasse;
        const char* folder;
    };
    const Case cases[] = {{"5a/b", "5a_b"}, {"..", "__"}, {"", "_"}, {"Latein: 7?", "Latein_ 7_"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(kem.SelectKlasse(c.klasse)) << c.klasse;
        EXPECT_EQ(kem.GetCurrentKlasseDir(), school + c.folder);
        EXPECT_EQ(kem.GetAusteilenDir(), school + c.folder + "/Austeilen");
        EXPECT_EQ(kem.GetZurueckgebenDir(), school + c.folder + "/Zurueckgeben");
        EXPECT_EQ(kem.GetEinsammelnDir(), school + c.folder + "/Einsammeln");
        EXPECT_TRUE(IsFolder(school + c.folder + "/Einsammeln"));
    }
    EXPECT_FALSE(IsFolder(SchulenDir() + "/Austeilen"));
    // Class selection is case-exact. After a failed selection, the folder getters give "".
    EXPECT_FALSE(kem.SelectKlasse("5A/B"));
    EXPECT_EQ(kem.GetAusteilenDir(), "");
}

TEST_F(KemXmlTest, ConfiguredExchangeFoldersAreExpandedAndCreated) {
    struct Case {
        const char* configured;
        std::string expected;  // "@" stands for the schools folder
    };
    const std::string absolute = root().Path("anywhere/abs");
    // Relative paths with either separator resolve against the schools folder, and an absolute
    // path is kept. A path climbing with ".." or naming a drive falls back to the class's
    // Austeilen folder. Each resulting folder is created.
    const Case cases[] = {
        {".\\Material\\5a", "@/Material/5a"},
        {"./Material/6b", "@/Material/6b"},
        {absolute.c_str(), absolute},
        {"..\\x", "@/S/K/Austeilen"},     // would land below the working folder
        {"D:\\Tausch", "@/S/K/Austeilen"},  // a Windows drive
    };
    for (const Case& c : cases) {
        AddSchool("S", "Schule", {{"K", {}, std::string("            <Austeilen1>") + c.configured + "</Austeilen1>\r\n"}});
        TKemXml kem;
        ASSERT_TRUE(kem.GetSchule("Schule"));
        ASSERT_TRUE(kem.SelectKlasse("K"));
        std::string expected = c.expected;
        // For example, "@/Material/5a" becomes SchulenDir() + "/Material/5a".
        if (expected[0] == '@')
            expected = SchulenDir() + expected.substr(1);
        EXPECT_EQ(kem.GetAusteilenDir(), expected) << c.configured;
        EXPECT_TRUE(IsFolder(expected)) << c.configured;
    }
}

TEST_F(KemXmlTest, SecondHandOutFolderIsNeverCreated) {
    // Austeilen2 resolves like Austeilen1, but its folder is not created. A class without the
    // element gives "".
    AddSchool("S", "Schule", {{"K", {}, "            <Austeilen2>.\\Zwei</Austeilen2>\r\n"}, {"L", {}, ""}});
    TKemXml kem;
    ASSERT_TRUE(kem.GetSchule("Schule"));
    ASSERT_TRUE(kem.SelectKlasse("K"));
    EXPECT_EQ(kem.GetAusteilen2Dir(), SchulenDir() + "/Zwei");
    EXPECT_FALSE(IsFolder(SchulenDir() + "/Zwei"));
    ASSERT_TRUE(kem.SelectKlasse("L"));
    EXPECT_EQ(kem.GetAusteilen2Dir(), "");
}

TEST_F(KemXmlTest, MembersAreAddedAndDeletedWithImmediateSaves) {
    // Each AddMember saves at once, and duplicates are added (count 3). The file stores Ł as the
    // character reference &#321;. One DeleteMember removes both duplicates, taking the count from
    // 4 to 2. FindMember is case-exact.
    const std::string file = AddSchool("S", "Schule", {{"5a", {{"Anna", "Meier"}}, ""}});
    TKemXml kem;
    ASSERT_TRUE(kem.GetSchule("Schule"));
    ASSERT_TRUE(kem.SelectKlasse("5a"));
    EXPECT_EQ(kem.GetMemberCount(), 1);
    EXPECT_TRUE(kem.FindMember("AnnaMeier"));
    EXPECT_FALSE(kem.FindMember("annameier"));
    ASSERT_TRUE(kem.AddMember("ŁukaszKowalski"));
    ASSERT_TRUE(kem.AddMember("ŁukaszKowalski"));  // no test for an existing one
    EXPECT_EQ(kem.GetMemberCount(), 3);
    EXPECT_NE(Read(file).find("login=\"&#321;ukaszKowalski\""), std::string::npos);
    EXPECT_TRUE(kem.FindOrAddMember("JürgenMüller"));
    EXPECT_EQ(kem.GetMemberCount(), 4);
    EXPECT_TRUE(kem.DeleteMember("ŁukaszKowalski"));
    EXPECT_EQ(kem.GetMemberCount(), 2);
    EXPECT_EQ(Read(file).find("ukaszKowalski"), std::string::npos);

    // A fresh instance shows the saved state: Anna at index 0, Jürgen at index 1, and an empty
    // handle past the end.
    TKemXml reloaded;
    ASSERT_TRUE(reloaded.GetSchule("Schule"));
    ASSERT_TRUE(reloaded.SelectKlasse("5a"));
    ASSERT_EQ(reloaded.GetMemberCount(), 2);
    EXPECT_EQ(reloaded.GetMember(1).GetLogin(), "JürgenMüller");
    EXPECT_FALSE(reloaded.GetMember(2));
}

TEST_F(KemXmlTest, NamesWithUmlautsEuroAndPolishLettersSurviveSaveAndLoad) {
    AddSchool("S", "Schule Süd €", {{"Klasse Ä", {{"Łukasz", "Żółć"}, {"Jürgen", "Müller"}}, ""}});
    {
        TKemXml kem;
        ASSERT_TRUE(kem.GetSchule("Schule Süd €"));
        ASSERT_TRUE(kem.SelectKlasse("Klasse Ä"));
        // The test relies on MakeLogin("Łukasz", "Żółć") matching the literal login "ŁukaszŻółć"
        // that the reload finds below.
        IXMLMemberType member = kem.FindMember(MakeLogin("Łukasz", "Żółć"));
        ASSERT_TRUE(member);
        member.SetInfo("€ Ł ß");
        ASSERT_TRUE(kem.Save());
    }
    TKemXml kem;
    ASSERT_TRUE(kem.GetSchule("Schule Süd €"));
    ASSERT_TRUE(kem.SelectKlasse("Klasse Ä"));
    IXMLMemberType member = kem.FindMember("ŁukaszŻółć");
    ASSERT_TRUE(member);
    EXPECT_EQ(member.GetName(), "Żółć");
    EXPECT_EQ(member.GetVorname(), "Łukasz");
    EXPECT_EQ(member.GetInfo(), "€ Ł ß");
    EXPECT_TRUE(kem.FindMember("JürgenMüller"));
}

TEST_F(KemXmlTest, ElementCreatedByReadingIsSavedAsLastChild) {
    const std::string file = AddSchool("S", "Schule", {{"7b", {{"Anna", "Meier"}}, ""}});
    TKemXml kem;
    ASSERT_TRUE(kem.GetSchule("Schule"));
    ASSERT_TRUE(kem.SelectKlasse("7b"));
    // Reading the folder creates an empty Austeilen1 element, and Save writes it after the
    // existing Schueler elements.
    kem.GetAusteilenDir();
    ASSERT_TRUE(kem.Save());
    const std::string bytes = Read(file);
    EXPECT_LT(bytes.find("<Schueler"), bytes.find("<Austeilen1/>")) << bytes;
}

TEST_F(KemXmlTest, OperationsWithoutPrerequisitesReturnEmptyResults) {
    // With no school folder, every lookup gives 0, "" or an empty handle. DeleteMember still
    // reports true.
    TKemXml kem;
    EXPECT_EQ(kem.GetSchuleCount(), 0);
    EXPECT_FALSE(kem.LoadSchuleFile("x"));
    EXPECT_FALSE(kem.GetSchule("x"));
    EXPECT_EQ(kem.GetKlasseCount(), 0);
    EXPECT_EQ(kem.GetKlasseName(0), "");
    EXPECT_FALSE(kem.FindKlasse("x"));
    EXPECT_EQ(kem.GetKlasseDir("x"), "");
    EXPECT_EQ(kem.GetCurrentKlasseDir(), "");
    EXPECT_EQ(kem.GetEinsammelnDir(), "");
    EXPECT_EQ(kem.GetMemberCount(), 0);
    EXPECT_FALSE(kem.GetMember(0));
    EXPECT_FALSE(kem.AddMember("x"));
    EXPECT_FALSE(kem.FindOrAddMember("x"));
    EXPECT_TRUE(kem.DeleteMember("x"));
    EXPECT_FALSE(kem.Save());
    EXPECT_FALSE(kem.SaveToFile(root().Path("x.xml")));
}

TEST_F(KemXmlTest, HandlesStayUsableAfterTheirDocumentIsReleased) {
    // The school and member handles keep their values after the member is deleted and the schools
    // are rescanned. The rescan leaves no current class.
    AddSchool("S", "Schule", {{"5a", {{"Anna", "Meier"}}, ""}});
    TKemXml kem;
    IXMLSchuleType schule = kem.GetSchule("Schule");
    ASSERT_TRUE(kem.SelectKlasse("5a"));
    IXMLMemberType member = kem.FindMember("AnnaMeier");
    kem.DeleteMember("AnnaMeier");
    kem.ScanSchulen();
    EXPECT_EQ(member.GetName(), "Meier");
    EXPECT_EQ(schule.GetName(), "Schule");
    EXPECT_FALSE(kem.CurrentKlasse());
}

}  // namespace
