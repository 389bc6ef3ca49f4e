/*
 * Checks the load, edit and save cycle of the school XML document. Files from the fixture folder
 * or from byte strings are loaded into a typed view (Root, Data, Schulen, Klassen, Schueler), read
 * and changed through it, and saved back to bytes. The saved bytes are compared whole or searched
 * for a fragment. Reading a missing element or attribute through the typed view creates it and
 * sets Modified, so tests check Modified before and after such reads. Saves start with an
 * ISO-8859-1 declaration and use CRLF line ends and two-space indents.
 */
#include "schooldata/XmlDocument.h"

#include "schooldata/XmlConstants.h"
#include "schooldata/XmlTools.h"
#include "tests/support/XmlFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orvtest::ReadBytes;
using orvtest::ScopedTempDir;
using orvtest::WriteBytes;

std::string Utf16Le(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Every save begins with this declaration. Expected outputs are compared against it literally, so
// the label and the CRLF after it are part of the expected layout.
constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";

// Each test gets a fresh temporary folder filled with the fixture files. Tests that overwrite
// fixtures or leave .bad copies therefore cannot see each other's results.
class XmlDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { orvtest::WriteXmlFixtureFolder(dir.Path()); }

    // Records a test failure, with the loader's message, when the status is not Ok. The root is
    // still returned, so a failed load shows up as later failures instead of stopping the test
    // here.
    IXMLRootType Load(std::string_view name) {
        XmlLoadResult result = LoadRoot(dir.File(name));
        EXPECT_EQ(result.status, XmlLoadStatus::Ok) << result.message;
        return result.root;
    }

    // Saves the whole document the node belongs to, not just the node. A document that cannot be
    // saved yields a marker text that no expected output contains, so the comparison fails with a
    // readable value.
    static std::string Saved(const IXMLNode& node) {
        return node.OwnerDocument().SaveToBytes().value_or("<not savable>");
    }

    ScopedTempDir dir;
};

// A file already in the saved layout must come back byte for byte. Loading alone must neither set
// Modified nor change FileName from the path it was read from.
TEST_F(XmlDocumentTest, SavedFileLoadsAndSavesToTheSameBytes) {
    IXMLRootType root = Load("saved-school.xml");
    EXPECT_EQ(root.OwnerDocument().FileName(), dir.File("saved-school.xml"));
    EXPECT_FALSE(root.OwnerDocument().Modified());
    EXPECT_EQ(Saved(root), orvtest::kSavedSchoolFile);
}

// The fixture stores non-ASCII letters both as raw bytes and as character references, and both
// read back as UTF-8. GetItem past the end gives an empty handle that tests false.
TEST_F(XmlDocumentTest, TypedViewReadsWindows1252AndCharacterReferences) {
    IXMLRootType root = Load("saved-school.xml");
    IXMLSchuleType schule = root.Data().Schulen().GetItem(0);
    EXPECT_EQ(schule.GetName(), "Grundschule Süd");
    EXPECT_EQ(schule.GetInfo(), "Straße & Platz");
    IXMLKlasseType klasse = schule.Klassen().GetItem(0);
    EXPECT_EQ(klasse.GetName(), "5a");
    IXMLMemberTypeList members = klasse.Schueler();
    ASSERT_EQ(members.Count(), 2);
    EXPECT_EQ(members.GetItem(0).GetName(), "Müller");
    EXPECT_EQ(members.GetItem(0).GetLogin(), "JürgenMüller");
    EXPECT_EQ(members.GetItem(1).GetVorname(), "Łukasz");
    EXPECT_FALSE(members.GetItem(2));
    // Everything read existed, so nothing was added.
    EXPECT_FALSE(root.OwnerDocument().Modified());
}

// The template uses another layout. The first save rewrites it into the standard indentation, and
// from then on load and save give the same bytes. The test also pins the built-in default template
// constant to the fixture file's text.
TEST_F(XmlDocumentTest, ConfigTemplateSavesInTheSavedLayoutWhichThenRoundTrips) {
    IXMLRootType root = Load("config-template.xml");
    std::string first = Saved(root);
    EXPECT_EQ(first, std::string(kDecl) + "<Root>\r\n  <Config/>\r\n</Root>\r\n");
    XmlLoadResult again = LoadRootFromBytes(first);
    ASSERT_EQ(again.status, XmlLoadStatus::Ok);
    EXPECT_EQ(Saved(again.root), first);
    EXPECT_EQ(kXmlDefaultConfigTemplate, orvtest::kConfigTemplateFile);
}

// A new root counts as modified and has no file name. Only elements touched through the typed view
// are written, and an element without children is written self-closed.
TEST_F(XmlDocumentTest, NewRootWithOneSchuleWritesTheFixedLayout) {
    IXMLRootType root = NewRoot();
    EXPECT_TRUE(root.OwnerDocument().Modified());
    EXPECT_EQ(root.OwnerDocument().FileName(), "");
    root.Data().Schulen().Add().SetName("A");
    EXPECT_EQ(Saved(root), std::string(kDecl) +
                               "<Root>\r\n  <Data>\r\n    <Schulen>\r\n      <Schule name=\"A\"/>\r\n"
                               "    </Schulen>\r\n  </Data>\r\n</Root>\r\n");
}

// Reading each folder getter on a new Klasse creates its empty element in the order of the reads.
// The expected output therefore lists the elements in the loop's order, not in any schema order.
TEST_F(XmlDocumentTest, NewSchoolWithFirstClassHasTheFolderElementsInOrderOfFirstTouch) {
    IXMLRootType root = NewRoot();
    IXMLSchuleType schule = root.Data().Schulen().Add();
    schule.SetName("Neue Schule");
    IXMLKlasseType klasse = schule.Klassen().Add();
    klasse.SetName("1a");
    for (auto read : {&IXMLKlasseType::GetAusteilen1, &IXMLKlasseType::GetAusteilen2,
                      &IXMLKlasseType::GetZurueckgeben, &IXMLKlasseType::GetShare, &IXMLKlasseType::GetEinsammeln})
        EXPECT_EQ((klasse.*read)(), "");
    EXPECT_EQ(Saved(root), std::string(kDecl) +
                               "<Root>\r\n"
                               "  <Data>\r\n"
                               "    <Schulen>\r\n"
                               "      <Schule name=\"Neue Schule\">\r\n"
                               "        <Klassen>\r\n"
                               "          <Klasse name=\"1a\">\r\n"
                               "            <Austeilen1/>\r\n"
                               "            <Austeilen2/>\r\n"
                               "            <Zurueckgeben/>\r\n"
                               "            <Share/>\r\n"
                               "            <Einsammeln/>\r\n"
                               "          </Klasse>\r\n"
                               "        </Klassen>\r\n"
                               "      </Schule>\r\n"
                               "    </Schulen>\r\n"
                               "  </Data>\r\n"
                               "</Root>\r\n");
}

// The fixture's Klasse has Einsammeln but no Austeilen1. Reading Einsammeln changes nothing.
// Reading Austeilen1 appends it as the second of two children, after Einsammeln, and only then
// sets Modified.
TEST_F(XmlDocumentTest, ReadingAMissingElementAppendsItLastAndMarksModified) {
    IXMLRootType root = Load("klasse-without-austeilen1.xml");
    IXMLKlasseType klasse = root.Data().Schulen().GetItem(0).Klassen().GetItem(0);
    ASSERT_FALSE(root.OwnerDocument().Modified());
    EXPECT_EQ(klasse.GetEinsammeln(), ".\\Abgabe\\7b");
    EXPECT_FALSE(root.OwnerDocument().Modified());

    EXPECT_EQ(klasse.GetAusteilen1(), "");
    EXPECT_TRUE(root.OwnerDocument().Modified());
    std::vector<IXMLNode> children = klasse.ChildElements();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1].NodeName(), "Austeilen1");
    EXPECT_NE(Saved(root).find("            <Einsammeln>.\\Abgabe\\7b</Einsammeln>\r\n"
                               "            <Austeilen1/>\r\n          </Klasse>"),
              std::string::npos);
}

// The attribute created on read gets an empty value and is placed after the id attribute that was
// already there.
TEST_F(XmlDocumentTest, ReadingAMissingAttributeAppendsItEmptyAfterTheOthers) {
    IXMLRootType root = Load("schule-without-name.xml");
    IXMLSchuleType schule = root.Data().Schulen().GetItem(0);
    EXPECT_EQ(schule.GetName(), "");
    EXPECT_TRUE(root.OwnerDocument().Modified());
    EXPECT_NE(Saved(root).find("<Schule id=\"7\" name=\"\"/>"), std::string::npos);
}

// Attributes are written in creation order, and that order survives a reload: vorname, set after
// the reload, goes after login and name instead of being sorted.
TEST_F(XmlDocumentTest, AttributesKeepTheOrderInWhichTheyWereCreated) {
    IXMLRootType root = NewRoot();
    IXMLMemberType member = root.Data().Schulen().Add().Members().Add();
    member.SetLogin("AnnaMeier");
    member.SetName("Meier");
    XmlLoadResult again = LoadRootFromBytes(Saved(root));
    ASSERT_EQ(again.status, XmlLoadStatus::Ok);
    IXMLMemberType reloaded = again.root.Data().Schulen().GetItem(0).Members().GetItem(0);
    reloaded.SetVorname("Anna");
    EXPECT_NE(Saved(again.root).find("<Schueler login=\"AnnaMeier\" name=\"Meier\" vorname=\"Anna\"/>"),
              std::string::npos);
}

// Each case gives the UTF-8 value in memory, the bytes expected between the Info tags, and the
// value after a reload. Windows-1252 letters are written as single bytes, except that the
// 0x80-0x9F range, which includes the euro sign, becomes references. Other characters become
// references, LF becomes CRLF, and a lone CR is kept as &#13; so that it survives the reload.
// Control characters and invalid UTF-8 become '?' and stay that way.
TEST_F(XmlDocumentTest, TextIsWrittenInWindows1252WithReferencesForTheRest) {
    struct Case {
        const char* value;      // in memory
        const char* written;    // in the file
        const char* reloaded;   // after loading the file again
    };
    const Case cases[] = {
        {"Müller-Lüdenscheidt ß", "M\xFCller-L\xFC" "denscheidt \xDF", "Müller-Lüdenscheidt ß"},
        {"10 € Š", "10 &#8364; &#352;", "10 € Š"},  // 0x80-0x9F would mislead ISO-8859-1 readers
        {"Łukasz 漢字", "&#321;ukasz &#28450;&#23383;", "Łukasz 漢字"},
        {"a<b>&\"c\"", "a&lt;b&gt;&amp;\"c\"", "a<b>&\"c\""},
        {"x\ny", "x\r\ny", "x\ny"},
        {"x\r\ny", "x&#13;\r\ny", "x\r\ny"},
        {"bell\x07", "bell?", "bell?"},
        {"broken \xC3(", "broken ?(", "broken ?("},
    };
    for (const Case& c : cases) {
        IXMLRootType root = NewRoot();
        root.Data().Schulen().Add().SetInfo(c.value);
        std::string bytes = Saved(root);
        EXPECT_NE(bytes.find(std::string("<Info>") + c.written + "</Info>"), std::string::npos) << c.value;
        XmlLoadResult again = LoadRootFromBytes(bytes);
        ASSERT_EQ(again.status, XmlLoadStatus::Ok) << c.value;
        EXPECT_EQ(again.root.Data().Schulen().GetItem(0).GetInfo(), c.reloaded);
    }
}

// Tab and line feed are written as references in attribute values so that an XML reader's
// attribute-value normalisation does not turn them into spaces. Quotes become &quot;.
TEST_F(XmlDocumentTest, AttributeValuesKeepTabsAndLineBreaks) {
    IXMLRootType root = NewRoot();
    root.Data().Schulen().Add().SetName("a\tb\nc \"d\" Ł");
    std::string bytes = Saved(root);
    EXPECT_NE(bytes.find("name=\"a&#9;b&#10;c &quot;d&quot; &#321;\""), std::string::npos);
    XmlLoadResult again = LoadRootFromBytes(bytes);
    ASSERT_EQ(again.status, XmlLoadStatus::Ok);
    EXPECT_EQ(again.root.Data().Schulen().GetItem(0).GetName(), "a\tb\nc \"d\" Ł");
}

// Adds a third pupil whose letters can only be written as references, saves over the fixture file,
// and reads it from disk again. The references must come back as the original letters at index 2.
TEST_F(XmlDocumentTest, CharacterOutsideWindows1252SurvivesASaveToDiskAndALoad) {
    IXMLRootType root = Load("saved-school.xml");
    IXMLMemberType member = root.Data().Schulen().GetItem(0).Klassen().GetItem(0).Schueler().Add();
    member.SetName("Dragić");
    member.SetVorname("Ayşe");
    ASSERT_TRUE(root.OwnerDocument().SaveToFile(dir.File("saved-school.xml")));
    EXPECT_NE(ReadBytes(dir.File("saved-school.xml")).find("name=\"Dragi&#263;\" vorname=\"Ay&#351;e\""),
              std::string::npos);
    IXMLRootType reloaded = Load("saved-school.xml");
    IXMLMemberType again = reloaded.Data().Schulen().GetItem(0).Klassen().GetItem(0).Schueler().GetItem(2);
    EXPECT_EQ(again.GetName(), "Dragić");
    EXPECT_EQ(again.GetVorname(), "Ayşe");
}

// The declared label or a byte order mark decides the decoding. An ISO-8859-1 label is read as
// Windows-1252, so the 0x80 byte comes back as the euro sign. Without a declaration, and even
// under a UTF-8 label, the loader still accepts single-byte text.
TEST_F(XmlDocumentTest, FileEncodingIsTakenFromMarkOrLabel) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* info;
    };
    const Case cases[] = {
        {"ISO-8859-1 label reads as Windows-1252",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Root><Info>\xE4\x80</Info></Root>", "ä€"},
        {"no declaration, 8-bit bytes", "<Root><Info>\xE4</Info></Root>", "ä"},
        {"no declaration, UTF-8 bytes", "<Root><Info>\xC3\xA4</Info></Root>", "ä"},
        {"UTF-8 label", "<?xml version=\"1.0\" encoding=\"utf-8\"?><Root><Info>\xC3\xA4</Info></Root>", "ä"},
        {"UTF-8 label on 8-bit bytes",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Info>\xE4</Info></Root>", "ä"},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF<Root><Info>\xC3\xA4</Info></Root>", "ä"},
        {"UTF-16 byte order mark", Utf16Le(u"<Root><Info>\u00E4</Info></Root>"), "ä"},
    };
    for (const Case& c : cases) {
        XmlLoadResult result = LoadRootFromBytes(c.bytes);
        ASSERT_EQ(result.status, XmlLoadStatus::Ok) << c.what << ": " << result.message;
        EXPECT_EQ(result.root.FindChild("Info").Text().value_or("?"), c.info) << c.what;
    }
}

// Each damaged fixture must fail with its status, no root and a non-empty message. The file is
// copied to '<path>.bad' with identical bytes, and the original stays as it was. A line of 0 means
// the line number is not compared for that case.
TEST_F(XmlDocumentTest, FailedLoadsReportAndKeepTheDamagedFileAsBad) {
    struct Case {
        const char* file;
        XmlLoadStatus status;
        int line;  // 0: not checked
    };
    const Case cases[] = {
        {"lower-case-root.xml", XmlLoadStatus::WrongRoot, 0},
        {"unclosed-root.xml", XmlLoadStatus::ParseError, 3},
        {"empty.xml", XmlLoadStatus::ParseError, 0},
        {"two-roots.xml", XmlLoadStatus::ParseError, 0},
    };
    for (const Case& c : cases) {
        std::string path = dir.File(c.file);
        std::string original = ReadBytes(path);
        XmlLoadResult result = LoadRoot(path);
        EXPECT_EQ(result.status, c.status) << c.file;
        EXPECT_FALSE(result.root) << c.file;
        EXPECT_FALSE(result.message.empty()) << c.file;
        if (c.line) {
            EXPECT_EQ(result.line, c.line) << c.file << ": " << result.message;
        }
        EXPECT_EQ(result.keptAs, path + ".bad") << c.file;
        EXPECT_EQ(ReadBytes(path + ".bad"), original) << c.file;
        EXPECT_EQ(ReadBytes(path), original) << c.file;
    }
}

// A missing file gets its own status and leaves no .bad copy, unlike the damaged files above.
TEST_F(XmlDocumentTest, MissingFileIsNotFoundAndKeepsNothing) {
    XmlLoadResult result = LoadRoot(dir.File("missing.xml"));
    EXPECT_EQ(result.status, XmlLoadStatus::NotFound);
    EXPECT_TRUE(result.keptAs.empty());
    EXPECT_FALSE(orvtest::FileExists(dir.File("missing.xml.bad")));
}

// Nesting ten levels past kXmlMaxDepth must be reported as a parse error instead of being loaded.
TEST_F(XmlDocumentTest, DeeplyNestedFileIsRejected) {
    std::string bytes = "<Root>";
    for (int i = 0; i < kXmlMaxDepth + 10; ++i)
        bytes += "<a>";
    for (int i = 0; i < kXmlMaxDepth + 10; ++i)
        bytes += "</a>";
    bytes += "</Root>";
    EXPECT_EQ(LoadRootFromBytes(bytes).status, XmlLoadStatus::ParseError);
}

// Deleting a Klasse detaches it together with its Schueler. Their handles still read the values
// they had, but setters, getters that would create an element, Add and Delete do nothing, and
// Parent is empty.
TEST_F(XmlDocumentTest, HandlesToADeletedClassStaySafeAndFrozen) {
    IXMLRootType root = Load("saved-school.xml");
    IXMLKlassenType klassen = root.Data().Schulen().GetItem(0).Klassen();
    IXMLKlasseType klasse = klassen.GetItem(0);
    IXMLMemberType member = klasse.Schueler().GetItem(0);
    ASSERT_TRUE(klassen.Delete(0));
    EXPECT_EQ(klassen.Count(), 0);
    EXPECT_TRUE(root.OwnerDocument().Modified());

    EXPECT_FALSE(klasse.IsAttached());
    EXPECT_FALSE(member.IsAttached());
    EXPECT_EQ(klasse.GetName(), "5a");
    EXPECT_EQ(member.GetName(), "Müller");
    klasse.SetName("6a");
    EXPECT_EQ(klasse.GetName(), "5a");
    EXPECT_EQ(klasse.GetInfo(), "");  // not created on a deleted class
    EXPECT_FALSE(klasse.Schueler().Add());
    EXPECT_FALSE(klasse.Schueler().Delete(0));
    EXPECT_EQ(klasse.Schueler().Count(), 2);
    EXPECT_FALSE(klasse.Parent());

    // Modified is reset so that the next check shows that writing to the detached member does not
    // set it. The saved file must also contain neither the Klasse nor the write.
    root.OwnerDocument().SetModified(false);
    member.SetInfo("x");
    EXPECT_FALSE(root.OwnerDocument().Modified());
    std::string saved = Saved(root);
    EXPECT_EQ(saved.find("<Klasse "), std::string::npos);
    EXPECT_NE(saved.find("<Klassen/>"), std::string::npos);
    EXPECT_EQ(saved.find("graveyard"), std::string::npos);
}

// The member handle outlives the root handle and the scope that loaded the document. The document
// stays readable, writable and savable through the member alone.
TEST_F(XmlDocumentTest, ANodeKeepsItsDocumentAlive) {
    IXMLMemberType member;
    {
        IXMLRootType root = Load("saved-school.xml");
        member = root.Data().Schulen().GetItem(0).Klassen().GetItem(0).Schueler().GetItem(1);
    }
    EXPECT_EQ(member.GetVorname(), "Łukasz");
    member.SetInfo("noch da");
    EXPECT_TRUE(member.OwnerDocument().Modified());
    EXPECT_NE(Saved(member).find("<Info>noch da</Info>"), std::string::npos);
}

// Insert takes an index from 0 to Count, so index 4 on three items fails, and GetItem(-1) and
// Delete past the end fail too. Clear removes only the Schueler items and keeps the Klasse's Info.
TEST_F(XmlDocumentTest, ListsInsertDeleteAndClearByIndex) {
    IXMLRootType root = NewRoot();
    IXMLKlasseType klasse = root.Data().Schulen().Add().Klassen().Add();
    klasse.SetInfo("info");
    IXMLMemberTypeList members = klasse.Schueler();
    members.Add().SetLogin("b");
    members.Insert(0).SetLogin("a");
    members.Insert(2).SetLogin("c");
    EXPECT_FALSE(members.Insert(4));
    EXPECT_FALSE(members.GetItem(-1));
    ASSERT_EQ(members.Count(), 3);
    EXPECT_EQ(members.GetItem(0).GetLogin(), "a");
    EXPECT_EQ(members.GetItem(2).GetLogin(), "c");
    EXPECT_TRUE(members.Delete(1));
    EXPECT_FALSE(members.Delete(2));
    EXPECT_EQ(members.GetItem(1).GetLogin(), "c");
    members.Clear();
    EXPECT_EQ(members.Count(), 0);
    EXPECT_EQ(klasse.GetInfo(), "info");  // other children stay
}

// Empty names, spaces, a leading digit, a slash and a letter beyond ISO-8859-1 are refused, so the
// saved file still loads. Größe is accepted because all its letters are in ISO-8859-1.
TEST_F(XmlDocumentTest, InvalidNamesAreRefusedSoTheFileStillLoads) {
    IXMLRootType root = NewRoot();
    for (const char* name : {"", "a b", "1x", "x/y", "Ł"})
        EXPECT_FALSE(root.AppendChild(name)) << name;
    EXPECT_FALSE(root.SetAttribute("a b", "1"));
    EXPECT_TRUE(root.AppendChild("Größe"));
    EXPECT_EQ(LoadRootFromBytes(Saved(root)).status, XmlLoadStatus::Ok);
}

TEST_F(XmlDocumentTest, NamesThatISO88591CannotCarryAreRefused) {
    // Windows-1252 writes these as 0x80-0x9F, which the declared ISO-8859-1
    // reads as control characters: xmllint and Python refuse such a file.
    IXMLRootType root = NewRoot();
    // Each such name is refused by the validator, by AppendChild, by SetAttribute and by the
    // path-creating XmlNodeByPath.
    for (const char* name : {"Preis€", "Œuvre", "Ÿ", "a‰b", "x‘y"}) {
        EXPECT_FALSE(IsValidXmlName(name)) << name;
        EXPECT_FALSE(root.AppendChild(name)) << name;
        EXPECT_FALSE(root.SetAttribute(name, "1")) << name;
        EXPECT_FALSE(XmlNodeByPath(root, std::string("Config/") + name)) << name;
    }
    for (const char* name : {"Größe", "Maß", "Çà", "ÿ"}) EXPECT_TRUE(IsValidXmlName(name)) << name;
    const std::string saved = Saved(root);
    // No byte of the saved output may lie in 0x80-0x9F.
    for (char c : saved) EXPECT_FALSE(static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0);

    // A file that another program wrote with such a name still loads, but is
    // never written back with it.
    XmlLoadResult loaded = LoadRootFromBytes(std::string(kDecl) + "<Root><Preis\x80>1</Preis\x80></Root>");
    // The loaded element name contains such a byte, so SaveToBytes gives no value at all instead
    // of writing the name.
    ASSERT_EQ(loaded.status, XmlLoadStatus::Ok);
    EXPECT_FALSE(loaded.root.OwnerDocument().SaveToBytes());
}

// An element holding both text and elements has no Text value. It is written on one line exactly
// as it was read, with no indentation inside, and saving the reloaded bytes gives the same bytes
// again.
TEST_F(XmlDocumentTest, MixedContentIsWrittenInlineUnchanged) {
    XmlLoadResult result = LoadRootFromBytes("<Root><Info>vor <b>fett</b> nach</Info></Root>");
    ASSERT_EQ(result.status, XmlLoadStatus::Ok);
    EXPECT_FALSE(result.root.FindChild("Info").Text());
    std::string bytes = Saved(result.root);
    EXPECT_EQ(bytes, std::string(kDecl) + "<Root>\r\n  <Info>vor <b>fett</b> nach</Info>\r\n</Root>\r\n");
    EXPECT_EQ(Saved(LoadRootFromBytes(bytes).root), bytes);
}

}  // namespace
