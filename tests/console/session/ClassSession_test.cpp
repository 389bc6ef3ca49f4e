// The start and end of a class session, the caption and the list header.
#include "console/mainwindow/MainController.h"

#include "console/mainwindow/MainWindowTexts.h"
#include "console/startup/ProgramMode.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/XmlTools.h"
#include "tests/console/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace {

using orvtest::ClassSpec;

// The calls that ending a session must log, in this exact order. EndSession, OnClose after Yes,
// the bar's end and KonfigurationClick are all compared against it.
const std::vector<std::string> kEndSteps = {
    "SaveSystemConfig", "StopScreenStreamsAll", "CloseScreenView", "CloseMosaic", "DeleteDistributionPackage",
    "DeleteShareLinks", "DeleteClassLinks",     "SetShareOpenAll 0", "SetBlockAll 1 0", "DisconnectAllUsers",
    "StopService",      "ClearUserList"};

// Builds on MainWindowFixture, whose fake services append each call to log and whose fake boxes
// return a preset answer.
class ClassSessionTest : public orvtest::MainWindowFixture {
protected:
    // One school "Gym" with the classes 5a (given members and settings) and 6b.
    void OpenClass(const std::vector<orvtest::MemberSpec>& members, const std::string& classXml = "",
                   const std::string& roomXml = "") {
        // 5a comes first, so ClassChosen(0) opens it; 6b keeps the chooser from opening a class on
        // its own.
        AddSchool("s", "Gym", {{"5a", members, classXml}, {"6b", {}, ""}});
        StartWith(roomXml);
        controller->StartConsole();
        controller->ClassChosen(0);
        ASSERT_EQ(view.state.face, MainFace::Class);
    }

    // Returns the calls logged from index from onward. Tests record log.size() before acting, so
    // only the calls of that action are compared.
    std::vector<std::string> CallsAfter(size_t from) const {
        return std::vector<std::string>(log.begin() + static_cast<long>(from), log.end());
    }
};

// Expected rows: the "Alle" row 0 first, then members with both names sorted by surname (Adler
// before Berg), then the room computers. The member with an empty first name gets no row. " PC02 "
// appears trimmed and after PC01.
TEST_F(ClassSessionTest, ClassListHoldsAllRowRoomComputersAndMembersWithBothNames) {
    OpenClass({{"Anna", "Berg"}, {"", "Ohnevorname"}, {"Carl", "Adler"}}, "",
              "<COMPUTER name=\" PC02 \"/><COMPUTER name=\"PC01\"/>");
    // Row 0 first, then the members with both names by name, then the computers.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alle,@Computer", "Adler,Carl@", "Berg,Anna@", ",@PC01", ",@PC02"}));
    CKemUser* all = glbKemUserList->GetUser(0);
    EXPECT_TRUE(all->IsAll);
    EXPECT_EQ(all->State, kUserLoggedOn);
    EXPECT_TRUE(controller->computersListed());
    // The computer name is given in lower case here, while the room lists " PC02 "; the lookup
    // still finds it.
    EXPECT_TRUE(glbKemUserList->IsKnownComputer("pc02"));
    EXPECT_TRUE(glbKemUserList->IsKnownName("Berg", "Anna"));
    EXPECT_FALSE(services.startedWithList);
    EXPECT_EQ(services.startedClass, "5a");
}

// For each locked lock type t, the expected mask has bit 1<<t set: 1→0x2, 3→0x8, 6→0x40. PcProtect
// without UseProtect locks nothing and leaves the mask 0.
TEST_F(ClassSessionTest, ProtectedClassGivesRowZeroItsLocksAndTheDefaultMask) {
    struct Case {
        const char* what;
        std::string classXml;
        uint32_t mask;
        std::vector<int> locked;
    };
    const Case cases[] = {
        {"protected", "<UseProtect>1</UseProtect><PcProtect>1</PcProtect><SoundProtect>1</SoundProtect>"
                      "<InetProtect>1</InetProtect>", 0x2 | 0x8 | 0x40, {1, 3, 6}},
        {"not protected", "<PcProtect>1</PcProtect>", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh fixture, because OpenClass adds the school again and starts the
        // console again.
        TearDown();
        SetUp();
        OpenClass({{"Anna", "Berg"}}, c.classXml);
        EXPECT_EQ(glbKemUserList->GetDefaultBlockMask(), c.mask);
        CKemUser* all = glbKemUserList->GetUser(0);
        for (int type = 1; type <= 6; ++type) {
            const bool expected = std::find(c.locked.begin(), c.locked.end(), type) != c.locked.end();
            EXPECT_EQ(all->IsBlocked(type), expected) << type;
        }
    }
}

// With Selection 1, the room's computers are chosen in a dialog. Its heading comes from Comment,
// and the rows hold PC01 and PC03 in sorted order, not in the order they were chosen.
TEST_F(ClassSessionTest, DynamicChoicePassesTheTrimmedChosenComputers) {
    AddSchool("s", "Gym", {{"5a", {}, ""}, {"6b", {}, ""}});
    StartWith("<Selection>1</Selection><Comment>Raum eins</Comment><COMPUTER name=\"PC01\"/>");
    services.computers = {"PC01", "PC02", "PC03"};
    view.chosen = {" PC03 ", "PC01"};
    controller->StartConsole();
    controller->ClassChosen(0);
    ASSERT_EQ(view.state.face, MainFace::Class);
    EXPECT_EQ(view.chooserHeading, "Raum eins");
    EXPECT_TRUE(services.startedWithList);
    EXPECT_TRUE(services.startedDynamic);
    EXPECT_EQ(services.startedPcs, view.chosen);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alle,@Computer", ",@PC01", ",@PC03"}));
}

// After start, the share is closed, its directory and names come from the configuration, the class
// link folder lies under the class's own directory, and the three exchange folders exist on disk.
TEST_F(ClassSessionTest, StartSetsTheShareStateMakesFoldersAndShortcuts) {
    OpenClass({{"Anna", "Berg"}});
    const ShareState share = glbKemUserList->GetShareState();
    EXPECT_FALSE(share.Open);
    EXPECT_EQ(share.Dir, "/srv/tausch");
    EXPECT_EQ(share.Name, "OrvVandelTausch");
    EXPECT_EQ(share.LinkName, "OrvVandelTausch.lnk");
    const std::string classDir = SchulenDir() + "/s/5a";
    // rfind with position 0 checks that classLinkFolder starts with classDir.
    EXPECT_EQ(services.classLinkFolder.rfind(classDir, 0), 0u) << services.classLinkFolder;
    for (const char* folder : {"Austeilen", "Zurueckgeben", "Einsammeln"})
        EXPECT_TRUE(std::filesystem::is_directory(root().Path("data/Schulen/s/5a/" + std::string(folder)))) << folder;
}

// The hook reads LastPosX from the configuration when SaveSystemConfig, the first end step, is
// called. This proves the window place is stored before any step runs.
TEST_F(ClassSessionTest, EndSessionRunsEveryStepInOrderAfterTheQuestion) {
    OpenClass({{"Anna", "Berg"}});
    ShowBothViews();
    const size_t before = log.size();
    std::string positionAtSave;
    services.onCall = [&](const std::string& call) {
        if (call == "SaveSystemConfig") positionAtSave = XmlReadString(GetConfigNode(), "LastPosX", "");
    };
    boxes().Answer(kIdYes);
    EXPECT_TRUE(controller->EndSession());
    EXPECT_EQ(CallsAfter(before), kEndSteps);
    EXPECT_EQ(positionAtSave, "12");
    EXPECT_EQ(XmlReadInt(GetConfigNode(), "LastPosY", 0), 34);
    EXPECT_EQ(XmlReadInt(GetConfigNode(), "LastWidth", 0), 499);
    EXPECT_EQ(XmlReadInt(GetConfigNode(), "LastHeight", 0), 727);
    // Clearing the user list is the last step, so the list holds no row at all, not even row 0.
    EXPECT_EQ(glbKemUserList->Count(), 0);
    ASSERT_EQ(boxes().Shown().size(), 1u);
    EXPECT_EQ(boxes().Shown()[0].text, kEndSessionQuestion);
    EXPECT_FALSE(controller->sessionOpen());
}

// With No, OnClose returns false and no service is called; the rows, the open session and the
// class face stay as they were.
TEST_F(ClassSessionTest, DecliningTheEndKeepsSessionWindowAndList) {
    OpenClass({{"Anna", "Berg"}});
    const auto rows = Rows();
    const size_t before = log.size();
    boxes().Answer(kIdNo);
    EXPECT_FALSE(controller->OnClose());
    EXPECT_TRUE(CallsAfter(before).empty());
    EXPECT_EQ(Rows(), rows);
    EXPECT_TRUE(controller->sessionOpen());
    EXPECT_EQ(view.state.face, MainFace::Class);
}

// The exception thrown by one step does not escape EndSession and does not stop the later steps,
// so the full list is still logged.
TEST_F(ClassSessionTest, FailingStepIsLoggedAndTheRestStillRuns) {
    OpenClass({{"Anna", "Berg"}});
    ShowBothViews();
    const size_t before = log.size();
    services.onCall = [](const std::string& call) {
        if (call == "DeleteDistributionPackage") throw std::runtime_error("Datei belegt");
    };
    boxes().Answer(kIdYes);
    EXPECT_TRUE(controller->EndSession());
    EXPECT_EQ(CallsAfter(before), kEndSteps);
}

// In bar mode, no question is asked. The bar's place, size and direction go to the system
// configuration; the per-user LastPosX is never written. KvDirection 1 follows from
// SetBarVertical(true).
TEST_F(ClassSessionTest, KvModeEndAsksNothingAndStoresTheBarInTheSystemConfiguration) {
    StartWith();
    glbKvMode = true;
    controller->StartConsole();
    ASSERT_EQ(view.state.face, MainFace::Bar);
    // Without this, the end would run no step at all (see the next test).
    services.advertising = true;  // the bar's room session
    controller->SetBarVertical(true);
    view.bounds = {40, 50, 200, 44};
    ShowBothViews();
    const size_t before = log.size();
    EXPECT_TRUE(controller->EndSession());
    EXPECT_TRUE(boxes().Shown().empty());
    EXPECT_EQ(CallsAfter(before), kEndSteps);
    EXPECT_EQ(XmlReadInt(GetSystemConfigNode(), "KvPosX", -1), 40);
    EXPECT_EQ(XmlReadInt(GetSystemConfigNode(), "KvPosY", -1), 50);
    EXPECT_EQ(XmlReadInt(GetSystemConfigNode(), "KvSize", -1), 32);
    EXPECT_EQ(XmlReadInt(GetSystemConfigNode(), "KvDirection", -1), 1);
    EXPECT_FALSE(XmlPathExists(GetConfigNode(), "LastPosX"));
}

// No class was chosen and nothing is advertised, so closing succeeds at once, with no end step and
// no question.
TEST_F(ClassSessionTest, WithoutAdvertisingTheEndDoesNothing) {
    AddSchool("s", "Gym", {{"5a", {}, ""}, {"6b", {}, ""}});
    StartWith();
    controller->StartConsole();
    const size_t before = log.size();
    EXPECT_TRUE(controller->OnClose());
    EXPECT_TRUE(CallsAfter(before).empty());
    EXPECT_TRUE(boxes().Shown().empty());
}

// There are 21 rows: row 0 plus 20 members. Row 0 is logged on from the start, but with rows 1 to
// 3 logged on the caption reads "3 von 20". Row 0 is left out of both numbers.
TEST_F(ClassSessionTest, CaptionCountsLoggedOnRowsOfAllButRowZero) {
    std::vector<orvtest::MemberSpec> members;
    for (int i = 0; i < 20; ++i) members.push_back({"Vorname" + std::to_string(i), "Name" + std::to_string(i)});
    OpenClass(members);
    ASSERT_EQ(glbKemUserList->Count(), 21);
    for (int i = 1; i <= 3; ++i) glbKemUserList->GetUser(i)->State = kUserLoggedOn;
    controller->RefreshUserList();
    EXPECT_EQ(view.state.caption, "ORV-Vandel 2019 - " + glbDataDir + "  3 von 20");
    EXPECT_GT(view.rowRefreshes, 0);

    // Exam mode replaces the program name at the start of the caption; the counts stay the same.
    controller->SetExamMode(true);
    EXPECT_EQ(view.state.caption, "Klausurmodus  - " + glbDataDir + "  3 von 20");
}

// Exam mode colours the header red. Tab 2 clears the header, and a file action index of 1 brings a
// header back. With two schools, the header also names the school, and the class name is
// HTML-escaped (& → &amp;, < → &lt;).
TEST_F(ClassSessionTest, ListHeaderNamesClassAndWithTwoSchoolsTheSchool) {
    OpenClass({{"Anna", "Berg"}});
    EXPECT_EQ(view.state.listHeader, "<FONT SIZE=\"+2\"><CENTER><b>5a</b></CENTER></FONT>");
    controller->SetExamMode(true);
    EXPECT_EQ(view.state.listHeader, "<FONT color=\"red\" SIZE=\"+2\"><CENTER><b>5a</b></CENTER></FONT>");
    controller->SetTabIndex(2);
    EXPECT_EQ(view.state.listHeader, "");
    controller->SetFileActionIndex(1);
    EXPECT_NE(view.state.listHeader, "");

    TearDown();
    SetUp();
    AddSchool("a", "Gym", {{"5a", {}, ""}});
    AddSchool("b", "Real", {{"R&D <1>", {}, ""}});
    StartWith();
    controller->StartConsole();
    controller->SchoolChosen(IndexOf("Real"));
    controller->ClassChosen(IndexOf("R&D <1>"));
    EXPECT_EQ(view.state.listHeader, "<FONT SIZE=\"+2\"><CENTER><b>Real - R&amp;D &lt;1&gt;</b></CENTER></FONT>");
}

// The editor runs only after every end step has been logged, with input switched off around it.
// The school it adds shows up in the school chooser afterwards, so the schools are read again
// after the editor closes.
TEST_F(ClassSessionTest, ConfigurationEndsTheSessionRunsTheEditorAndChoosesAgain) {
    OpenClass({{"Anna", "Berg"}});
    ShowBothViews();
    const size_t before = log.size();
    services.whileEditorRuns = [this] { AddSchool("t", "Real", {{"9z", {}, ""}}); };
    boxes().Answer(kIdYes);
    controller->KonfigurationClick();
    const auto calls = CallsAfter(before);
    ASSERT_GE(calls.size(), kEndSteps.size() + 3);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(kEndSteps.size())), kEndSteps);
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(kEndSteps.size()),
                                       calls.begin() + static_cast<long>(kEndSteps.size()) + 3),
              (std::vector<std::string>{"input off", "StartConfigProgram", "input on"}));
    EXPECT_EQ(view.state.choiceKind, ChoiceKind::Schools);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Gym", "Real"}));
}

// Answering No to the end question means StartConfigProgram is never called.
TEST_F(ClassSessionTest, DecliningTheEndKeepsTheEditorClosed) {
    OpenClass({{"Anna", "Berg"}});
    boxes().Answer(kIdNo);
    controller->KonfigurationClick();
    EXPECT_EQ(std::count(log.begin(), log.end(), "StartConfigProgram"), 0);
}

// When the window is shrunk to the bar, OnClose returns false and asks nothing. It restores the
// saved full bounds, stores the bar's position (5, 6) as KvModePosX/Y and goes back to the class
// face.
TEST_F(ClassSessionTest, ClosingWhileShrunkToTheBarRestoresTheFullWindow) {
    OpenClass({{"Anna", "Berg"}});
    controller->SetSavedBounds({100, 110, 499, 727});
    view.bounds = {5, 6, 120, 40};
    EXPECT_FALSE(controller->OnClose());
    EXPECT_EQ(view.bounds, (WindowRect{100, 110, 499, 727}));
    EXPECT_EQ(XmlReadInt(GetConfigNode(), "KvModePosX", -1), 5);
    EXPECT_EQ(XmlReadInt(GetConfigNode(), "KvModePosY", -1), 6);
    EXPECT_EQ(view.state.face, MainFace::Class);
    EXPECT_TRUE(boxes().Shown().empty());
    // Not shrunk any more: closing now ends the session.
    boxes().Answer(kIdYes);
    EXPECT_TRUE(controller->OnClose());
}

TEST_F(ClassSessionTest, ClassMenusFollowTheLocalSettings) {
    AddSchool("s", "Gym", {{"5a", {}, "<AutoAskName>1</AutoAskName>"}, {"6b", {}, ""}});
    WriteSettings("<SchowNames>2</SchowNames><SmallUserIcons>1</SmallUserIcons>");
    StartWith();
    controller->StartConsole();
    controller->ClassChosen(0);
    EXPECT_TRUE(view.state.menuChecked.at("mmSureName"));
    EXPECT_FALSE(view.state.menuChecked.at("mmFullName"));
    EXPECT_FALSE(view.state.menuChecked.at("mmShortName"));
    EXPECT_TRUE(view.state.menuChecked.at("mmKleineSymbole"));
    EXPECT_TRUE(view.state.menuChecked.at("mmMitNamenAnmelden"));
    EXPECT_EQ(view.state.iconSize, kSmallIconSize);
}

// The window's and the bar's places keep their stored form: written again
// with the values they hold, the settings are saved byte for byte as the
// file was.
TEST_F(ClassSessionTest, WindowPlacesSavedUnchangedKeepTheFilesBytes) {
    // The stored order (LastPosY before LastPosX) is kept on purpose; any rewrite that reorders or
    // reformats elements would fail the byte comparison.
    const std::string local =
        "    <SchowNames>2</SchowNames>\r\n    <SmallUserIcons>1</SmallUserIcons>\r\n"
        "    <KvModePosX>5</KvModePosX>\r\n    <KvModePosY>6</KvModePosY>\r\n"
        "    <KvModeSize>32</KvModeSize>\r\n    <KvModeDirection>0</KvModeDirection>\r\n"
        "    <LastPosY>34</LastPosY>\r\n    <LastPosX>12</LastPosX>\r\n"
        "    <LastHeight>727</LastHeight>\r\n    <LastWidth>499</LastWidth>\r\n";
    WriteSettings(local);
    const std::string stored = root().ReadFile("data/OrvVandelL.xml");
    OpenClass({{"Anna", "Berg"}});
    EXPECT_TRUE(view.state.menuChecked.at("mmSureName"));
    EXPECT_EQ(view.state.iconSize, kSmallIconSize);
    // Back from the bar, then the session's end.
    controller->SetSavedBounds({12, 34, 499, 727});
    view.bounds = {5, 6, 120, 40};
    EXPECT_FALSE(controller->OnClose());
    boxes().Answer(kIdYes);
    EXPECT_TRUE(controller->OnClose());
    ASSERT_TRUE(SaveConfig());
    EXPECT_EQ(root().ReadFile("data/OrvVandelL.xml"), stored);
}

// The first save writes the bar's values in the file's own form; the find checks below make sure
// all four are present before that file is used as the reference.
TEST_F(ClassSessionTest, BarPlaceSavedUnchangedKeepsTheSystemConfigurationsBytes) {
    StartWith("", "<KvPosX>40</KvPosX><KvPosY>50</KvPosY><KvSize>32</KvSize><KvDirection>1</KvDirection>");
    ASSERT_TRUE(SaveSystemConfig());
    const std::string stored = root().ReadFile("common/ORV/Vandel/OrvVandel.xml");
    for (const char* line : {"<KvPosX>40</KvPosX>\r\n", "<KvPosY>50</KvPosY>\r\n", "<KvSize>32</KvSize>\r\n",
                             "<KvDirection>1</KvDirection>\r\n"})
        EXPECT_NE(stored.find(line), std::string::npos) << line;
    glbKvMode = true;
    controller->StartConsole();
    ASSERT_EQ(view.state.face, MainFace::Bar);
    services.advertising = true;
    controller->SetBarVertical(true);
    // These bounds match the stored KvPosX/KvPosY of 40 and 50, so ending the session writes the
    // same bar place back.
    view.bounds = {40, 50, 200, 44};
    EXPECT_TRUE(controller->EndSession());
    ASSERT_TRUE(SaveSystemConfig());
    EXPECT_EQ(root().ReadFile("common/ORV/Vandel/OrvVandel.xml"), stored);
}

}  // namespace
