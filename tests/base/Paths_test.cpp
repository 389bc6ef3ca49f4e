#include "base/Paths.h"

#include "platform/ProgramPath.h"
#include "tests/support/EnvironmentFixture.h"

#include <gtest/gtest.h>

namespace {

using orvtest::EnvironmentFixture;

class PathsTest : public EnvironmentFixture {};

TEST_F(PathsTest, ExpandPathFollowsItsReplacementRules) {
    env().Set("ORVWIN", "/win");
    // ORVOUTER's value refers to ORVINNER, so an expanded value is itself expanded.
    env().Set("ORVOUTER", "%ORVINNER%/a");
    env().Set("ORVINNER", "v");
    env().Unset("ORV_UNDEFINED");
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"%ORVWIN%/explorer", "/win/explorer"},
        {"%orvwin%/explorer", "/win/explorer"},     // names ignore case, as configured paths expect
        {"%ORV_UNDEFINED%x", "x"},                  // an undefined name is removed
        {"a%%b", "a%%b"},                           // adjacent signs stay and cost nothing
        {"%%", "%%"},
        {"%", "%"},
        {"100%", "100%"},
        {"a%ORVWIN", "a%ORVWIN"},                   // unterminated reference
        {"%ORVWIN%%ORVWIN%", "/win/win"},
        {"%ORVOUTER%", "v/a"},                      // a value's own references expand too
        {"x%%%ORVWIN%", "x%%/win"},
        {"", ""},
        {"plain/path", "plain/path"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandPath(c.text), c.expected) << c.text;
}

TEST_F(PathsTest, ExpandPathStopsASelfReferenceAfter99Replacements) {
    env().Set("ORVSELF", "%ORVSELF%x");
    // Each replacement brings %ORVSELF% back, so after the 99th the reference stays, with 99 x's
    // after it.
    EXPECT_EQ(ExpandPath("%ORVSELF%"), "%ORVSELF%" + std::string(99, 'x'));
    // The 99 replacements are counted over the whole text, so the second reference is left as
    // written.
    EXPECT_EQ(ExpandPath("%ORVSELF%-%ORVSELF%"), "%ORVSELF%" + std::string(99, 'x') + "-%ORVSELF%");
}

TEST_F(PathsTest, ProgramFiles32PrefersTheX86Folder) {
    // An empty ProgramFiles(x86) counts as absent, and with neither variable set the reference
    // vanishes, leaving /app.
    struct Case { const char* x86; const char* plain; const char* expected; };
    const Case cases[] = {
        {"/pf86", "/pf", "/pf86/app"},
        {"", "/pf", "/pf/app"},
        {nullptr, "/pf", "/pf/app"},
        {nullptr, nullptr, "/app"},
    };
    for (const Case& c : cases) {
        // Both variables are set or unset every round, because the environment carries over from
        // the previous case.
        if (c.x86 != nullptr) env().Set("ProgramFiles(x86)", c.x86); else env().Unset("ProgramFiles(x86)");
        if (c.plain != nullptr) env().Set("ProgramFiles", c.plain); else env().Unset("ProgramFiles");
        EXPECT_EQ(ExpandPath("%PROGRAMFILES32%/app"), c.expected);
        EXPECT_EQ(ExpandPath("%programfiles32%/app"), c.expected);
    }
}

TEST_F(PathsTest, WindowsHomeNamesStandForTheLinuxHome) {
    for (const char* name : {"USERPROFILE", "HOMEDRIVE", "HOMEPATH"}) env().Unset(name);
    // With the variables unset, HOMEDRIVE and HOMEPATH together expand to the home folder.
    EXPECT_EQ(ExpandPath("%HOMEDRIVE%%HOMEPATH%/ORV/Vandel"), Home() + "/ORV/Vandel");
    EXPECT_EQ(ExpandPath("%USERPROFILE%"), Home());
    env().Set("USERPROFILE", "/elsewhere");  // a set variable wins over the stand-in
    EXPECT_EQ(ExpandPath("%USERPROFILE%"), "/elsewhere");
}

TEST_F(PathsTest, GetPathVariableGivesTheDefaultForEmptyOrUnknownNames) {
    env().Unset("ORV_UNDEFINED");
    EXPECT_EQ(GetPathVariable("", "def"), "def");
    EXPECT_EQ(GetPathVariable("ORV_UNDEFINED", "def"), "def");
    env().Set("ORV_EMPTY", "");
    // A variable set to empty gives empty; only an absent variable or an empty name gives the
    // default.
    EXPECT_EQ(GetPathVariable("ORV_EMPTY", "def"), "");
}

TEST(PathText, HelpersAcceptBothSeparatorsAndEmitSlashes) {
    struct Case { const char* path; const char* trimmed; const char* withSlash; const char* directory; const char* name; };
    const Case cases[] = {
        {"a/b//", "a/b", "a/b/", "a/b/", ""},
        {"a\\b\\/", "a/b", "a/b/", "a\\b\\", ""},
        {"C:\\a\\b.txt", "C:/a/b.txt", "C:/a/b.txt/", "C:/a", "b.txt"},
        {"/a/b", "/a/b", "/a/b/", "/a", "b"},
        {"b.txt", "b.txt", "b.txt/", "", "b.txt"},
        {"/b", "/b", "/b/", "", "b"},
        {"/", "/", "/", "", ""},
        {"//", "/", "/", "/", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        // Backslashes become slashes and trailing separators go, but a lone root stays "/".
        EXPECT_EQ(TrimTrailingSlashes(c.path), c.trimmed) << c.path;
        // The result ends in exactly one slash, so a\b\/ becomes a/b/.
        EXPECT_EQ(AddBackslash(c.path), c.withSlash) << c.path;
        // The name is what follows the last separator of either kind, and it is empty when the
        // path ends in one.
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    }
    EXPECT_EQ(ExtractDirectory("C:\\a\\b.txt"), "C:/a");
    EXPECT_EQ(ExtractDirectory("/a/b"), "/a");
    EXPECT_EQ(ExtractDirectory("b.txt"), "");
    // A single level under the root gives an empty directory, not "/".
    EXPECT_EQ(ExtractDirectory("/b"), "");
    EXPECT_EQ(ExtractDirectory("a/b/"), "a/b");
}

TEST_F(PathsTest, ExtractDirectoryDoesNotExpandReferences) {
    env().Set("ORVWIN", "/win");
    EXPECT_EQ(ExtractDirectory("%ORVWIN%/x"), "%ORVWIN%");
}

TEST_F(PathsTest, NormalizePathExpandsAndUsesBackslashes) {
    env().Set("ORVKEY", "ORV");
    // Slashes become backslashes, and %ORVKEY% expands to ORV.
    EXPECT_EQ(NormalizePath("SOFTWARE/ORV/VANDEL"), "SOFTWARE\\ORV\\VANDEL");
    EXPECT_EQ(NormalizePath("SOFTWARE/%ORVKEY%/MUB"), "SOFTWARE\\ORV\\MUB");
}

TEST(PathText, ReplaceExtensionAppendsWhenTheNameHasNone) {
    struct Case { const char* path; const char* expected; };
    // Only a dot in the file name counts: /p.d/x gets .ini appended, a leading dot as in .hidden
    // is no extension, and /p/a.b.c loses only .c.
    const Case cases[] = {
        {"/p/x.exe", "/p/x.ini"},
        {"/opt/orv/OrvVandelL", "/opt/orv/OrvVandelL.ini"},
        {"/p.d/x", "/p.d/x.ini"},
        {"/p/.hidden", "/p/.hidden.ini"},
        {"/p/a.b.c", "/p/a.b.ini"},
        {"C:\\P\\x.exe", "C:/P/x.ini"},
        {"x", "x.ini"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceExtension(c.path, "ini"), c.expected) << c.path;
}

TEST_F(PathsTest, ModulePathsDeriveFromTheProgramPath) {
    struct Case { const char* program; const char* ini; const char* log; const char* directory; };
    const Case cases[] = {
        {"/p/x.exe", "/p/x.ini", "/p/x.log", "/p/"},
        {"/opt/orv/OrvVandelL", "/opt/orv/OrvVandelL.ini", "/opt/orv/OrvVandelL.log", "/opt/orv/"},
        {"/p.d/x", "/p.d/x.ini", "/p.d/x.log", "/p.d/"},
        {"/x", "/x.ini", "/x.log", "/"},
    };
    for (const Case& c : cases) {
        // The hook replaces the detected program path, and the INI, log and directory follow from
        // it; /x gives the directory "/".
        plat::SetExecutablePathForTesting(c.program);
        EXPECT_EQ(ModuleFileName(), c.program);
        EXPECT_EQ(ModuleIniPath(), c.ini);
        EXPECT_EQ(ModuleLogPath(), c.log);
        EXPECT_EQ(ModuleDirectory(), c.directory);
    }
}

TEST_F(PathsTest, ProgramPathAndFolderOverridesFromTheEnvironment) {
    // The program path variable moves the INI path and the directory together.
    env().Set(plat::kProgramPathVariable, "/opt/orv/OrvVandelK");
    EXPECT_EQ(ModuleIniPath(), "/opt/orv/OrvVandelK.ini");
    EXPECT_EQ(ModuleDirectory(), "/opt/orv/");
    env().Set(plat::kProgramDirVariable, "/srv/programs");
    EXPECT_EQ(ModuleDirectory(), "/srv/programs/");
    EXPECT_EQ(ModuleIniPath(), "/opt/orv/OrvVandelK.ini");  // the INI file stays beside the program
}

TEST_F(PathsTest, RealProgramPathIsThisTestBinary) {
    const std::string path = ModuleFileName();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // Relies on the test binary being named base_Paths_test; having no extension, it gets .ini
    // appended.
    EXPECT_EQ(ExtractFileName(path), "base_Paths_test");
    EXPECT_EQ(ModuleIniPath(), path + ".ini");
    EXPECT_EQ(ModuleDirectory(), path.substr(0, path.rfind('/') + 1));
}

TEST(Computer, NameIsTheShortHostName) {
    const std::string name = GetLocalComputerName();
    EXPECT_FALSE(name.empty());
    // The short name holds no dot, and IsVistaOrLater is expected to report true.
    EXPECT_EQ(name.find('.'), std::string::npos);
    EXPECT_TRUE(IsVistaOrLater());
}

}  // namespace
