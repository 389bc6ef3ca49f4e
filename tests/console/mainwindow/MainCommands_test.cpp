// The main window's commands without widgets: view options, the class list
// of the school file, the exchange share, help and info.
#include "console/mainwindow/MainCommands.h"

#include "console/mainwindow/MainCommandTexts.h"
#include "platform/CommandLine.h"
#include "platform/ProgramPath.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/XmlTools.h"
#include "tests/console/mainwindow/MainCommandsFakes.h"
#include "tests/support/FakeOpener.h"
#include "ui/HelpFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using orvtest::MainCommandsFixture;
using Names = std::vector<std::string>;

// The index in this list is the style number the tests expect: 0 small, 1 medium, 2 large, 3 list.
const Names kStyleItems = {"miSymKlein", "miSymMittel", "miSymGross", "miShowListe"};
// The index in this list is the name choice stored under SchowNames: 0 full, 1 short, 2 surname.
const Names kNameItems = {"mmFullName", "mmShortName", "mmSureName"};

class MainCommandsTest : public MainCommandsFixture {};

// An argument of -1 takes the style from ClassStyle in the settings. Any value outside 0 to 3,
// from the argument or from storage, becomes medium and is written back as 1. Example: stored 7
// with argument -1 ticks the medium item and stores 1.
TEST_F(MainCommandsTest, ViewStyleTicksOneItemAndStoresTheStyleWithOutOfRangeAsMedium) {
    struct Case {
        const char* what;
        int stored;  // -1: none stored
        int argument;
        const char* ticked;
        int style;
    };
    const Case cases[] = {
        {"small", -1, 0, "miSymKlein", 0},
        {"large", -1, 2, "miSymGross", 2},
        {"list", -1, 3, "miShowListe", 3},
        {"seven counts as medium", -1, 7, "miSymMittel", 1},
        {"negative counts as medium", -1, -5, "miSymMittel", 1},
        {"stored large", 2, -1, "miSymGross", 2},
        {"stored list", 3, -1, "miShowListe", 3},
        {"nothing stored", -1, -1, "miSymMittel", 1},
        {"stored out of range", 7, -1, "miSymMittel", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        // The data module saved the last case's settings on its way out.
        std::remove(SettingsPath().c_str());
        SetUp();
        OpenClass({});
        host = {};
        // All four items start ticked, so the check proves that SetViewStyle unticks the other
        // three.
        for (const std::string& item : kStyleItems) host.ticks[item] = true;
        if (c.stored >= 0) XmlWriteInt(GetConfigNode(), "ClassStyle", c.stored);
        commands.SetViewStyle(c.argument);
        EXPECT_EQ(host.Ticked(kStyleItems), Names{c.ticked});
        EXPECT_EQ(host.choiceStyle, c.style);
        // The default of -99 is no valid style, so a missing key fails the comparison.
        EXPECT_EQ(XmlReadInt(GetConfigNode(), "ClassStyle", -99), c.style);
    }
}

TEST_F(MainCommandsTest, NameDisplayTicksExactlyTheChosenItemStoresItAndRefreshes) {
    OpenClass({});
    // The clicks run short, surname, full, so every item is ticked once. The loop ends back on the
    // full name.
    const std::pair<void (MainCommands::*)(), int> clicks[] = {{&MainCommands::mmShortNameClick, 1},
                                                                {&MainCommands::mmSureNameClick, 2},
                                                                {&MainCommands::mmFullNameClick, 0}};
    int refreshes = 0;
    for (const auto& [click, choice] : clicks) {
        (commands.*click)();
        EXPECT_EQ(host.Ticked(kNameItems), Names{kNameItems[choice]});
        EXPECT_EQ(XmlReadInt(GetConfigNode(), "SchowNames", -1), choice);
        // Each click adds exactly one refresh.
        EXPECT_EQ(host.refreshes, ++refreshes);
    }
}

// The click toggles the tick and the SmallUserIcons setting together. The icon size is 24 when
// small and 32 otherwise, with one refresh per click.
TEST_F(MainCommandsTest, SmallIconsFlipsTickSettingAndIconSize) {
    OpenClass({});
    commands.mmKleineSymboleClick();
    EXPECT_TRUE(host.ticks["mmKleineSymbole"]);
    // Each read uses the default opposite to the expected value, so a missing key fails.
    EXPECT_TRUE(XmlReadBool(GetConfigNode(), "SmallUserIcons", false));
    EXPECT_EQ(host.iconSize, 24);
    commands.mmKleineSymboleClick();
    EXPECT_FALSE(host.ticks["mmKleineSymbole"]);
    EXPECT_FALSE(XmlReadBool(GetConfigNode(), "SmallUserIcons", true));
    EXPECT_EQ(host.iconSize, 32);
    EXPECT_EQ(host.refreshes, 2);
}

// Starting unticked, the click stores true for the class and ticks the item. A second click stores
// false and unticks it.
TEST_F(MainCommandsTest, LogOnWithNamesWritesTheOppositeOfTheTickToTheClass) {
    OpenClass({});
    commands.mmMitNamenAnmeldenClick();
    EXPECT_TRUE(glbKemXml->GetClassAutoAskName());
    EXPECT_TRUE(host.ticks["mmMitNamenAnmelden"]);
    // A separate TKemXml reading the school and class from disk proves the choice was saved, not
    // only held in memory.
    TKemXml fresh;  // the choice is on disk, not only in memory
    ASSERT_TRUE(fresh.GetSchule("Gym") && fresh.SelectKlasse("5a"));
    EXPECT_TRUE(fresh.GetClassAutoAskName());
    commands.mmMitNamenAnmeldenClick();
    EXPECT_FALSE(glbKemXml->GetClassAutoAskName());
    EXPECT_FALSE(host.ticks["mmMitNamenAnmelden"]);
}

TEST_F(MainCommandsTest, OptionsDialogIsFollowedByTheTickOfTheClassSetting) {
    OpenClass({});
    // The class setting changes while the fake options dialog is up. The tick afterwards must
    // follow the class value, not the value from before the dialog.
    host.whileOptionsShown = [] { glbKemXml->SetClassAutoAskName(true); };
    commands.menuOptionsClick();
    EXPECT_EQ(host.calls, Names{"Options"});
    EXPECT_TRUE(host.ticks["mmMitNamenAnmelden"]);
    EXPECT_EQ(host.refreshes, 1);
}

TEST_F(MainCommandsTest, RoomSettingsOpenTenPixelsInsideTheWindowCorner) {
    OpenClass({});
    commands.pmRoomConfigKvClick();
    // The room dialog opens at the host window's corner moved ten pixels on each axis.
    EXPECT_EQ(host.calls, Names{"RoomConfig 60 110"});
}

TEST_F(MainCommandsTest, InfoShowsTheSplashForFiveSecondsUnlessSplashIsSwitchedOff) {
    OpenClass({});
    commands.Info3Click();
    // The splash shows for 5000 milliseconds.
    EXPECT_EQ(host.calls, Names{"Splash Lehrer 5000"});
    XmlWriteBool(GetConfigNode(), "NoSplashScreen", true);
    commands.Info3Click();
    // With NoSplashScreen set, no second call is made.
    EXPECT_EQ(host.calls.size(), 1u);
}

// The 4th AddRow argument is the row's Accepted flag and the 5th marks the row as logged on.
// Taking in the student clears Accepted, adds the known name and appends a member whose login is
// first name then surname. The saved file is checked, no box is shown and the window refreshes
// once.
TEST_F(MainCommandsTest, TakingInANewStudentMakesAMemberAndSavesTheFile) {
    OpenClass({{"Carl", "Adler"}});
    CKemUser* row = AddRow("Meyer", "Anna", "PC07", true, true);
    commands.AddUserToClass(row);
    EXPECT_FALSE(row->Accepted);
    EXPECT_TRUE(glbKemUserList->IsKnownName("Meyer", "Anna"));
    EXPECT_EQ(LoginsOnDisk(), (Names{"CarlAdler", "AnnaMeyer"}));
    IXMLMemberType member = glbKemXml->FindMember("AnnaMeyer");
    EXPECT_EQ(member.GetName(), "Meyer");
    EXPECT_EQ(member.GetVorname(), "Anna");
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_TRUE(boxes().Shown().empty());
}

// An existing member is found, not remade. Its info text survives, and the file still holds that
// one login.
TEST_F(MainCommandsTest, TakingInAnExistingMemberChangesOnlyTheRowAndKnownNames) {
    OpenClass({{"Anna", "Meyer"}});
    glbKemXml->FindMember("AnnaMeyer").SetInfo("Notiz");
    glbKemXml->Save();
    CKemUser* row = AddRow("Meyer", "Anna", "PC07", true, true);
    commands.AddUserToClass(row);
    EXPECT_FALSE(row->Accepted);
    EXPECT_TRUE(glbKemUserList->IsKnownName("Meyer", "Anna"));
    EXPECT_EQ(glbKemXml->FindMember("AnnaMeyer").GetInfo(), "Notiz");
    EXPECT_EQ(LoginsOnDisk(), Names{"AnnaMeyer"});
}

TEST_F(MainCommandsTest, AMemberThatCannotBeMadeGivesTheErrorBoxAndTheRowStaysAccepted) {
    // Without a selected class, making the member fails. The error box names the student, and the
    // row keeps Accepted.
    OpenClass({}, false);  // no class selected: no member can be made
    CKemUser* row = AddRow("Meyer", "Anna", "PC07", true, true);
    commands.AddUserToClass(row);
    EXPECT_TRUE(row->Accepted);
    const auto shown = boxes().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Fehler");
    EXPECT_EQ(shown[0].text, "Der Schüler <Anna Meyer>\r\nkonnte nicht erstellt werden.");
    EXPECT_EQ(shown[0].flags, kErrorBoxFlags);
}

// None of these three calls writes a member: a row that is already a member, a nameless row, and
// no row. Each call still refreshes the window once, hence three.
TEST_F(MainCommandsTest, RowsThatAreMembersOrNamelessOrMissingAreNotTakenIn) {
    OpenClass({});
    CKemUser* member = AddRow("Meyer", "Anna", "PC07", false, true);
    CKemUser* nameless = AddRow("", "", "PC08", true, true);
    commands.AddUserToClass(member);
    commands.AddUserToClass(nameless);
    commands.AddUserToClass(nullptr);
    EXPECT_EQ(LoginsOnDisk(), Names{});
    EXPECT_TRUE(nameless->Accepted);
    EXPECT_EQ(host.refreshes, 3);
}

// The question is asked once in both runs. Only on Yes are both rows taken in and saved; on No
// nothing changes. Either way the window refreshes once.
TEST_F(MainCommandsTest, TakingInAllAsksFirstAndOnYesTakesEveryAdmittedRow) {
    for (int answer : {kIdNo, kIdYes}) {
        SCOPED_TRACE(answer);
        TearDown();
        SetUp();
        OpenClass({});
        host = {};
        CKemUser* anna = AddRow("Meyer", "Anna", "PC07", true, true);
        CKemUser* udo = AddRow("Schulz", "Udo", "PC08", true, true);
        boxes().Answer(answer);
        commands.AddAllToClass();
        const auto shown = boxes().Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Bestätigung");
        EXPECT_EQ(shown[0].text, "Möchten Sie wirklich alle neuen Schüler der Klasse/Kurs hinzufügen?");
        const bool yes = answer == kIdYes;
        EXPECT_EQ(anna->Accepted, !yes);
        EXPECT_EQ(udo->Accepted, !yes);
        EXPECT_EQ(LoginsOnDisk(), yes ? (Names{"AnnaMeyer", "UdoSchulz"}) : Names{});
        EXPECT_EQ(host.refreshes, 1);
    }
}

// Rows are written as surname,first name@computer, and the first row always stands for all
// students. After removal, logged-on rows and rows with the 6th AddRow flag stay, and the absent
// row is gone. Known names are cleared. Every member is deleted from the file, even those whose
// rows remain.
TEST_F(MainCommandsTest, RemovingAllKeepsLoggedOnAndComputerRowsAndDeletesAbsentMembers) {
    OpenClass({{"Anna", "Meyer"}, {"Udo", "Schulz"}, {"Eva", "Roth"}});
    CKemUser* present = AddRow("Meyer", "Anna", "PC07", false, true);
    AddRow("Schulz", "Udo", "", false, false);
    CKemUser* computer = AddRow("", "", "PC09", false, false, true);
    CKemUser* borrowed = AddRow("Roth", "Eva", "PC10", false, true, true);
    glbKemUserList->AddKnownName("Meyer", "Anna");
    glbKemUserList->AddKnownName("Schulz", "Udo");
    boxes().Answer(kIdYes);
    commands.RemoveAllFromClass();

    ASSERT_EQ(boxes().Shown().size(), 1u);
    EXPECT_EQ(boxes().Shown()[0].text, "Möchten Sie wirklich alle Schüler aus der Klasse/Kurs entfernen?");
    EXPECT_EQ(Rows(), (Names{"Alle,@Computer", "Meyer,Anna@PC07", ",@PC09", "Roth,Eva@PC10"}));
    // A kept row that was a member is accepted again. The row without names keeps its flag as it
    // was.
    EXPECT_TRUE(present->Accepted);
    EXPECT_FALSE(computer->Accepted);
    EXPECT_TRUE(borrowed->Accepted);
    EXPECT_FALSE(glbKemUserList->IsKnownName("Meyer", "Anna"));
    EXPECT_FALSE(glbKemUserList->IsKnownName("Schulz", "Udo"));
    EXPECT_EQ(LoginsOnDisk(), Names{});
    EXPECT_EQ(host.refreshes, 1);
}

// Declining leaves the rows and the file as they were.
TEST_F(MainCommandsTest, RemovingAllDeclinedChangesNothing) {
    OpenClass({{"Udo", "Schulz"}});
    AddRow("Schulz", "Udo", "", false, false);
    boxes().Answer(kIdNo);
    commands.RemoveAllFromClass();
    EXPECT_EQ(Rows(), (Names{"Alle,@Computer", "Schulz,Udo@"}));
    EXPECT_EQ(LoginsOnDisk(), Names{"UdoSchulz"});
}

// No question is asked. The logged-on row stays and becomes accepted, the absent row is deleted,
// and both members leave the file.
TEST_F(MainCommandsTest, RemovingOneMemberDeletesItsRowOnlyWhenNotLoggedOn) {
    OpenClass({{"Anna", "Meyer"}, {"Udo", "Schulz"}});
    CKemUser* present = AddRow("Meyer", "Anna", "PC07", false, true);
    CKemUser* absent = AddRow("Schulz", "Udo", "", false, false);
    commands.RemoveUserFromClass(present);
    commands.RemoveUserFromClass(absent);
    EXPECT_EQ(Rows(), (Names{"Alle,@Computer", "Meyer,Anna@PC07"}));
    EXPECT_TRUE(present->Accepted);
    EXPECT_EQ(LoginsOnDisk(), Names{});
    EXPECT_TRUE(boxes().Shown().empty());
}

// An accepted row is not a member, so removal ignores it. The two rows are the all-students row
// and this one.
TEST_F(MainCommandsTest, RemovingAnAdmittedRowDoesNothing) {
    OpenClass({{"Anna", "Meyer"}});
    CKemUser* row = AddRow("Meyer", "Anna", "PC07", true, false);
    commands.RemoveUserFromClass(row);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(LoginsOnDisk(), Names{"AnnaMeyer"});
}

TEST_F(MainCommandsTest, OpeningTheShareSharesALocalFolderOrConnectsToANetworkPath) {
    struct Case {
        const char* what;
        std::string dir;
        std::string call;
        std::string offered;
    };
    // A local folder is shared under the host's network name. A network path in either slash form
    // is connected to in backslash form, while the state keeps the folder as given.
    const Case cases[] = {
        {"local folder", "/srv/tausch", "Create OrvVandelTausch /srv/tausch", "\\\\LEHRER\\OrvVandelTausch"},
        {"network path", "\\\\server\\tausch", "Connect \\\\server\\tausch OrvVandelTausch.lnk",
         "\\\\server\\tausch"},
        {"network path in Linux form", "//server/tausch", "Connect \\\\server\\tausch OrvVandelTausch.lnk",
         "\\\\server\\tausch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        OpenClass({});
        share = {};
        share.dir = c.dir;
        EXPECT_TRUE(commands.OpenExchangeShare());
        EXPECT_EQ(share.calls, Names{c.call});
        const ShareState state = glbKemUserList->GetShareState();
        EXPECT_TRUE(state.Open);
        EXPECT_EQ(state.Name, c.offered);
        EXPECT_EQ(state.Dir, c.dir);
        EXPECT_EQ(state.LinkName, "OrvVandelTausch.lnk");
        // User 0 is the all-students row; it records the share as open.
        EXPECT_TRUE(glbKemUserList->GetUser(0)->ShareOpen);
        const auto shown = boxes().Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Information");
        EXPECT_EQ(shown[0].text, "Die Netzwerkfreigabe 'OrvVandelTausch' wurde erstellt!");
        EXPECT_EQ(shown[0].flags, kMbIconInformation);
    }
}

// A failed share leaves the state and the all-students row closed and shows the error box with the
// error icon.
TEST_F(MainCommandsTest, ShareThatCannotBeMadeGivesTheErrorBoxAndStaysClosed) {
    OpenClass({});
    share.result = false;
    EXPECT_FALSE(commands.OpenExchangeShare());
    EXPECT_FALSE(glbKemUserList->GetShareState().Open);
    EXPECT_FALSE(glbKemUserList->GetUser(0)->ShareOpen);
    const auto shown = boxes().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Fehler");
    EXPECT_EQ(shown[0].text,
              "Die Netzwerkfreigabe 'OrvVandelTausch' konnte nicht erstellt werden!\r\n"
              "Wahrscheinlich haben Sie nicht die Berechtigung zum erstellen einer Freigabe.\r\n"
              "Bitte wenden Sie sich an Ihren Administrator.");
    EXPECT_EQ(shown[0].flags, kMbIconError);
}

// A second open of an open share makes no share call and shows no box. Closing deletes the share
// links, clears the state and announces the removal.
TEST_F(MainCommandsTest, OpeningAnOpenShareAsksNothingAndClosingRemovesItWithItsBox) {
    OpenClass({});
    ASSERT_TRUE(commands.OpenExchangeShare());
    boxes().Clear();
    share.calls.clear();
    EXPECT_TRUE(commands.OpenExchangeShare());
    EXPECT_TRUE(share.calls.empty());
    EXPECT_TRUE(boxes().Shown().empty());

    EXPECT_TRUE(commands.CloseExchangeShare());
    EXPECT_EQ(share.calls, Names{"DeleteShareLinks"});
    EXPECT_FALSE(glbKemUserList->GetShareState().Open);
    EXPECT_FALSE(glbKemUserList->GetUser(0)->ShareOpen);
    const auto shown = boxes().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Information");
    EXPECT_EQ(shown[0].text, "Die Netzwerkfreigabe 'OrvVandelTausch' wurde entfernt!");
}

// Closing a share that is not open still reports success, without calls or box.
TEST_F(MainCommandsTest, ClosingWhenNoShareIsOpenShowsNothing) {
    OpenClass({});
    EXPECT_TRUE(commands.CloseExchangeShare());
    EXPECT_TRUE(share.calls.empty());
    EXPECT_TRUE(boxes().Shown().empty());
}

TEST(HelpFile, QuotedArgumentSplitsBackIntoExactlyThatOneArgument) {
    // The texts cover the empty string, blanks, embedded quotes, a trailing backslash, and
    // backslash runs before quotes. Each must come back as exactly one argument after quoting and
    // splitting.
    const char* texts[] = {"", "plain", "with blank", "a\"quote", "trailing\\", "back\\\\\"slash\"", "\\\\srv\\x y\\"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(plat::SplitCommandLine(QuoteArgument(text)), Names{text});
    }
}

// The executable path override is cleared after each test so that later tests see the real path.
class HelpFileTest : public MainCommandsFixture {
protected:
    void TearDown() override {
        plat::SetExecutablePathForTesting("");
        MainCommandsFixture::TearDown();
    }
};

// The help file's name is the executable's name plus .pdf, in the same folder. The folder holds
// blanks and quotes to prove the path reaches the opener as one argument.
TEST_F(HelpFileTest, HelpOpensTheProgramPdfThroughTheDesktopOpenerWithOneArgument) {
    OpenClass({});
    const std::string folder = root().Path("Lehrer \"A\" dir");
    root().WriteFile("Lehrer \"A\" dir/OrvVandelL.pdf", "%PDF-1.4\n");
    plat::SetExecutablePathForTesting(folder + "/OrvVandelL");
    EXPECT_EQ(HelpFilePath(), folder + "/OrvVandelL.pdf");
    orvtest::FakeOpener opener;
    commands.miHelpClick();
    // The test waits for the opener's first call and checks that the path is its only argument; no
    // box may appear.
    EXPECT_EQ(opener.WaitForCalls(1), std::vector<Names>{{folder + "/OrvVandelL.pdf"}});
    EXPECT_TRUE(boxes().Shown().empty());
}

// When the file is missing, the opener is never called. The box gives the full path that was
// looked for.
TEST_F(HelpFileTest, MissingHelpFileStartsNothingAndNamesWhereItWasLookedFor) {
    OpenClass({});
    plat::SetExecutablePathForTesting(root().Path("bin") + "/OrvVandelL");
    orvtest::FakeOpener opener;
    commands.miHelpClick();
    EXPECT_TRUE(opener.Calls().empty());
    ASSERT_EQ(boxes().Shown().size(), 1u);
    EXPECT_EQ(boxes().Shown()[0].caption, "Fehler");
    EXPECT_EQ(boxes().Shown()[0].text, "Die Hilfedatei wurde nicht gefunden:\r\n" + root().Path("bin") + "/OrvVandelL.pdf");
}

TEST_F(HelpFileTest, HelpFileThatDoesNotOpenIsNamedInTheBox) {
    OpenClass({});
    root().WriteFile("bin/OrvVandelL.pdf", "%PDF-1.4\n");
    plat::SetExecutablePathForTesting(root().Path("bin") + "/OrvVandelL");
    const std::string pdf = root().Path("bin") + "/OrvVandelL.pdf";
    struct Case {
        int exitCode;
        const char* why;
    };
    // A missing opener program and an opener exit code of 1 each put their own reason under the
    // path in the box.
    const Case cases[] = {
        {orvtest::FakeOpener::kMissing, "Das Programm xdg-open wurde nicht gefunden."},
        {1, "xdg-open meldet den Fehler 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The boxes are cleared per case so each case sees only its own box.
        boxes().Clear();
        orvtest::FakeOpener opener(c.exitCode);
        commands.miHelpClick();
        ASSERT_EQ(boxes().Shown().size(), 1u);
        EXPECT_EQ(boxes().Shown()[0].text, "Die Datei konnte nicht geöffnet werden:\r\n" + pdf + "\r\n" + c.why);
    }
}

}  // namespace
