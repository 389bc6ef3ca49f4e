/*
 * Checks the console's start-up decisions against a FakeConsoleSystem that records each system
 * call as a string, so a test can compare both the answer and the exact order of calls.
 * CheckOtherInstances and ConsoleActiveMarker are driven through a table of installer,
 * server-mutex and common-mutex states. IsKvProgramName and InitProgramMode are checked for the Kv
 * mode, the KvOnly stop and the station settings read from OrvVandelL.ini, which each ini case
 * rewrites or removes in EnvironmentFixture's temporary root.
 */
#include "console/startup/StartupChecks.h"

#include "console/startup/StartupConstants.h"
#include "schooldata/AppPaths.h"
#include "schooldata/RoomComputers.h"
#include "tests/console/ProgramModeScope.h"
#include "tests/console/startup/FakeConsoleSystem.h"
#include "tests/support/EnvironmentFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvtest::FakeConsoleSystem;
using Calls = std::vector<std::string>;

class StartupChecksTest : public ::testing::Test {
protected:
    orvtest::ProgramModeScope mode_;
    FakeConsoleSystem system_;
    orvtest::RecordingMessageBoxes boxes_;
};

// Each case fixes what the fake answers and which calls are expected up to the stop: the installer
// marker is read first, then the server mutex is taken, KvActive=1 is written and the common mutex
// is tried. The deque gives the common mutex's answers in order; after two refusals the student
// program is ended by name and one last try decides, so three refusals end the start-up.
TEST_F(StartupChecksTest, ChecksRunInOrderAndEachStopEndsTheStartUp) {
    struct Case {
        const char* name;
        const char* installerActive;  // value of MUB Active, nullptr: missing
        bool serverMutexFree;
        std::deque<bool> commonMutex;
        bool mustEnd;
        Calls calls;
        const char* logLine;  // nullptr: none of the three
        bool markerLeftSet;
    };
    // Built from the same constant the code under test uses for the wait, so the expected call
    // matches the recorded one whatever that wait is.
    const std::string terminate = std::string("TerminateProcessByName /orvvandelS ") +
                                  std::to_string(kStudentProgramEndWaitMs);
    const Case cases[] = {
        {"installer runs", "1", true, {}, true, {"ReadMubDword Active"}, kLogInstallerActive, false},
        {"installer marker other than 1", "2", true, {}, false,
         {"ReadMubDword Active", "CreateServerMutex", "RegWriteVandelDword KvActive=1", "CreateCommonMutex"},
         nullptr, true},
        {"another console", nullptr, false, {}, true, {"ReadMubDword Active", "CreateServerMutex"}, kLogConsoleActive,
         false},
        {"free start", nullptr, true, {true}, false,
         {"ReadMubDword Active", "CreateServerMutex", "RegWriteVandelDword KvActive=1", "CreateCommonMutex"},
         nullptr, true},
        {"student program held the mutex, taken on the first retry", nullptr, true, {false, true}, false,
         {"ReadMubDword Active", "CreateServerMutex", "RegWriteVandelDword KvActive=1", "CreateCommonMutex",
          "CreateCommonMutex"},
         kLogStudentActive, true},
        {"student program ended", nullptr, true, {false, false, true}, false,
         {"ReadMubDword Active", "CreateServerMutex", "RegWriteVandelDword KvActive=1", "CreateCommonMutex",
          "CreateCommonMutex", terminate, "CreateCommonMutex"},
         kLogStudentActive, true},
        {"student program does not end", nullptr, true, {false, false, false}, true,
         {"ReadMubDword Active", "CreateServerMutex", "RegWriteVandelDword KvActive=1", "CreateCommonMutex",
          "CreateCommonMutex", terminate, "CreateCommonMutex"},
         kLogStudentActive, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake per case keeps one case's calls and registry values out of the next; the
        // fixture's system_ is not used here.
        FakeConsoleSystem system;
        if (c.installerActive)
            system.mub["Active"] = c.installerActive;
        system.serverMutexFree = c.serverMutexFree;
        system.commonMutexAnswers = c.commonMutex;
        LogCapture log;
        {
            // The marker lives only in this block, so the check after the block sees what its
            // destruction leaves.
            ConsoleActiveMarker marker(system);
            EXPECT_EQ(CheckOtherInstances(system, marker), c.mustEnd);
            EXPECT_EQ(system.calls, c.calls);
            EXPECT_EQ(marker.IsSet(), c.markerLeftSet);
            // Only the log line the case names may appear; for a case with nullptr none of the
            // three may.
            for (const char* line : {kLogInstallerActive, kLogConsoleActive, kLogStudentActive})
                EXPECT_EQ(log.Contains(line), c.logLine != nullptr && std::string(line) == c.logLine) << line;
        }
        // Whatever stopped the start, the marker is gone once its holder is.
        EXPECT_EQ(system.vandel.count("KvActive"), 0u);
    }
}

// KvActive exists before the marker is built, so this marker did not set it: it must leave the
// value and make no call at all.
TEST_F(StartupChecksTest, MarkerIsDeletedOnlyByTheConsoleThatSetIt) {
    system_.vandel["KvActive"] = "1";  // another console's
    { ConsoleActiveMarker marker(system_); }
    EXPECT_EQ(system_.vandel.count("KvActive"), 1u);
    EXPECT_TRUE(system_.calls.empty());
}

// The cases show a case-insensitive search for orvkv anywhere in the name: text before or after it
// is allowed, a hyphen inside breaks the match, and the empty name is not Kv.
TEST_F(StartupChecksTest, ProgramNameSelectsTheKvMode) {
    struct Case {
        const char* invoked;
        bool kv;
    };
    const Case cases[] = {
        {"OrvKv", true},      {"orvkv.exe", true},     {"ORVKV", true},         {"MyOrvKvCopy", true},
        {"OrvVandelL", false}, {"OrvVandelK", false}, {"orv-kv", false},       {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsKvProgramName(c.invoked), c.kv) << c.invoked;
}

// With a Kv program name, KvOnly is ignored, the stale station mode and import file are cleared,
// and no call or message box happens, so the ini is not read.
TEST_F(StartupChecksTest, KvModeReadsNeitherKvOnlyNorTheIni) {
    system_.invokedName = "OrvKv";
    system_.vandel["KvOnly"] = "1";
    glbStationMode = true;
    glbImportFile = "stale";
    EXPECT_TRUE(InitProgramMode(system_));
    EXPECT_TRUE(glbKvMode);
    EXPECT_FALSE(glbStationMode);
    EXPECT_EQ(glbImportFile, "");
    EXPECT_TRUE(system_.calls.empty());
    EXPECT_TRUE(boxes_.Shown().empty());
}

// Under the full console's name, KvOnly=1 makes InitProgramMode return false after exactly one
// warning with the text and flags from the start-up constants.
TEST_F(StartupChecksTest, KvOnlyStopsTheFullConsoleWithOneWarning) {
    system_.vandel["KvOnly"] = "1";
    EXPECT_FALSE(InitProgramMode(system_));
    const auto shown = boxes_.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Warnung");
    EXPECT_EQ(shown[0].text, kKvOnlyText);
    EXPECT_EQ(shown[0].flags, kKvOnlyBoxFlags);
}

class ProgramIniTest : public orvtest::EnvironmentFixture {
protected:
    void SetUp() override {
        EnvironmentFixture::SetUp();
        system_.iniPath = root().Path("OrvVandelL.ini");
    }

    orvtest::ProgramModeScope mode_;
    FakeConsoleSystem system_;
};

// Only an Enabled value read as the number 1 turns station mode on; section and key names ignore
// case and values are trimmed. Without ImportFile the default is built from LOGONSERVER,
// /mnt/server plus /orv_freigabe/ORV-Station/Config/JolImport.ini. Values are taken literally, and
// a UTF-8 byte order mark before the section is skipped.
TEST_F(ProgramIniTest, StationSectionDecidesTheModeAndImportFile) {
    struct Case {
        const char* name;
        const char* ini;  // nullptr: no file
        bool station;
        const char* importFile;  // "*" stands for the station folder's default
    };
    const Case cases[] = {
        {"no file", nullptr, false, ""},
        {"no section", "[SYSLOG]\nEnable=1\n", false, ""},
        {"enabled", "[OrvStation]\nEnabled=1\nImportFile=/srv/room.ini\n", true, "/srv/room.ini"},
        {"blanks and case", "[orvstation]\n enabled = 1 \nimportfile= rel/room.ini \n", true, "rel/room.ini"},
        {"leading zero", "[OrvStation]\nEnabled=01\n", true, "*"},
        {"words are no number", "[OrvStation]\nEnabled=yes\nImportFile=/srv/room.ini\n", false, ""},
        {"two", "[OrvStation]\nEnabled=2\nImportFile=/srv/room.ini\n", false, ""},
        {"no import file", "[OrvStation]\nEnabled=1\n", true, "*"},
        {"not expanded", "[OrvStation]\nEnabled=1\nImportFile=%HOME%/x.ini\n", true, "%HOME%/x.ini"},
        {"byte order mark", "\xEF\xBB\xBF[OrvStation]\nEnabled=1\nImportFile=/a.ini\n", true, "/a.ini"},
    };
    env().Set("LOGONSERVER", "/mnt/server");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file so that a case without ini really runs with none.
        std::remove(system_.iniPath.c_str());
        if (c.ini)
            root().WriteFile("OrvVandelL.ini", c.ini);
        EXPECT_TRUE(InitProgramMode(system_));
        EXPECT_FALSE(glbKvMode);
        EXPECT_EQ(glbStationMode, c.station);
        // The school data keeps an imported room as it is.
        EXPECT_EQ(RoomComputersImported(), c.station);
        const std::string expected = std::string(c.importFile) == "*"
                                         ? "/mnt/server/orv_freigabe/ORV-Station/Config/JolImport.ini"
                                         : c.importFile;
        EXPECT_EQ(glbImportFile, expected);
    }
}

}  // namespace
