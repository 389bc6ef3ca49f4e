/*
 * Tests StudentListPresenter's click handling on its four tabs, locks, screens, files and system,
 * with recording fakes for the host, the main commands and the student commands. Each Click
 * rebuilds the columns for a tab, clears every recording and passes a row freshly made from the
 * user, so the recorded calls are those of that one click. Results are read from the recorded call
 * strings, the message boxes and the AfterClick value. The last test checks that a click acts on
 * the student a snapshot row was drawn from, even after the list is re-sorted or he has left it.
 */
#include "console/studentlist/StudentListPresenter.h"

#include "classroom/KemUserList.h"
#include "tests/console/studentlist/StudentListPresenterFixture.h"
#include "tests/support/RecordingMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvtest::MakeUser;
using Calls = std::vector<std::string>;

class ClickTest : public orvtest::StudentListPresenterFixture {
protected:
    // The refresh handler writes <refresh> into the student commands' record, so its place among
    // the commands can be checked.
    void SetUp() override {
        mainCommands.log = &host.calls;
        all = MakeUser({.name = "Alle", .pc = "Computer", .isAll = true});
        plain = MakeUser({.name = "Plain", .pc = "PC01"});
        guarded = MakeUser({.name = "Guard", .pc = "PC02", .isProtected = true});
        absent = MakeUser({.name = "Absent", .pc = "PC03", .loggedOn = false});
        accepted = MakeUser({.name = "Guest", .pc = "PC04", .accepted = true});
        room = MakeUser({.pc = "R05", .loggedOn = false, .computerOnly = true});
        rows.push_back(MakeStudentRow(*all, NameStyle::Full));
        presenter.SetRefreshHandler([this] { commands.calls.push_back("<refresh>"); });
    }
    // A null user stands for a click where no entry is; otherwise the row is made from the user's
    // current flags just before the click.
    AfterClick Click(int tab, CKemUser* user, int column, MouseButton button = MouseButton::Left,
                      uint8_t shift = 0) {
        Build(tab);
        host.calls.clear();
        commands.calls.clear();
        boxes.Clear();
        if (!user) return presenter.Click(nullptr, button, column, shift);
        const StudentRow row = MakeStudentRow(*user, NameStyle::Full);
        return presenter.Click(&row, button, column, shift);
    }

    orvtest::RecordingMessageBoxes boxes;
    CKemUserRef all, plain, guarded, absent, accepted, room;
};

// A click counts as acting when either fake recorded a call. On tab 0 only a plain left click
// acts; tabs 1 and 3 reject the other buttons and modifiers shown; on tab 2 the right button and
// Shift with Ctrl act too.
TEST_F(ClickTest, ButtonsAndModifiersThatCountPerTab) {
    struct Case {
        int tab;
        MouseButton button;
        uint8_t shift;
        bool acts;
    };
    const Case cases[] = {
        {0, MouseButton::Left, 0, true},         {0, MouseButton::Right, 0, false},
        {0, MouseButton::Left, kShiftBit, false}, {0, MouseButton::Left, kCtrlBit, false},
        {1, MouseButton::Left, kAltBit, false},  {1, MouseButton::Right, 0, false},
        {3, MouseButton::Middle, 0, false},      {3, MouseButton::Left, kShiftBit, false},
        {2, MouseButton::Right, 0, true},        {2, MouseButton::Left, kShiftBit | kCtrlBit, true},
    };
    const int columnOf[] = {1, 2, 1, 4};  // PC lock, screen view, select, disconnect
    for (const Case& c : cases) {
        Click(c.tab, plain.Get(), columnOf[c.tab], c.button, c.shift);
        EXPECT_EQ(c.acts, !commands.calls.empty() || !host.calls.empty()) << "tab " << c.tab;
    }
}

// Column 0 and a click beside the entries do nothing on every tab; a student who is not logged on
// is ignored on the first three tabs, but on the system tab can still be removed from the class,
// which asks for a refresh.
TEST_F(ClickTest, NameColumnNoEntryAndAbsentRowsDoNothing) {
    for (int tab = 0; tab < kTabCount; ++tab) {
        EXPECT_EQ(AfterClick::Nothing, Click(tab, plain.Get(), 0)) << tab;
        EXPECT_EQ(AfterClick::Nothing, Click(tab, nullptr, 1)) << tab;
        EXPECT_TRUE(commands.calls.empty() && host.calls.empty()) << tab;
    }
    for (int tab = 0; tab < 3; ++tab) {
        EXPECT_EQ(AfterClick::Nothing, Click(tab, absent.Get(), 1)) << tab;
        EXPECT_TRUE(commands.calls.empty() && host.calls.empty()) << tab;
    }
    EXPECT_EQ(AfterClick::Refresh, Click(3, absent.Get(), 2));
    EXPECT_EQ(Calls{"RemoveUserFromClass Absent"}, host.calls);
}

// The last number is the new state, taken from the student's current lock, so two clicks turn it
// on and off; on the IsAll row the state comes from that row's own flag.
TEST_F(ClickTest, LocksToggleOneStudentOrAll) {
    EXPECT_EQ(AfterClick::Repaint, Click(0, plain.Get(), 1));
    EXPECT_EQ((Calls{"SetBlock Plain 1 1"}), commands.calls);
    EXPECT_EQ(AfterClick::Repaint, Click(0, plain.Get(), 1));
    EXPECT_EQ((Calls{"SetBlock Plain 1 0"}), commands.calls);
    all->SetBlockFlag(kLockSound, true);
    Click(0, all.Get(), 3);
    EXPECT_EQ((Calls{"SetBlockAll 3 0"}), commands.calls);
    // Beyond sound a student needs protection.
    for (int column = 4; column <= 7; ++column) {
        EXPECT_EQ(AfterClick::Nothing, Click(0, plain.Get(), column));
        EXPECT_TRUE(commands.calls.empty() && host.calls.empty());
    }
    Click(0, guarded.Get(), 6);
    EXPECT_EQ((Calls{"SetBlock Guard 6 1"}), commands.calls);
}

// Any dialog result other than closed sets the exam lock for all and turns on the host's exam
// mode; clearing the data partition comes before the reboot when both are chosen. The dialog is
// shown first in every case.
TEST_F(ClickTest, ExamModeForAllByDialogResult) {
    struct Case {
        int result;
        Calls commands;
        bool examMode;
    };
    const Case cases[] = {
        {kExamClosed, {}, false},
        {kExamNothing, {"SetBlockAll 7 1"}, true},
        {kExamReboot, {"SetBlockAll 7 1", "RebootAll"}, true},
        {kExamClear, {"SetBlockAll 7 1", "ClearDataPartitionAll"}, true},
        {kExamClearAndReboot, {"SetBlockAll 7 1", "ClearDataPartitionAll", "RebootAll"}, true},
    };
    for (const Case& c : cases) {
        host.examMode = false;
        mainCommands.examDialogResult = c.result;
        Click(0, all.Get(), 7);
        EXPECT_EQ(c.commands, commands.calls) << c.result;
        EXPECT_EQ(c.examMode, host.examMode) << c.result;
        EXPECT_EQ("ShowExamDialog", host.calls.at(0));
    }
}

// Turning exam mode off needs no dialog; the host's caption and header are updated both before and
// after the mode changes.
TEST_F(ClickTest, ExamModeOffShowsNoDialog) {
    all->SetBlockFlag(kLockKlausur, true);
    host.examMode = true;
    Click(0, all.Get(), 7);
    EXPECT_EQ((Calls{"SetBlockAll 7 0"}), commands.calls);
    EXPECT_EQ((Calls{"UpdateCaption", "UpdateListHeader", "ExamMode=0", "UpdateCaption", "UpdateListHeader"}),
              host.calls);
}

// For one student the host's exam mode follows AnyExamMode of the whole list after the click.
TEST_F(ClickTest, StudentExamModeFollowsTheWholeList) {
    mainCommands.examDialogResult = kExamClearAndReboot;
    commands.anyExamMode = true;
    Click(0, guarded.Get(), 7);
    EXPECT_EQ((Calls{"SetBlock Guard 7 1", "ClearDataPartition Guard", "Reboot Guard"}), commands.calls);
    EXPECT_TRUE(host.examMode);
    commands.anyExamMode = false;
    Click(0, guarded.Get(), 7);
    EXPECT_EQ((Calls{"SetBlock Guard 7 0"}), commands.calls);
    EXPECT_FALSE(host.examMode);
}

// While a transfer runs, a right click in any column of tab 1 shows only the notice box.
TEST_F(ClickTest, DesktopClicksDuringTransferOnlyInform) {
    host.transferActive = 2;
    for (int column : {0, 1, 2, 3, 4}) {
        EXPECT_EQ(AfterClick::Nothing, Click(1, plain.Get(), column, MouseButton::Right));
        const auto shown = boxes.Shown();
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ("Der Dateitransfer ist zur Zeit aktiv.\r\nVersuchen Sie es später noch einmal.", shown[0].text);
        EXPECT_TRUE(host.calls.empty());
        EXPECT_TRUE(commands.calls.empty());
    }
}

// Column 1 on tab 1 starts a broadcast from the clicked row and receivers for all; a click on the
// current sender stops all streams. When the sender does not start, the streams are stopped
// without a refresh; with nobody logged on the click only stops.
TEST_F(ClickTest, BroadcastStartsAndSecondClickStops) {
    commands.loggedOn = 3;
    EXPECT_EQ(AfterClick::Repaint, Click(1, all.Get(), 1));
    EXPECT_EQ((Calls{"StartScreenSender Alle", "StartScreenReceiversAll", "<refresh>"}), commands.calls);
    plain->ScreenSend = true;
    Click(1, plain.Get(), 1);
    EXPECT_EQ((Calls{"StopScreenStreamsAll", "<refresh>"}), commands.calls);
    plain->ScreenSend = false;
    commands.senderStarts = false;
    Click(1, plain.Get(), 1);
    EXPECT_EQ((Calls{"StartScreenSender Plain", "StopScreenStreamsAll"}), commands.calls);
    commands.loggedOn = 0;
    Click(1, plain.Get(), 1);
    EXPECT_EQ((Calls{"StopScreenStreamsAll", "<refresh>"}), commands.calls);
}

// The views stop the streams once more as a view opens, and close only a
// view that is shown.
TEST_F(ClickTest, ScreenViewForAllTogglesTheView) {
    commands.screenViews = 2;
    viewWindows.mosaic->shown = true;
    Click(1, all.Get(), 2);
    // With the mosaic shown, it is closed before the screen view opens at its first student.
    EXPECT_EQ((Calls{"StopScreenStreamsAll", "SetScreenViewAll 1", "StopScreenStreamsAll"}), commands.calls);
    EXPECT_EQ((Calls{"CloseMosaic", "ShowScreenView first"}), host.calls);
    // Views are on for two students, so the second click turns them all off and closes the view.
    Click(1, all.Get(), 2);
    EXPECT_EQ((Calls{"StopScreenStreamsAll", "SetScreenViewAll 0"}), commands.calls);
    EXPECT_EQ((Calls{"CloseScreenView"}), host.calls);
    // The mosaic for all with nobody to show closes the view and opens nothing.
    commands.screenViews = 0;
    viewWindows.screen->shown = true;
    Click(1, all.Get(), 3);
    EXPECT_EQ((Calls{"CloseScreenView"}), host.calls);
}

TEST_F(ClickTest, ScreenViewForOneStudent) {
    viewWindows.mosaic->shown = true;
    // Opening the view for one student first switches every view flag off, then sets only this
    // student's.
    Click(1, plain.Get(), 2);
    EXPECT_EQ((Calls{"StopScreenStreamsAll", "SetScreenViewAll 0", "SetScreenView Plain 1", "StopScreenStreamsAll"}),
              commands.calls);
    EXPECT_EQ((Calls{"CloseMosaic", "ShowScreenView Plain"}), host.calls);
    // Shown: the second click takes the student out, and the last one out closes it.
    commands.screenViews = 0;
    Click(1, plain.Get(), 2);
    EXPECT_EQ((Calls{"StopScreenStreamsAll", "SetScreenView Plain 0"}), commands.calls);
    EXPECT_EQ((Calls{"CloseScreenView"}), host.calls);
}

TEST_F(ClickTest, MosaicForOneStudent) {
    viewWindows.mosaic->shown = true;
    viewWindows.screen->shown = true;
    // The mosaic sets the clicked student's flag without clearing the others, and replaces a
    // screen view that is shown.
    Click(1, plain.Get(), 3);
    EXPECT_EQ((Calls{"StopScreenStreamsAll", "SetScreenView Plain 1", "StopScreenStreamsAll"}), commands.calls);
    EXPECT_EQ((Calls{"CloseScreenView", "ShowMosaic"}), host.calls);
    // One student still has the flag: the mosaic stays.
    commands.screenViews = 1;
    Click(1, plain.Get(), 3);
    EXPECT_EQ((Calls{"StopScreenStreamsAll", "SetScreenView Plain 0"}), commands.calls);
    EXPECT_TRUE(host.calls.empty());
}

// 167772165 is 0x0A000105 in decimal, the peer in host order, and 4294967295 is 0xFFFFFFFF. A
// failing local receiver stops all streams as the fourth call; a TCP view already running is
// stopped, and the IsAll row has no TCP view.
TEST_F(ClickTest, TcpViewStartsWithPeerInHostOrderAndStopsOnFailure) {
    Click(1, plain.Get(), 4);
    EXPECT_EQ((Calls{"StopScreenStreamsAll", "StartScreenSendTcp Plain 4294967295 3865 3865",
                     "StartLocalScreenRecvTcp 167772165 3865 3865", "<refresh>"}),
              commands.calls);
    commands.localRecvStarts = false;
    Click(1, plain.Get(), 4);
    EXPECT_EQ("StopScreenStreamsAll", commands.calls.at(3));
    plain->ScreenTcp = true;
    Click(1, plain.Get(), 4);
    EXPECT_EQ((Calls{"StopScreenStreamsAll", "<refresh>"}), commands.calls);
    EXPECT_EQ(AfterClick::Nothing, Click(1, all.Get(), 4));
}

// Selection toggles from the current flag, and while a transfer runs only a repaint is asked. The
// exchange share for all opens and closes through the host; for one student a failed open records
// nothing, and closing when no share stays open also closes the exchange share.
TEST_F(ClickTest, FilesSelectionAndShare) {
    all->TransferSelected = true;
    Click(2, all.Get(), 1);
    EXPECT_EQ((Calls{"SetTransferSelectedAll 0"}), commands.calls);
    Click(2, plain.Get(), 1, MouseButton::Right);
    EXPECT_EQ((Calls{"SetTransferSelected Plain 0"}), commands.calls);
    host.transferActive = 1;
    EXPECT_EQ(AfterClick::Repaint, Click(2, plain.Get(), 1));
    EXPECT_TRUE(commands.calls.empty());
    host.transferActive = 0;

    Click(2, all.Get(), 2);
    EXPECT_EQ((Calls{"OpenExchangeShare"}), host.calls);
    EXPECT_EQ((Calls{"SetShareOpenAll 1"}), commands.calls);
    Click(2, all.Get(), 2);
    EXPECT_EQ((Calls{"CloseExchangeShare"}), host.calls);

    mainCommands.openShareSucceeds = false;
    Click(2, plain.Get(), 2);
    EXPECT_TRUE(commands.calls.empty());
    mainCommands.openShareSucceeds = true;
    Click(2, plain.Get(), 2);
    EXPECT_EQ((Calls{"SetShareOpen Plain 1"}), commands.calls);
    commands.sharesOpen = 0;
    Click(2, plain.Get(), 2);
    EXPECT_EQ((Calls{"SetShareOpen Plain 0"}), commands.calls);
    EXPECT_EQ((Calls{"CloseExchangeShare"}), host.calls);
    EXPECT_EQ(AfterClick::Repaint, Click(2, plain.Get(), 3));
}

// The IsAll row has no action in column 1; an accepted guest is added to the class and a student
// in it removed, a room computer can only be woken, and an absent student cannot be disconnected
// or shut down.
TEST_F(ClickTest, SystemCommandsByRowAndState) {
    struct Case {
        CKemUser* user;
        int column;
        Calls host;
    };
    const Case cases[] = {
        {all.Get(), 1, {}},
        {all.Get(), 2, {"PopupAddDelAllUser"}},
        {all.Get(), 3, {"WakeAllUsers"}},
        {all.Get(), 4, {"DisconnectAllUsers"}},
        {all.Get(), 5, {"RebootAllUsers"}},
        {all.Get(), 6, {"ShutdownAllUsers"}},
        {accepted.Get(), 2, {"AddUserToClass Guest"}},
        {plain.Get(), 2, {"RemoveUserFromClass Plain"}},
        {room.Get(), 2, {}},
        {plain.Get(), 3, {}},
        {room.Get(), 3, {"WakeUser R05"}},
        {absent.Get(), 4, {}},
        {plain.Get(), 4, {"DisconnectUser Plain"}},
        {plain.Get(), 5, {"RebootUser Plain"}},
        {plain.Get(), 6, {"ShutdownUser Plain"}},
        {absent.Get(), 6, {}},
    };
    for (const Case& c : cases) {
        Click(3, c.user, c.column);
        EXPECT_EQ(c.host, host.calls) << orvtest::NameOf(c.user) << " column " << c.column;
    }
}

// A click on the tab already handled returns false and leaves the status unchanged, so
// statusChanges stays at 1.
TEST_F(ClickTest, TabClickIgnoresTheTabAlreadyHandled) {
    EXPECT_TRUE(presenter.TabClick(2));
    EXPECT_EQ("Dateien Austeilen, Einsammeln und Zurückgeben", host.status);
    EXPECT_FALSE(presenter.TabClick(2));
    EXPECT_EQ(1, host.statusChanges);
    EXPECT_TRUE(presenter.TabClick(0));
    EXPECT_EQ("PC Sperren einstellen", host.status);
}

// The list is drawn from a snapshot; the server thread may re-sort or shrink
// the list before the teacher's click arrives. The click must reach the
// student that was drawn in that row.
TEST(StudentSnapshot, ClickActsOnTheDrawnStudentAfterResortAndRemoval) {
    CKemUserList list;
    CKemUser* allRow = new CKemUser("Alle", "", "", "Computer");
    allRow->IsAll = true;
    allRow->State = kUserLoggedOn;
    list.Add(allRow);
    for (const char* name : {"Adam", "Berta", "Carl"}) {
        CKemUser* user = new CKemUser(name, "X", "", std::string("PC-") + name);
        user->State = kUserLoggedOn;
        list.Add(user);
    }
    // The snapshot's row 0 is the IsAll row, so row 2 is the second student, Berta.
    const std::vector<StudentRow> rows = TakeStudentSnapshot(list, NameStyle::Full, true);
    ASSERT_EQ(4u, rows.size());
    ASSERT_EQ("Berta, X", rows[2].listName);

    // Adam logs off: the sort moves him behind the others, so row 2 now holds Carl.
    list.GetUser(1)->State = kUserNotConnected;
    // Sorting moves the logged-off student behind the others, so the list's position 2 no longer
    // matches the snapshot.
    list.Sort();
    ASSERT_EQ("Carl", list.GetUser(2)->Name);

    orvtest::FakeStudentListHost host;
    orvtest::RecordingMainCommands mainCommands;
    orvtest::RecordingStudentCommands commands;
    ConsoleViews views(commands, {});
    orvtest::FixedTextMeasurer measurer;
    StudentListPresenter presenter(host, views, mainCommands, commands);
    presenter.BuildColumns(rows, measurer);
    {
        // CSaveUser takes row 2 of the snapshot; the click acts on its Berta, not on Carl now at
        // that list position.
        CSaveUser saved(rows, 2);
        presenter.Click(saved.Row(), MouseButton::Left, 1, 0);
    }
    EXPECT_EQ((Calls{"SetBlock Berta 1 1"}), commands.calls);

    // Berta leaves the list altogether; the row's reference keeps her alive.
    CKemUser* berta = rows[2].user.Get();
    // After Delete the list no longer holds Berta, yet the row's reference still reaches her, and
    // the second click sends the lock off.
    list.Delete(berta, true);
    EXPECT_FALSE(list.Contains(berta));
    commands.calls.clear();
    presenter.Click(&rows[2], MouseButton::Left, 1, 0);
    EXPECT_EQ((Calls{"SetBlock Berta 1 0"}), commands.calls);
    // An index past the four rows gives no user.
    EXPECT_EQ(nullptr, CSaveUser(rows, 7).Get());
}

}  // namespace
