/*
 * Runs InitServer the way the program does, as the startUp of a ConsoleContext, against
 * FakeConsoleSystem for registry and mutex answers and FakeProgress for the splash and its clock.
 * The tests check the splash order in each mode, the order in which sources are tried for the room
 * name, the default school on an empty or damaged data folder, and the station import of one
 * room's computers. Failures are read as the StartupAbort exit code, together with the box shown
 * and what is left in the globals and files.
 */
#include "console/startup/InitServer.h"

#include "base/FileFunctions.h"
#include "base/Paths.h"
#include "classroom/KemUserList.h"
#include "console/startup/ConsoleContext.h"
#include "console/startup/StartupConstants.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/DataModule.h"
#include "schooldata/KemXml.h"
#include "schooldata/RoomComputers.h"
#include "tests/console/ProgramModeScope.h"
#include "tests/console/startup/FakeConsoleSystem.h"
#include "tests/support/RecordingNetResources.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Records the splash steps; the clock stands still unless a test moves it,
// so no test waits.
class FakeProgress : public IStartupProgress {
public:
    void ShowSplash(const std::string& modeWord) override { calls.push_back("ShowSplash " + modeWord); }
    void ShowSplashProgress(const std::string& text) override { calls.push_back("Progress " + text); }
    // Records the target tick instead of waiting, so the waits show up in calls as numbers.
    void SplashWaitUntil(uint64_t tickMs) override { calls.push_back("WaitUntil " + std::to_string(tickMs)); }
    // Since now stays at 1000, expected targets such as 1300, 1500 and 2500 are that tick plus the
    // delay InitServer asks for, for example 300 ms for 1300.
    uint64_t TickCount() override { return now; }

    uint64_t now = 1000;
    Calls calls;
};

// A system configuration whose current room R1 holds OLD and whose room R2 holds KEEP. An import
// must replace only R1, and a failed import must leave these bytes unchanged.
constexpr const char* kTwoRooms =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n<Config><Raum>R1</Raum></Config>\r\n"
    "<Room name=\"R1\"><Computer name=\"OLD\" mac=\"\"/></Room>\r\n"
    "<Room name=\"R2\"><Computer name=\"KEEP\" mac=\"\"/></Room>\r\n</Root>\r\n";

class InitServerTest : public orvtest::SchoolFixture {
protected:
    // The mode flags, import file and room name are globals, so they are reset before each test;
    // the program is seen as OrvVandelL started with the data folder.
    void SetUp() override {
        SchoolFixture::SetUp();
        SetProgramArguments("OrvVandelL", {"/path=" + DataDir()});
        glbKvMode = false;
        glbStationMode = false;
        glbImportFile.clear();
        glbRoomName.clear();
    }
    void TearDown() override {
        // The context is destroyed first, so its globals are released before the arguments and the
        // school fixture are torn down.
        context_.reset();
        SetProgramArguments("", {});
        SchoolFixture::TearDown();
    }

    // The exit code of the start-up, nullopt when it went through. As in the
    // program, the context's data module runs it.
    std::optional<int> Run() {
        // A context left by an earlier Run is released before the next one is built, because both
        // would set the same globals; this lets a test call Run in a loop.
        context_.reset();
        ConsoleContextSetup setup;
        setup.startUp = [this](ConsoleContext& context) {
            // The last argument flips handlersRegistered_, so a test can tell whether InitServer
            // got as far as registering handlers; every failing case expects it still false.
            InitServer(system_, progress_, context, [this] { handlersRegistered_ = true; });
        };
        setup.netResources = &resources_;
        try {
            // If the constructor throws, context_ stays empty and the abort's code is returned.
            context_.emplace(std::move(setup));
        } catch (const StartupAbort& abort) {
            return abort.exitCode;
        }
        return std::nullopt;
    }

    std::string SystemConfigBytes() const {
        std::string bytes;
        // Returns the file's raw bytes, so a test can compare the whole file byte for byte.
        ReadWholeFile(SystemConfigPath(), bytes);
        return bytes;
    }

    void UseStationFile(const std::string& content) {
        // Station mode with the import file put under the temporary root; a test may remove the
        // file afterwards to act as a missing import.
        glbStationMode = true;
        glbImportFile = root().Path("station/JolImport.ini");
        root().WriteFile("station/JolImport.ini", content);
    }

    orvtest::ProgramModeScope mode_;
    orvtest::RecordingNetResources resources_;
    std::optional<ConsoleContext> context_;
    orvtest::FakeConsoleSystem system_;
    FakeProgress progress_;
    bool handlersRegistered_ = false;
};

TEST_F(InitServerTest, EmptyDataFolderGetsTheDefaultSchoolBehindTheSplash) {
    EXPECT_EQ(Run(), std::nullopt);
    const Calls expected = {
        "ShowSplash Lehrer",
        "Progress Initialisiere ORV-Vandel...",
        "WaitUntil 1300",
        "Progress Initialisiere Datenverzeichnis...",
        "WaitUntil 1300",
        "Progress Lade Systemkonfiguration...",
        "Progress Erstelle Schule...",
        "WaitUntil 2500",
    };
    // On an empty folder the steps end with "Erstelle Schule" and a final target of 2500, compared
    // with 1500 in KV mode where a school already exists.
    EXPECT_EQ(progress_.calls, expected);
    EXPECT_TRUE(handlersRegistered_);
    ASSERT_NE(glbKemXml, nullptr);
    ASSERT_NE(glbKemUserList, nullptr);
    EXPECT_EQ(root().ReadFile("data/Schulen/Schule/Schule.xml"), kDefaultSchoolTemplate);
    for (const char* folder : {"Austeilen", "Einsammeln", "Zurueckgeben"})
        EXPECT_TRUE(IsExistingDirectory(SchulenDir() + "/Schule/Klasse/" + folder)) << folder;
    // The three folders of the default class exist, but no Test.txt is placed in Austeilen.
    EXPECT_FALSE(IsExistingFile(SchulenDir() + "/Schule/Klasse/Austeilen/Test.txt"));
    EXPECT_TRUE(boxes().Shown().empty());
    // The default school is one the school files can read.
    glbKemXml->ScanSchulen();
    ASSERT_EQ(glbKemXml->GetSchuleCount(), 1);
    EXPECT_EQ(glbKemXml->GetSchuleName(0), "Schule");
}

// In KV mode there is no ShowSplash and no first progress text; an existing school is kept, so no
// default "Schule" is made.
TEST_F(InitServerTest, KvModeShowsNoSplashAndKeepsAnExistingSchool) {
    glbKvMode = true;
    AddSchool("Gym", "Gymnasium", {{"5a", {}, ""}});
    EXPECT_EQ(Run(), std::nullopt);
    const Calls expected = {
        "WaitUntil 1300",
        "Progress Initialisiere Datenverzeichnis...",
        "WaitUntil 1300",
        "Progress Lade Systemkonfiguration...",
        "WaitUntil 1500",
    };
    EXPECT_EQ(progress_.calls, expected);
    EXPECT_FALSE(IsExistingDirectory(SchulenDir() + "/Schule"));
}

// Sources are tried in this order: vandel Raum, mub Room, vandel Gruppe, mub Group, then the
// system configuration's Raum. The first one that is not empty wins.
TEST_F(InitServerTest, RoomNameComesFromTheFirstNonEmptySource) {
    struct Case {
        const char* name;
        const char* raum;
        const char* room;
        const char* gruppe;
        const char* group;
        const char* systemRaum;
        const char* expected;
    };
    const Case cases[] = {
        {"registry Raum wins", "R-Raum", "R-Room", "R-Gruppe", "R-Group", "S", "R-Raum"},
        {"empty Raum gives Room", "", "R-Room", "R-Gruppe", "R-Group", "S", "R-Room"},
        {"then Gruppe", "", "", "R-Gruppe", "R-Group", "S", "R-Gruppe"},
        {"then Group", "", "", "", "R-Group", "S", "R-Group"},
        {"then the system setting", "", "", "", "", "S", "S"},
        {"all empty", "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system_.vandel = {{"Raum", c.raum}, {"Gruppe", c.gruppe}};
        system_.mub = {{"Room", c.room}, {"Group", c.group}};
        WriteSystemConfig(std::string("<Raum>") + c.systemRaum + "</Raum>\r\n");
        // Releasing the loaded configs makes the next Run read the system configuration just
        // written for this case.
        ReleaseConfigs();
        glbRoomName.clear();
        EXPECT_EQ(Run(), std::nullopt);
        EXPECT_EQ(glbRoomName, c.expected);
        // A session takes the system setting, whatever the registry says.
        EXPECT_EQ(GetSystemRoomName(), std::string(c.systemRaum).empty() ? c.expected : c.systemRaum);
    }
}

// The damaged file is kept as it was, a box is shown, and start-up stops before the handlers are
// registered.
TEST_F(InitServerTest, DamagedSystemConfigurationEndsWithCode4AndIsKept) {
    root().WriteFile("common/ORV/Vandel/OrvVandel.xml", "<Root><Config>");
    EXPECT_EQ(Run(), kExitConfigsNotLoaded);
    EXPECT_FALSE(handlersRegistered_);
    EXPECT_EQ(root().ReadFile("common/ORV/Vandel/OrvVandel.xml"), "<Root><Config>");
    EXPECT_FALSE(boxes().Shown().empty());
}

TEST_F(InitServerTest, FailedStationImportEndsWithCode5AndLeavesTheRoomAlone) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: no import file
        const char* boxBegin;
    };
    const Case cases[] = {
        {"missing file", nullptr, "Importdatei\r\n '"},
        {"no candidate section", "[General]\nROOM=R1\n", "Es wurden keine Computer für diesen Raum in\r\n '"},
        {"only this PC's own section", "[RUPC.{ME}]\nROOM=R1\n", "Es wurden keine Computer für diesen Raum in\r\n '"},
    };
    system_.vandel = {{"Raum", "R1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root().WriteFile("common/ORV/Vandel/OrvVandel.xml", kTwoRooms);
        ReleaseConfigs();
        boxes().Clear();
        std::string content = c.file ? c.file : "";
        // {ME} becomes this PC's own name, so the only section names the PC itself; as the
        // expected box shows, that section does not count as a computer for the room.
        const size_t me = content.find("{ME}");
        if (me != std::string::npos)
            content.replace(me, 4, GetLocalComputerName());
        UseStationFile(content);
        if (c.file == nullptr)
            std::remove(glbImportFile.c_str());
        EXPECT_EQ(Run(), kExitStationImportFailed);
        EXPECT_EQ(SystemConfigBytes(), kTwoRooms);
        const auto shown = boxes().Shown();
        ASSERT_EQ(shown.size(), 1u);
        // rfind with position 0 checks that the box text begins with the expected words.
        EXPECT_EQ(shown[0].text.rfind(c.boxBegin, 0), 0u) << shown[0].text;
        EXPECT_NE(shown[0].text.find(glbImportFile), std::string::npos);
        EXPECT_EQ(shown[0].flags, kErrorBoxTopMostFlags);
    }
}

// The registry gives "r1" in lower case, yet R1 is the room replaced, as the checks on its
// computers show.
TEST_F(InitServerTest, StationImportReplacesOnlyTheCurrentRoom) {
    root().WriteFile("common/ORV/Vandel/OrvVandel.xml", kTwoRooms);
    system_.vandel = {{"Raum", "r1"}};
    UseStationFile("[RUPC.A]\nROOM=R1\nCOMPUTER=A\nMAC_ADDRESSES=00-11-22-33-44-55\n"
                   "[RUPC.B]\nROOM=R2\nCOMPUTER=B\n");
    EXPECT_EQ(Run(), std::nullopt);
    // Reloading from disk reads back what the import wrote rather than what stays in memory.
    ReleaseConfigs();
    ASSERT_TRUE(LoadSystemConfig());
    std::vector<std::string> r1;
    for (int i = 0; i < GetComputerCount(); ++i)
        r1.push_back(GetComputerNode(i).Attribute("name").value_or(""));
    EXPECT_EQ(r1, std::vector<std::string>{"A"});
    EXPECT_EQ(FindComputerNode("A").Attribute("mac").value_or(""), "00-11-22-33-44-55");
    // GetComputerCount and GetComputerNode read the room named by glbRoomName, so switching to R2
    // shows that KEEP survived and that section RUPC.B did not add B.
    glbRoomName = "R2";
    ASSERT_EQ(GetComputerCount(), 1);
    EXPECT_EQ(GetComputerNode(0).Attribute("name").value_or(""), "KEEP");
}

TEST_F(InitServerTest, UnwritableDefaultSchoolEndsWithCode6) {
    // A file where the school's folder must go: no rights are needed to fail.
    root().WriteFile("data/Schulen/Schule", "not a folder");
    // The path the school's folder needs is taken by a file, so writing Schule.xml fails and
    // start-up ends with the default-school code.
    EXPECT_EQ(Run(), kExitDefaultSchoolFailed);
    EXPECT_FALSE(handlersRegistered_);
    // What the start-up had made is given back.
    EXPECT_EQ(glbKemUserList, nullptr);
    EXPECT_EQ(glbKemXml, nullptr);
    EXPECT_EQ(glbDataModule, nullptr);
    const auto shown = boxes().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, std::string(kDefaultSchoolFailedBegin) + SchulenDir() + "/Schule/Schule.xml" +
                                 kDefaultSchoolFailedEnd);
    EXPECT_EQ(shown[0].flags, kErrorBoxTopMostFlags);
}

TEST_F(InitServerTest, DamagedSchoolFileIsKeptBeforeTheDefaultReplacesIt) {
    const std::string damaged = "<Root><Data><Schulen><Schule name=\"Echt\">";
    AddSchoolFile("Schule", damaged);
    EXPECT_EQ(Run(), std::nullopt);
    // The damaged file is kept as Schule.xml.bad before the default template is written in its
    // place.
    EXPECT_EQ(root().ReadFile("data/Schulen/Schule/Schule.xml.bad"), damaged);
    EXPECT_EQ(root().ReadFile("data/Schulen/Schule/Schule.xml"), kDefaultSchoolTemplate);
}

}  // namespace
