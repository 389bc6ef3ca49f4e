/*
 * Tests how the program finds its data folder and related paths from its arguments, the
 * environment and mounted media. Each AppPathsTest sets the removable-media roots to two folders
 * under a temporary root, creates them and sets a program path, and TearDown clears the arguments
 * again. GetDataDir takes a /path= switch first, then an ORV/Vandel folder on a medium below a
 * root, then one in the home. setupApplicationDirectorys fills the global paths and creates the
 * Schulen folder. The name helpers are tested on their own.
 */
#include "schooldata/AppPaths.h"

#include "platform/FileSystem.h"
#include "platform/ProgramPath.h"
#include "tests/support/EnvironmentFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace {

class AppPathsTest : public orvtest::EnvironmentFixture {
protected:
    void SetUp() override {
        EnvironmentFixture::SetUp();
        // The two roots are passed in one variable, separated by a colon.
        env().Set(kRemovableRootsVariable, root().Path("media") + ":" + root().Path("run/media"));
        root().MakeFolder("media");
        root().MakeFolder("run/media");
        SetProgramArguments("/opt/orv/OrvVandelL", {});
    }
    void TearDown() override {
        SetProgramArguments("", {});
        EnvironmentFixture::TearDown();
    }
};

TEST_F(AppPathsTest, DataFolderSearchTakesTheFirstHit) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;  // "@" stands for the temporary root
        std::vector<std::string> folders;    // made below the temporary root
        std::string expected;                // "@" as above
    };
    const Case cases[] = {
        {"switch keeps its case, quotes and trailing slash go", {"/PATH=\"@/Daten/Schule/\""}, {}, "@/Daten/Schule"},
        {"switch wins over a stick", {"/x", "/path=@/D"}, {"media/STICK/ORV/Vandel"}, "@/D"},
        {"stick mounted directly below a root", {}, {"media/STICK/ORV/Vandel"}, "@/media/STICK/ORV/Vandel"},
        {"stick below a user folder",
         {},
         {"media/anna/EMPTY", "run/media/anna/USB/ORV/Vandel"},
         "@/run/media/anna/USB/ORV/Vandel"},
        {"first mount in path order", {}, {"media/b/ORV/Vandel", "media/a/ORV/Vandel"}, "@/media/a/ORV/Vandel"},
        {"nothing on the media: home", {}, {"media/anna/STICK/ORV"}, "@/home/ORV/Vandel"},
    };
    for (const Case& c : cases) {
        // Media folders from the previous case are removed, so they cannot be found again.
        std::filesystem::remove_all(root().Path("media"));
        std::filesystem::remove_all(root().Path("run"));
        // Replaces every @ with the temporary root, so @/D becomes the root followed by /D.
        auto expand = [&](std::string text) {
            for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@'))
                text.replace(at, 1, root().path());
            return text;
        };
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments)
            arguments.push_back(expand(argument));
        SetProgramArguments("/opt/orv/OrvVandelL", arguments);
        for (const std::string& folder : c.folders)
            root().MakeFolder(folder);
        // In the last case the medium holds ORV without Vandel, so the search falls back to
        // ORV/Vandel in the home.
        EXPECT_EQ(GetDataDir(), expand(c.expected)) << c.name;
    }
}

TEST_F(AppPathsTest, RootsThemselvesAreNeverTheMedium) {
    // An ORV/Vandel folder directly in a root is not taken; a medium has to be a folder below a
    // root.
    root().MakeFolder("media/ORV/Vandel");
    EXPECT_EQ(FindRemovableDataDir(), "");
}

TEST_F(AppPathsTest, RelativeSwitchBecomesAbsolute) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(root().path().c_str()), 0);
    // The switch value is relative, so the result depends on the current folder. The old folder is
    // restored right after the call.
    SetProgramArguments("OrvVandelK", {"/Path=daten/"});
    const std::string folder = GetPathSwitch();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(folder, root().Path("daten"));
}

// With the program folder set and a /path switch, the data folder, its Schulen folder and the
// config file named after the running program all follow from the switch, and the Schulen folder
// is created.
TEST_F(AppPathsTest, SetupDerivesThePathsAndMakesTheSchoolsFolder) {
    env().Set(plat::kProgramDirVariable, "/opt/orv");
    SetProgramArguments("/opt/orv/OrvKv", {"/path=" + root().Path("Daten")});
    ASSERT_TRUE(setupApplicationDirectorys());
    EXPECT_EQ(glbDataDir, root().Path("Daten"));
    EXPECT_EQ(glbSchulenDir, root().Path("Daten/Schulen"));
    EXPECT_EQ(ApplicationConfigXML, root().Path("Daten/OrvKv.xml"));
    // The config program is OrvVandelK in the program folder, even though the program running is
    // OrvKv.
    EXPECT_EQ(glbConfigProgram, "/opt/orv/OrvVandelK");
    EXPECT_EQ(plat::KindOf(glbSchulenDir), plat::FileKind::Directory);
}

TEST_F(AppPathsTest, HomeDataFolderIsCreatedWithItsSchoolsFolder) {
    ASSERT_TRUE(setupApplicationDirectorys());
    EXPECT_EQ(glbDataDir, Home() + "/ORV/Vandel");
    // With no switch and no medium, the data folder is in the home, and the config file is named
    // after the OrvVandelL set in SetUp.
    EXPECT_EQ(ApplicationConfigXML, Home() + "/ORV/Vandel/OrvVandelL.xml");
    EXPECT_EQ(plat::KindOf(Home() + "/ORV/Vandel/Schulen"), plat::FileKind::Directory);
}

TEST_F(AppPathsTest, SystemConfigurationLivesInTheCommonApplicationData) {
    SetSystemConfigPath();
    EXPECT_EQ(SystemConfigXML, CommonAppData() + "/ORV/Vandel/OrvVandel.xml");
    EXPECT_EQ(plat::KindOf(CommonAppData() + "/ORV/Vandel"), plat::FileKind::Directory);
}

TEST(AppPathsNamesTest, ProgramBaseNameCutsAtTheFirstOccurrenceOfTheExtension) {
    struct Case {
        const char* file;
        const char* base;
    };
    // The extension is what follows the last dot, and the name is cut where that extension first
    // appears. For a.b.c the extension is .c, giving a.b; for Test.exe.exe it is .exe, first found
    // after Test. A name whose only dot leads keeps it.
    const Case cases[] = {
        {"OrvVandelL", "OrvVandelL"}, {"OrvVandelL.exe", "OrvVandelL"}, {"Test.exe.exe", "Test"},
        {"OrvKv", "OrvKv"},           {".hidden", ".hidden"},           {"a.b.c", "a.b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramBaseName(c.file), c.base) << c.file;
}

TEST(AppPathsNamesTest, SwitchNameMatchesWithoutCaseAndValueKeepsIt) {
    SetProgramArguments("OrvVandelK", {"/other", "/PaTh=\"/Mnt/Daten\"", "/path=/second"});
    // GetSwitchValue returns the value of the first matching switch with its quotes, and
    // GetPathSwitch strips them. Neither /pat nor path=/x matches, because one is too short and
    // the other lacks the slash.
    EXPECT_EQ(GetSwitchValue("/path="), "\"/Mnt/Daten\"");
    EXPECT_EQ(GetPathSwitch(), "/Mnt/Daten");
    SetProgramArguments("OrvVandelK", {"/pat", "path=/x"});
    EXPECT_EQ(GetPathSwitch(), "");
    // Clears the arguments so they do not reach later tests, since this test has no fixture to
    // clear them.
    SetProgramArguments("", {});
}

TEST_F(AppPathsTest, ExpandEnvVarsLeavesUnknownReferences) {
    env().Set("ORVTEST_A", "/a");
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"no percent", "no percent"},
        {"%ORVTEST_A%/x", "/a/x"},
        {"%orvtest_a%", "/a"},
        {"%ORVTEST_UNKNOWN%/x", "%ORVTEST_UNKNOWN%/x"},
        {"50%", "50%"},
        {"%%", "%%"},
    };
    // Names match without regard to case. An unknown name, a lone percent sign and an empty name
    // between two percent signs all stay as written.
    for (const Case& c : cases)
        EXPECT_EQ(ExpandEnvVars(c.text), c.expected) << c.text;
}

}  // namespace
