/*
 * Tests the loading and saving of the two XML configuration documents, the local settings and the
 * system configuration. Each test lays out files in the fixture's folders and calls LoadConfigs,
 * LoadConfig, LoadSystemConfig or a save function. It then compares file bytes, the document nodes
 * and the message boxes the fixture recorded. Read and Write handle raw bytes, so CRLF line
 * endings and the declared encoding are compared exactly. Tests that load more than once call
 * ReleaseConfigs first, so the next load reads the disk again.
 */
#include "schooldata/ConfigFiles.h"

#include "schooldata/AppPaths.h"
#include "schooldata/XmlTools.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The exact bytes a newly created configuration file gets: the ISO-8859-1 declaration, CRLF line
// endings and an empty Config element under Root. The first-start and repair tests compare against
// it byte for byte.
constexpr std::string_view kTemplate =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config>\r\n  </Config>\r\n</Root>\r\n";

class ConfigFilesTest : public orvtest::SchoolFixture {
protected:
    // Binary mode keeps CRLF pairs and non-ASCII bytes unchanged for the comparison. A file that
    // cannot be opened gives an empty string, because the iterator range is then empty.
    std::string Read(const std::string& path) const {
        std::string bytes;
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return bytes;
    }
    // Parent folders are created first, so a test can place a file where no folder exists yet.
    void Write(const std::string& path, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }
};

// With no files present, one load creates both files from the template, makes both nodes available
// and shows no box.
TEST_F(ConfigFilesTest, FirstStartWritesBothTemplatesByteForByte) {
    ASSERT_TRUE(LoadConfigs());
    EXPECT_EQ(Read(SettingsPath()), kTemplate);
    EXPECT_EQ(Read(SystemConfigPath()), kTemplate);
    EXPECT_TRUE(GetConfigNode());
    EXPECT_TRUE(GetSystemConfigNode());
    EXPECT_TRUE(boxes().Shown().empty());
}

TEST_F(ConfigFilesTest, DamagedSettingsAreReplacedSilentlyAndKeptAsBad) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The three cases are a parse error, a document element named root instead of Root, and zero
    // bytes. Each is replaced by the template, its bytes are kept beside it under a .bad suffix,
    // and no box is shown.
    const Case cases[] = {
        {"invalid XML", "<Root><Config>"},
        {"wrong document element", "<root/>"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        // Without releasing, LoadConfigs could keep the document from the previous case instead of
        // reading the damaged file.
        ReleaseConfigs();
        Write(SettingsPath(), c.bytes);
        // Removes the previous case's .bad file, so the check below sees only this case's bytes.
        std::filesystem::remove(SettingsPath() + ".bad");
        ASSERT_TRUE(LoadConfigs()) << c.name;
        EXPECT_EQ(Read(SettingsPath()), kTemplate) << c.name;
        ASSERT_TRUE(Exists(SettingsPath() + ".bad")) << c.name;
        EXPECT_EQ(Read(SettingsPath() + ".bad"), c.bytes) << c.name;
        EXPECT_TRUE(boxes().Shown().empty()) << c.name;
    }
}

// Unlike the settings, an empty system configuration is left empty on disk. A .bad copy is still
// made, the load fails, both nodes are dropped, and two boxes appear: the parse error and the
// closing message.
TEST_F(ConfigFilesTest, EmptySystemConfigurationIsNeverReplacedAndDropsBothDocuments) {
    // A valid settings file, so the failure comes only from the system configuration.
    WriteSettings("    <Port>1</Port>\r\n");
    Write(SystemConfigPath(), "");
    EXPECT_FALSE(LoadConfigs());
    EXPECT_FALSE(GetConfigNode());
    EXPECT_FALSE(GetSystemConfigNode());
    EXPECT_EQ(Read(SystemConfigPath()), "");
    EXPECT_TRUE(Exists(SystemConfigPath() + ".bad"));
    auto shown = boxes().Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "");  // the framework's box with the parse error
    EXPECT_NE(shown[0].text.find("XML-Fehler"), std::string::npos);
    EXPECT_EQ(shown[1].caption, "Fehler");
    EXPECT_EQ(shown[1].flags, 0x53010u);
    EXPECT_EQ(shown[1].text, "Die Systemkonfiguration\r\n'" + SystemConfigPath() +
                                 "'\r\nkonnte nicht geladen werden.\r\nEventuell haben Sie keine Berechtigung oder "
                                 "die Datei ist fehlerhaft.\r\nBerichtigen Sie den Zustand.\r\nAnschließend können "
                                 "Sie das Programm neu starten.\r\nDas Programm wird beendet.");
}

// LoadConfigs fails, and exactly one box names the full settings path taken from
// ApplicationConfigXML.
TEST_F(ConfigFilesTest, UnwritableDataFolderShowsTheCreationError) {
    // Running as root, permissions cannot make the folder unwritable: a
    // file where the folder should be does.
    ApplicationConfigXML = root().Path("blocker/OrvVandelL.xml");
    root().WriteFile("blocker", "x");
    EXPECT_FALSE(LoadConfigs());
    auto shown = boxes().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Fehler");
    EXPECT_EQ(shown[0].flags, 0x53010u);
    EXPECT_EQ(shown[0].text, "Die Konfiguration\r\n'" + ApplicationConfigXML +
                                 "'\r\nkonnte nicht erstellt werden.\r\nEventuell haben Sie keine Berechtigung zum "
                                 "schreiben in das Verzeichnis.\r\nDas Programm wird beendet.");
}

// ORV_COMMON_APPDATA points at a regular file, so the ORV/Vandel folder under it cannot be made.
// The settings are written beforehand, so the single box concerns the system configuration path
// built from that variable.
TEST_F(ConfigFilesTest, UncreatableSystemConfigurationShowsItsCreationError) {
    root().WriteFile("blocked-common", "x");
    env().Set("ORV_COMMON_APPDATA", root().Path("blocked-common"));
    WriteSettings("");
    EXPECT_FALSE(LoadConfigs());
    auto shown = boxes().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Die Systemkonfiguration\r\n'" + root().Path("blocked-common/ORV/Vandel/OrvVandel.xml") +
                                 "'\r\nkonnte nicht erstellt werden.\r\nEventuell haben Sie keine Berechtigung zum "
                                 "schreiben in das Verzeichnis.\r\nDas Programm wird beendet.");
}

// The file is overwritten with non-XML after the first load. LoadConfig(true, false) still returns
// true, leaves the file untouched and keeps the value 1, so with that first argument a loaded
// document is neither reread nor repaired.
TEST_F(ConfigFilesTest, LoadConfigWhenLoadedDoesNotTouchTheFile) {
    WriteSettings("    <A>1</A>\r\n");
    ASSERT_TRUE(LoadConfig(false, false));
    Write(SettingsPath(), "changed by someone else");
    EXPECT_TRUE(LoadConfig(true, false));
    EXPECT_EQ(Read(SettingsPath()), "changed by someone else");
    EXPECT_EQ(XmlReadInt(GetConfigNode(), "A", 0), 1);
}

// Each call rereads the file and replaces the document. A node taken before the reload still reads
// 1 from the old document.
TEST_F(ConfigFilesTest, LoadSystemConfigAlwaysReloads) {
    WriteSystemConfig("    <Room>1</Room>\r\n");
    ASSERT_TRUE(LoadSystemConfig());
    IXMLNode old = GetSystemConfigNode();
    WriteSystemConfig("    <Room>2</Room>\r\n");
    ASSERT_TRUE(LoadSystemConfig());
    EXPECT_EQ(XmlReadInt(GetSystemConfigNode(), "Room", 0), 2);
    EXPECT_EQ(XmlReadInt(old, "Room", 0), 1);  // an old handle stays usable
}

// Characters that ISO-8859-1 holds are written as single bytes, and the others as numeric
// character references. After a release and reload, both documents return the original strings.
TEST_F(ConfigFilesTest, SettingsSurviveASaveWithCharactersOutsideWindows1252) {
    ASSERT_TRUE(LoadConfigs());
    XmlWriteString(GetConfigNode(), "Lehrer", "Jürgen Müller € Łukasz");
    XmlWriteString(GetSystemConfigNode(), "Raum", "Süd");
    ASSERT_TRUE(SaveConfig());
    ASSERT_TRUE(SaveSystemConfig());
    const std::string bytes = Read(SettingsPath());
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n", 0), 0u);
    EXPECT_NE(bytes.find("J\xFCrgen M\xFCller &#8364; &#321;ukasz"), std::string::npos) << bytes;
    ReleaseConfigs();
    ASSERT_TRUE(LoadConfigs());
    EXPECT_EQ(XmlReadString(GetConfigNode(), "Lehrer", ""), "Jürgen Müller € Łukasz");
    EXPECT_EQ(XmlReadString(GetSystemConfigNode(), "Raum", ""), "Süd");
}

// Nothing has been loaded in this test, so both saves return false and no settings file appears.
TEST_F(ConfigFilesTest, SavingWithoutADocumentFails) {
    EXPECT_FALSE(SaveConfig());
    EXPECT_FALSE(SaveSystemConfig());
    EXPECT_FALSE(GetConfigNode());
    EXPECT_FALSE(Exists(SettingsPath()));
}

TEST_F(ConfigFilesTest, FailedSaveLeavesTheOldFileWhole) {
    WriteSettings("    <A>old</A>\r\n");
    const std::string before = Read(SettingsPath());
    ASSERT_TRUE(LoadConfig(false, false));
    XmlWriteString(GetConfigNode(), "A", "new");
    // A folder in the temporary file's way cannot be replaced by a rename.
    ApplicationConfigXML = root().Path("data");
    // The save must report false. The check below compares against the bytes read before loading,
    // so the target was never written in place.
    EXPECT_FALSE(SaveConfig());
    ApplicationConfigXML = SettingsPath();
    EXPECT_EQ(Read(SettingsPath()), before);
}

}  // namespace
