// The files tab's rules with fakes: the file action, the lines, the dialogs,
// the start checks and what each start does, cancel, and the refusals while
// a transfer runs.
#include "console/files/FilesTabController.h"

#include "classroom/FileList.h"
#include "classroom/TransferReport.h"
#include "console/files/FilesTabTexts.h"
#include "console/files/TransferReportText.h"
#include "console/studentlist/StudentListTexts.h"
#include "tests/support/FilesTabFakes.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace orvtest;

// Fixture that drives one controller over fakes. The host and engine write the calls they receive
// into the shared `log`, the dialogs give scripted answers, and the boxes record what was shown
// and answer with a set reply.
class FilesTabControllerTest : public ::testing::Test {
protected:
    // Points both class folders into the temporary directory and puts one file into the distribute
    // folder, so the first menu build has exactly one file entry, `blatt.txt`.
    FilesTabControllerTest() {
        folders.distribute = dir.Path("Austeilen");
        folders.returns = dir.Path("Zurueckgeben");
        dir.WriteFile("Austeilen/blatt.txt", "b");
    }

    // The texts of the boxes shown, in order.
    std::vector<std::string> Boxes() const {
        // Only the text of each shown box is kept, so tests can compare whole sequences of
        // messages with one vector.
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }
    // True when the call appears in the log at least once; it says nothing about order or count.
    bool Called(const std::string& call) const { return std::count(log.begin(), log.end(), call) > 0; }
    // The `false` second argument stands for a call with no sender, the way the list's refresh
    // shows the tab.
    void ShowFilesTab(int action = kActionDistribute) { files.cbFileActionSelect(action, false); }
    // Assumes each transfer kind equals its action index plus one, so `kind - 1` selects the
    // action that starts that kind.
    void StartRunning(int32_t kind) {
        ShowFilesTab(kind - 1);
        files.AddFileLine("/k/b.txt");
        files.StartTransferClick();
        // A failing ASSERT here only returns from this helper, so the calling test goes on and
        // reports its own failures too.
        ASSERT_EQ(files.TransferActive(), kind);
        // Clears the log and boxes, so the test sees only what happens after the transfer is
        // running.
        log.clear();
        boxes.Clear();
    }

    TempDir dir;
    // Declared before `host` and `engine`, which take it by reference; members are built in
    // declaration order, so the log exists first.
    std::vector<std::string> log;
    FakeFilesHost host{log};
    FakeTransferEngine engine{log};
    FakeClassFolders folders;
    ScriptedFileDialogs dialogs;
    RecordingMessageBoxes boxes;
    // Built last because it takes references to the four members above it.
    FilesTabController files{host, engine, folders, dialogs};
};

TEST_F(FilesTabControllerTest, FirstShowBuildsTheMenuAndChoosesDistribute) {
    // Before the first show, no kind is chosen and the button already carries the start caption.
    EXPECT_EQ(files.TransferKind(), 0);
    EXPECT_EQ(host.state.transferCaption, kTransferStartCaption);
    ShowFilesTab();
    EXPECT_EQ(files.TransferKind(), kTransferDistribute);
    EXPECT_TRUE(host.menuVisible);
    EXPECT_TRUE(host.state.fileControlsVisible);
    // Three fixed entries come first, so the single file from the constructor is the fourth entry.
    ASSERT_EQ(host.menu.size(), 4u);
    EXPECT_EQ(host.menu[3].caption, "blatt.txt");
    EXPECT_EQ(files.MenuFileCount(), 1);
    EXPECT_TRUE(Called("ClearTransfersAll"));
    EXPECT_TRUE(Called("UpdateListHeader"));
    EXPECT_FALSE(Called("RepaintList"));  // no sender: the refresh repaints itself
}

// The same action chosen again keeps the lines and the menu. Switching away hides the menu and
// controls. Coming back to distribute rebuilds the menu and drops the old lines.
TEST_F(FilesTabControllerTest, ChangingTheActionClearsListsAndDistributeAgainEmptiesTheLines) {
    ShowFilesTab();
    files.AddFileLine("/a.txt");
    files.cbFileActionSelect(kActionDistribute, true);
    // Still one build: choosing distribute while it is already shown builds nothing.
    EXPECT_EQ(host.menuBuilds, 1);
    EXPECT_EQ(files.Lines().size(), 1u);  // twice in a row keeps them

    log.clear();
    files.cbFileActionSelect(kActionCollect, true);
    EXPECT_EQ(files.TransferKind(), kTransferCollect);
    EXPECT_FALSE(host.menuVisible);
    EXPECT_FALSE(host.state.fileControlsVisible);
    // With a sender, the controller repaints the list itself, after the clear and the header
    // update.
    EXPECT_EQ(log, (std::vector<std::string>{"ClearTransfersAll", "UpdateListHeader", "RepaintList"}));
    EXPECT_EQ(files.Lines().size(), 1u);

    files.cbFileActionSelect(kActionDistribute, true);
    EXPECT_EQ(host.menuBuilds, 2);
    EXPECT_TRUE(files.Lines().empty());
    EXPECT_EQ(files.TransferKind(), kTransferDistribute);
}

// Lines sort by their whole text. "Datei: /k/A.txt" sorts before "Datei: /k/a.txt" because the
// comparison is exact, and every "Datei:" line sorts before a "Verz.:" line. The repeated
// `/k/b.txt` and the empty path add nothing.
TEST_F(FilesTabControllerTest, LinesAreSortedKeptOnceAndComparedExactly) {
    files.AddFileLine("/k/b.txt");
    files.AddFolderLine("/k/Ordner");
    files.AddFileLine("/k/A.txt");
    files.AddFileLine("/k/a.txt");
    files.AddFileLine("/k/b.txt");
    files.AddFileLine("");
    EXPECT_EQ(files.Lines(),
              (std::vector<std::string>{"Datei: /k/A.txt", "Datei: /k/a.txt", "Datei: /k/b.txt", "Verz.: /k/Ordner"}));
    // The sorted order is A, a, b, Ordner, so the re-added `/k/b.txt` sits at index 2.
    EXPECT_EQ(host.state.selectedLine, 2);  // the line added again is selected

    // The hint follows the selected line, and index -1 (no selection) empties it.
    files.cbAusteilenSelect(3);
    EXPECT_EQ(host.state.hint, "Verz.: /k/Ordner");
    files.cbAusteilenSelect(-1);
    EXPECT_EQ(host.state.hint, "");

    files.btnClearAusteilenClick();
    EXPECT_TRUE(files.Lines().empty());
    // Clearing the lines also has the engine drop its package.
    EXPECT_TRUE(Called("DeletePackage"));
}

TEST_F(FilesTabControllerTest, MenuItemsAndDialogsAddLines) {
    // A menu item adds its path exactly as given, wildcard included.
    files.FileMenuItemClick(dir.Path("Austeilen/*.*"));
    dialogs.AnswerFiles({dir.Path("x/eins.txt"), dir.Path("x/zwei.txt")});
    files.miFileSearchClick();
    dialogs.Answer(dir.Path("Ordner"));
    files.miDirSearchClick();
    // An empty answer counts as cancelled. The next folder dialog has no answer scripted and is
    // cancelled as well. Neither adds a line, but both dialogs are still opened, hence two of
    // each.
    dialogs.AnswerFiles({});
    files.miFileSearchClick();  // cancelled
    files.miDirSearchClick();   // cancelled

    EXPECT_EQ(files.Lines(), (std::vector<std::string>{"Datei: " + dir.Path("Austeilen/*.*"),
                                                       "Datei: " + dir.Path("x/eins.txt"),
                                                       "Datei: " + dir.Path("x/zwei.txt"),
                                                       "Verz.: " + dir.Path("Ordner")}));
    ASSERT_EQ(dialogs.openedMany.size(), 2u);
    EXPECT_EQ(dialogs.openedMany[0].title, "Dateien austeilen");
    // Both kinds of dialog open in the distribute folder.
    EXPECT_EQ(dialogs.openedMany[0].folder, dir.Path("Austeilen"));
    EXPECT_TRUE(dialogs.openedMany[0].mustExist);
    ASSERT_EQ(dialogs.folders.size(), 2u);
    EXPECT_EQ(dialogs.folders[0].title, "Verzeichnis auswählen");
    EXPECT_EQ(dialogs.folders[0].prompt, "Bitte das Verzeichnis auswählen");
    EXPECT_EQ(dialogs.folders[0].folder, dir.Path("Austeilen"));
}

// The start checks run in a fixed order: logged-on students, then the selection, then files. The
// first case lacks both students and files, and the logged-on message alone is shown.
TEST_F(FilesTabControllerTest, StartChecksComeFirstAndLeaveTheButtonEnabled) {
    struct Case {
        const char* name;
        int loggedOn, selected, action;
        const char* box;
    };
    const Case cases[] = {
        {"nobody logged on, no file", 0, 0, kActionDistribute, kNoStudentLoggedOn},
        {"nobody selected, collect", 2, 0, kActionCollect, kNoStudentSelected},
        {"no file", 2, 2, kActionDistribute, kNoFilesChosen},
    };
    // The fixture is reused across cases, so each case shows the tab, sets the engine's counts and
    // clears the records first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowFilesTab(c.action);
        engine.loggedOn = c.loggedOn;
        engine.selected = c.selected;
        log.clear();
        boxes.Clear();
        files.StartTransferClick();
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
        EXPECT_FALSE(Called("Collect"));
        EXPECT_FALSE(Called("Distribute"));
        EXPECT_EQ(files.TransferActive(), 0);
        // A refused start leaves the button enabled with its start caption, so the teacher can try
        // again.
        EXPECT_TRUE(host.state.transferEnabled);
        EXPECT_EQ(host.state.transferCaption, kTransferStartCaption);
    }
}

TEST_F(FilesTabControllerTest, DistributionRunsItsStepsInOrderAndOffersCancel) {
    ShowFilesTab();
    files.AddFileLine("/k/b.txt");
    log.clear();
    files.StartTransferClick();
    // Before distributing, the lists are cleared and repainted, and screen streams and views are
    // closed. Each of the two waits ends before the next begins, and a final repaint follows.
    EXPECT_EQ(log, (std::vector<std::string>{"ClearTransfersAll", "RepaintList", "StopScreenStreamsAll",
                                             "CloseScreenView", "CloseMosaic", "Distribute",
                                             "BeginWait Austeilen: Erstelle Transfer-Datei...", "EndWait",
                                             "BeginWait Austeilen: Initialisiere Transfer...", "EndWait",
                                             "RepaintList"}));
    EXPECT_EQ(engine.distributed, std::vector<std::string>{"Datei: /k/b.txt"});
    EXPECT_EQ(files.TransferActive(), kTransferDistribute);
    EXPECT_EQ(host.state.transferCaption, kTransferCancelCaption);
    // While a distribution runs, the action box and the clear button are disabled, but the
    // transfer button stays enabled to offer cancel.
    EXPECT_FALSE(host.state.actionEnabled);
    EXPECT_FALSE(host.state.clearEnabled);
    EXPECT_TRUE(host.state.transferEnabled);
    EXPECT_TRUE(Boxes().empty());

    // The refresh ends it when nothing runs any more.
    files.SetTransferActive(0);
    EXPECT_EQ(host.state.transferCaption, kTransferStartCaption);
    EXPECT_TRUE(host.state.actionEnabled);
}

// Each row pairs an engine outcome with the one box it should show and the active kind that
// follows. A refused outcome names either the path or the student, whichever the engine filled in.
TEST_F(FilesTabControllerTest, EveryOutcomeOfAStartHasItsMessage) {
    struct Case {
        const char* name;
        int action;
        TExchangeResult result;
        bool refused;
        std::string path, student;
        std::string box;
        int32_t active;
    };
    // An unsendable name is wrapped between the begin and end texts, e.g. begin + "/tmp/ş.zip" +
    // end.
    const std::string unsendable = std::string(kUnsendablePathBegin) + "/tmp/ş.zip" + kUnsendablePathEnd;
    const std::string student = std::string(kUnsendableStudentBegin) + "Ali Şahin" + kUnsendableStudentEnd;
    const Case cases[] = {
        {"package", kActionDistribute, TExchangeResult::PackageFailed, false, "", "", kPackageFailed, 0},
        {"nobody", kActionDistribute, TExchangeResult::NoRecipient, false, "", "", kNoRecipientReady, 0},
        {"name", kActionDistribute, TExchangeResult::NoRecipient, true, "/tmp/ş.zip", "", unsendable, 0},
        {"collect", kActionCollect, TExchangeResult::Started, false, "", "", "", kTransferCollect},
        {"collect nobody", kActionCollect, TExchangeResult::NoRecipient, false, "", "", kNoRecipientReady, 0},
        {"collect name", kActionCollect, TExchangeResult::NoRecipient, true, "", "Ali Şahin", student, 0},
        {"return", kActionReturn, TExchangeResult::Started, false, "", "", "", kTransferReturn},
        {"return no files", kActionReturn, TExchangeResult::NoReturnFiles, false, "", "", kNoReturnFiles, 0},
        {"return nobody", kActionReturn, TExchangeResult::NoRecipient, false, "", "", kNoReturnRecipient, 0},
        {"return name", kActionReturn, TExchangeResult::NoRecipient, true, "/z/ş_(A,B).txt", "",
         std::string(kUnsendablePathBegin) + "/z/ş_(A,B).txt" + kUnsendablePathEnd, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the transfer started by the previous case, since a running transfer refuses any
        // change of action or lines.
        files.SetTransferActive(0);
        ShowFilesTab(c.action);
        files.AddFileLine("/k/b.txt");
        engine.outcome.exchange.result = c.result;
        engine.outcome.exchange.count = 1;
        engine.outcome.refused = c.refused;
        engine.outcome.path = c.path;
        engine.outcome.student = c.student;
        boxes.Clear();
        files.StartTransferClick();
        // An empty expected text means no box at all, as for a successful start.
        EXPECT_EQ(Boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(files.TransferActive(), c.active);
        EXPECT_EQ(host.state.transferCaption, c.active ? kTransferCancelCaption : kTransferStartCaption);
    }
}

TEST_F(FilesTabControllerTest, ReturnWithoutAFolderSaysSoAndStartsNothing) {
    // An empty return folder is refused before any engine call whose name starts with "Return".
    folders.returns.clear();
    ShowFilesTab(kActionReturn);
    files.StartTransferClick();
    EXPECT_EQ(Boxes(), std::vector<std::string>{kNoReturnFolder});
    // `rfind(prefix, 0) == 0` is a starts-with test.
    EXPECT_FALSE(std::any_of(log.begin(), log.end(), [](const std::string& call) { return call.rfind("Return", 0) == 0; }));
}

TEST_F(FilesTabControllerTest, CancelAsksAndCancelsEveryKind) {
    for (int32_t kind : {kTransferDistribute, kTransferCollect, kTransferReturn}) {
        SCOPED_TRACE(kind);
        StartRunning(kind);
        // Answering No leaves the transfer running and cancels nothing; only Yes cancels every
        // transfer and restores the start caption.
        boxes.Answer(kIdNo);
        files.btnTransferClick();
        EXPECT_EQ(Boxes(), std::vector<std::string>{kCancelQuestion});
        EXPECT_EQ(files.TransferActive(), kind);
        EXPECT_FALSE(Called("CancelTransfersAll"));

        boxes.Answer(kIdYes);
        files.btnTransferClick();
        EXPECT_TRUE(Called("CancelTransfersAll"));
        EXPECT_EQ(files.TransferActive(), 0);
        EXPECT_EQ(host.state.transferCaption, kTransferStartCaption);
    }
}

// However a transfer ends (the last student done, or the teacher's cancel),
// the distribution's package goes at once, and a report with something in
// it is shown once, after the event that ended the transfer: an error box
// for files that failed, an information for names that changed.
TEST_F(FilesTabControllerTest, TheEndOfATransferRemovesThePackageAndShowsItsReportOnce) {
    // `failed` and `renamed` choose what the report holds. When both are set, as in "collect
    // cancelled", the failure decides the box caption.
    struct Case {
        const char* name;
        int32_t kind;
        bool cancel;
        bool failed, renamed;
        const char* caption;  // of the box, none when nullptr
    };
    const Case cases[] = {
        {"distribution ends", kTransferDistribute, false, true, false, kErrorCaption},
        {"distribution cancelled", kTransferDistribute, true, true, false, kErrorCaption},
        {"distribution clean", kTransferDistribute, false, false, false, nullptr},
        {"collect renamed", kTransferCollect, false, false, true, kInfoCaption},
        {"collect cancelled", kTransferCollect, true, true, true, kErrorCaption},
        {"return ends", kTransferReturn, false, true, false, kErrorCaption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test keeps its own pointer to the report, so the expected listing can be built after
        // the engine's copy is reset.
        auto report = std::make_shared<CTransferReport>();
        if (c.failed) report->Failed("Anna Berg", "Aufsatz.txt", "keine Antwort");
        if (c.renamed) report->Renamed("Anna Berg", "a?.txt", "a__(Berg,Anna).txt");
        engine.outcome.exchange.report = report;
        StartRunning(c.kind);
        // With the engine's copy gone, the box can only come from the report taken when the
        // transfer started.
        engine.outcome.exchange.report.reset();
        if (c.cancel) {
            boxes.Answer(kIdYes);
            files.btnTransferClick();
            // Drops the cancel question, so only the end report is counted below.
            boxes.Clear();
        } else {
            files.SetTransferActive(0);
        }
        // Only a distribution has a package to delete, and it goes as soon as the transfer ends.
        EXPECT_EQ(Called("DeletePackage"), c.kind == kTransferDistribute);
        // Not inside the list's refresh that ended it.
        EXPECT_TRUE(boxes.Shown().empty());
        // The report box appears only when the work posted to the host is run.
        host.RunPosted();
        if (c.caption == nullptr) {
            EXPECT_TRUE(boxes.Shown().empty());
            continue;
        }
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].caption, c.caption);
        EXPECT_EQ(boxes.Shown()[0].text, TransferReportListing(*report).Text());
        // Once: the next end of nothing shows nothing.
        files.SetTransferActive(0);
        host.RunPosted();
        EXPECT_EQ(boxes.Shown().size(), 1u);
    }
}

// With students connected the end box takes its turn after their boxes,
// not the event loop's next one.
TEST_F(FilesTabControllerTest, TheEndBoxTakesItsTurnAfterTheStudentsBoxes) {
    auto report = std::make_shared<CTransferReport>();
    report->Failed("Anna Berg", "Aufsatz.txt", "keine Antwort");
    engine.outcome.exchange.report = report;
    // With a student server present, the box is queued in the engine's turn list instead of being
    // posted to the host.
    engine.studentServer = true;
    StartRunning(kTransferCollect);
    files.SetTransferActive(0);
    EXPECT_TRUE(host.posted.empty());
    ASSERT_EQ(engine.inTurn.size(), 1u);
    EXPECT_TRUE(boxes.Shown().empty());
    // Running the queued turn shows the report box.
    engine.inTurn[0]();
    ASSERT_EQ(Boxes(), std::vector<std::string>{TransferReportListing(*report).Text()});
}

TEST_F(FilesTabControllerTest, APackageThatCouldNotBePreparedNamesTheFiles) {
    ShowFilesTab();
    files.AddFileLine("/k/b.txt");
    // The failed files follow the text after one blank line, one per line, joined with "\r\n".
    engine.outcome.exchange = {TExchangeResult::PackageFailed, 0, "", {"/k/b.txt", "/k/Mappe/gesperrt.txt"}, nullptr};
    files.StartTransferClick();
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(kPackageFailed) +
                                                "\r\n\r\n/k/b.txt\r\n/k/Mappe/gesperrt.txt"});
    EXPECT_EQ(files.TransferActive(), 0);
}

// Every file there was for the selected students stayed behind: the box
// says which and why, not that nobody could receive them.
TEST_F(FilesTabControllerTest, AReturnWhoseFilesAllStayedBehindShowsWhy) {
    auto report = std::make_shared<CTransferReport>();
    report->Refused("Lösung-ş_(Berg,Anna).txt", kUnsendableReason);
    engine.outcome.exchange = {TExchangeResult::NoRecipient, 0, "", {}, report};
    ShowFilesTab(kActionReturn);
    files.StartTransferClick();
    EXPECT_EQ(Boxes(), std::vector<std::string>{TransferReportListing(*report).Text()});
    EXPECT_EQ(boxes.Shown()[0].caption, kErrorCaption);
    EXPECT_EQ(files.TransferActive(), 0);
}

// The files there are for students who are not logged on: the box that
// says so names them in its details.
TEST_F(FilesTabControllerTest, AReturnForStudentsWhoAreNotThereNamesTheirFiles) {
    auto report = std::make_shared<CTransferReport>();
    // A refused entry for a named student gives the info box with the "no return recipient" text.
    // The details list the student, then the file with its reason, indented by four spaces.
    report->Refused({"Aufsatz_(Claus,Dora).txt", "nicht angemeldet", "Dora Claus", false});
    engine.outcome.exchange = {TExchangeResult::NoRecipient, 0, "", {}, report};
    ShowFilesTab(kActionReturn);
    files.StartTransferClick();
    ASSERT_EQ(Boxes(), std::vector<std::string>{kNoReturnRecipient});
    EXPECT_EQ(boxes.Shown()[0].caption, kInfoCaption);
    EXPECT_EQ(boxes.Shown()[0].details, "Nicht gesendet:\r\nDora Claus\r\n    Aufsatz_(Claus,Dora).txt: nicht angemeldet");
}

// During a transfer, each of these six calls leaves the lines, the kind, the action index and the
// dialogs unchanged. Exactly three of them answer with the "transfer active" box.
TEST_F(FilesTabControllerTest, NothingChangesUnderARunningTransfer) {
    StartRunning(kTransferDistribute);
    const std::vector<std::string> lines = files.Lines();

    files.StartTransferClick();
    files.cbFileActionSelect(kActionCollect, true);
    files.btnClearAusteilenClick();
    files.FileMenuItemClick("/k/neu.txt");
    files.miFileSearchClick();
    files.miDirSearchClick();

    EXPECT_EQ(Boxes(), (std::vector<std::string>{kTransferActiveInfo, kTransferActiveInfo, kTransferActiveInfo}));
    // The streamed `log.front()` is evaluated only when the log is not empty, which is exactly
    // when this expectation fails.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(files.Lines(), lines);
    EXPECT_EQ(files.TransferKind(), kTransferDistribute);
    EXPECT_EQ(host.state.fileActionIndex, kActionDistribute);
    EXPECT_TRUE(dialogs.openedMany.empty());
    EXPECT_TRUE(dialogs.folders.empty());

    // The refresh shows the tab again with the running action: no change.
    files.cbFileActionSelect(kActionDistribute, false);
    EXPECT_FALSE(Called("ClearTransfersAll"));
    EXPECT_EQ(files.Lines(), lines);
}

TEST_F(FilesTabControllerTest, SessionStartPointsBothDialogsAtTheDistributeFolder) {
    ShowFilesTab();
    files.AddFileLine("/k/alte-klasse.txt");
    folders.distribute = dir.Path("Klasse/Austeilen");
    dir.WriteFile("Klasse/Austeilen/neu.txt", "n");
    // A new session drops the old lines. The next show rebuilds the menu from the new distribute
    // folder.
    files.SessionStarted();
    EXPECT_TRUE(files.Lines().empty());
    ShowFilesTab();
    EXPECT_EQ(host.menuBuilds, 2);
    EXPECT_EQ(host.menu.back().caption, "neu.txt");
    // Changed after the session start. The dialogs below still open the folder taken then, not the
    // folder reported at the moment of the click.
    folders.distribute = dir.Path("anders");
    files.miFileSearchClick();
    files.miDirSearchClick();
    EXPECT_EQ(dialogs.openedMany.at(0).folder, dir.Path("Klasse/Austeilen"));
    EXPECT_EQ(dialogs.folders.at(0).folder, dir.Path("Klasse/Austeilen"));
}

}  // namespace
