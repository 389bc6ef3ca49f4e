/*
 * Checks the editor's start-up hooks in a fixture's temporary root. Loading the editor settings
 * creates them when missing, keeps settings that are already loaded, moves a damaged file aside as
 * .bad, and reports a folder that cannot be created. InitConfig derives the data, school and
 * settings paths from the /PATH switch, and ExitConfig frees the school data. Several tests also
 * check that no system configuration file appears and that no message box is shown.
 */
#include "configeditor/startup/EditorHooks.h"

#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "tests/configeditor/EditorFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class EditorHooksTest : public orvtest::EditorFixture {};

// A first load writes the settings file and sets the application root but not the system root.
TEST_F(EditorHooksTest, MissingSettingsAreMadeQuietlyAndNoSystemConfigurationIsTouched) {
    ASSERT_TRUE(LoadEditorConfigs());
    EXPECT_TRUE(ApplicationConfigRoot());
    EXPECT_FALSE(SystemConfigRoot());
    EXPECT_TRUE(fs::exists(EditorSettingsPath()));
    EXPECT_FALSE(fs::exists(SystemConfigPath()));
    EXPECT_TRUE(boxes().Shown().empty());
}

TEST_F(EditorHooksTest, LoadedSettingsAreKeptWithoutReadingTheFile) {
    ASSERT_TRUE(LoadEditorConfigs());
    // The file is removed after the first load, so a second load can succeed only from the
    // settings already in memory. It must not write the file again.
    fs::remove(EditorSettingsPath());
    EXPECT_TRUE(LoadEditorConfigs());
    EXPECT_FALSE(fs::exists(EditorSettingsPath()));
}

TEST_F(EditorHooksTest, DamagedSettingsAreReplacedAndKeptAsBad) {
    // The XML is left unclosed so it cannot be parsed. Loading replaces it, and the original bytes
    // must survive byte for byte in the .bad copy.
    root().WriteFile("data/OrvVandelK.xml", "<Root><Config>");
    ASSERT_TRUE(LoadEditorConfigs());
    EXPECT_TRUE(ApplicationConfigRoot());
    EXPECT_EQ(root().ReadFile("data/OrvVandelK.xml.bad"), "<Root><Config>");
    EXPECT_TRUE(boxes().Shown().empty());
    EXPECT_FALSE(fs::exists(SystemConfigPath()));
}

TEST_F(EditorHooksTest, UnwritableSettingsAreReportedAndFail) {
    // A file where the settings' folder should be: nothing can be made there,
    // also for root.
    root().WriteFile("blocked", "x");
    // The folder for the settings would lie inside a regular file, so creating it fails whatever
    // the test's rights.
    ApplicationConfigXML = root().Path("blocked/OrvVandelK.xml");
    EXPECT_FALSE(LoadEditorConfigs());
    EXPECT_FALSE(ApplicationConfigRoot());
    ASSERT_EQ(boxes().Shown().size(), 1u);
    // Exactly one box is shown, and its text must contain the phrase the editor uses when the file
    // could not be created.
    EXPECT_NE(boxes().Shown()[0].text.find("konnte nicht erstellt werden"), std::string::npos);
}

TEST_F(EditorHooksTest, InitConfigSetsUpTheDataFolderFromThePathSwitchKeepingItsCase) {
    const std::string data = root().Path("Daten Ä");
    // The switch value is quoted and ends in a slash. The expectations below show that the quotes
    // and the trailing slash are dropped, while the case, the blank and the umlaut are kept.
    SetProgramArguments("/opt/orv/OrvVandelK", {"/PATH=\"" + data + "/\""});
    InitConfig();
    EXPECT_EQ(glbDataDir, data);
    EXPECT_EQ(glbSchulenDir, data + "/Schulen");
    EXPECT_EQ(ApplicationConfigXML, data + "/OrvVandelK.xml");
    EXPECT_TRUE(fs::is_directory(data + "/Schulen"));
    EXPECT_TRUE(fs::exists(data + "/OrvVandelK.xml"));
    EXPECT_FALSE(fs::exists(SystemConfigPath()));
}

TEST_F(EditorHooksTest, ExitConfigFreesTheSchoolData) {
    glbKemXml = new TKemXml;
    ExitConfig();
    EXPECT_EQ(glbKemXml, nullptr);
    // A second call, with the pointer already null, must be harmless.
    ExitConfig();
}

}  // namespace
