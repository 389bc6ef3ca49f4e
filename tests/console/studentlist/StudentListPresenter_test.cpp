/*
 * Checks the student list's column tables and the presenter's layout and cell visuals, using the
 * fakes from StudentListPresenterFixture. One test calls GetColumnImage and FindColumn directly;
 * the rest fill rows, call Build so the widths are measured over those rows, and then ask for
 * widths, hit columns, row colours or cell visuals. Where a test changes a user's flags, transfer
 * or state after making its rows, it makes the rows again from row.user before building.
 * FixedTextMeasurer's fixed widths (8 per byte for bold text, 7 for normal) make the expected
 * widths exact.
 */
#include "console/studentlist/StudentListPresenter.h"

#include "console/studentlist/StudentListTexts.h"
#include "console/studentlist/UserListColumns.h"
#include "tests/console/studentlist/StudentListPresenterFixture.h"
#include "tests/support/TransferStates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvtest::MakeUser;
using orvtest::UserFields;

class PresenterTest : public orvtest::StudentListPresenterFixture {
protected:
    // The user is kept in users so the test can reach it later through users[i]. The name uses
    // host.nameChoice, so the short-name test gets short list names.
    StudentRow Row(const UserFields& fields) {
        users.push_back(MakeUser(fields));
        return MakeStudentRow(*users.back(), host.nameChoice);
    }
    std::vector<CKemUserRef> users;
};

// GetColumnImage takes the type, then protected, then on. -1 means no image: CD, USB, Internet and
// exam have none without protection, and the name column, the unknown type 99 and kColEnd have
// none at all. Wake, disconnect, reboot and shutdown use one image in all four states.
TEST(UserListColumns, ImageByProtectionAndStateForEveryType) {
    struct Case {
        int32_t type;
        int32_t images[4];  // unprotected off, on, protected off, on
    };
    const Case cases[] = {
        {kColPcLock, {0, 1, 2, 3}},        {kColPrinterLock, {4, 5, 4, 5}},    {kColSoundLock, {6, 7, 6, 7}},
        {kColCdLock, {-1, -1, 8, 9}},      {kColUsbLock, {-1, -1, 10, 11}},    {kColInternetLock, {-1, -1, 12, 13}},
        {kColSendToAll, {14, 15, 14, 15}}, {kColScreenView, {18, 19, 18, 19}}, {kColMosaic, {20, 21, 20, 21}},
        {kColScreenTcp, {30, 31, 30, 31}}, {kColShare, {28, 29, 28, 29}},      {kColAcceptRemove, {22, 23, 22, 23}},
        {kColWake, {32, 32, 32, 32}},      {kColDisconnect, {24, 24, 24, 24}}, {kColReboot, {25, 25, 25, 25}},
        {kColShutdown, {26, 26, 26, 26}},  {kColExam, {-1, -1, 33, 34}},       {kColName, {-1, -1, -1, -1}},
        {99, {-1, -1, -1, -1}},            {kColEnd, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.images[0], GetColumnImage(c.type, false, false)) << c.type;
        EXPECT_EQ(c.images[1], GetColumnImage(c.type, false, true)) << c.type;
        EXPECT_EQ(c.images[2], GetColumnImage(c.type, true, false)) << c.type;
        EXPECT_EQ(c.images[3], GetColumnImage(c.type, true, true)) << c.type;
    }
    // The table lookup stops at kColEnd and returns null for it, but finds kColSelect along with
    // its title.
    EXPECT_EQ(nullptr, FindColumn(kColEnd));
    ASSERT_NE(nullptr, FindColumn(kColSelect));
    EXPECT_STREQ("Auswählen", FindColumn(kColSelect)->Title);
}

// Icon columns are the icon size plus 4: 28 at size 24 and 36 at size 32. Size 0 falls back to the
// 24 width. The files tab's second column stays at 20, and its last column is four icon columns
// wide: 4 × 28 = 112 and 4 × 36 = 144. The system tab's 114 is the PC name width plus 16, from the
// comment above.
TEST_F(PresenterTest, EachTabHasItsColumnsAndWidths) {
    rows.push_back(Row({.name = "Alle", .pc = "Computer", .isAll = true}));
    rows.push_back(Row({.name = "Meier", .vorname = "Anna-Katharina", .pc = "PC01"}));
    rows.push_back(Row({.name = "Li", .vorname = "Bo", .pc = "RAUM12-PC-LONG"}));
    // Name: bold "Meier, Anna-Katharina" (21 bytes) = 168, beats "Lehrer/Alle" (88); + 8.
    // Comptername: bold "Computer" 64 vs normal "RAUM12-PC-LONG" 98; + 16.
    struct Case {
        int tab;
        int iconSize;
        std::vector<int32_t> types;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {kTabLocks, 24, {19, 0, 1, 2, 3, 4, 5, 23}, {176, 28, 28, 28, 28, 28, 28, 28}},
        {kTabLocks, 32, {19, 0, 1, 2, 3, 4, 5, 23}, {176, 36, 36, 36, 36, 36, 36, 36}},
        {kTabLocks, 0, {19, 0, 1, 2, 3, 4, 5, 23}, {176, 28, 28, 28, 28, 28, 28, 28}},
        {kTabDesktop, 24, {19, 6, 7, 8, 9}, {176, 28, 28, 28, 28}},
        {kTabFiles, 24, {19, 21, 13, 14}, {176, 20, 28, 112}},
        {kTabFiles, 32, {19, 21, 13, 14}, {176, 20, 36, 144}},
        {kTabSystem, 24, {19, 20, 15, 22, 16, 17, 18}, {176, 114, 28, 28, 28, 28, 28}},
    };
    for (const Case& c : cases) {
        // The icon size is read when the columns are built, so it is set before Build.
        host.iconSize = c.iconSize;
        Build(c.tab);
        ASSERT_EQ(static_cast<int>(c.types.size()), presenter.ColumnCount()) << c.tab;
        int sum = 0;
        for (int i = 0; i < presenter.ColumnCount(); ++i) {
            EXPECT_EQ(c.types[static_cast<size_t>(i)], presenter.ColumnDef(i)->Type) << c.tab << " " << i;
            EXPECT_EQ(c.widths[static_cast<size_t>(i)], presenter.ColumnWidth(i)) << c.tab << " " << i;
            sum += presenter.ColumnWidth(i);
        }
        // The row width is the plain sum of the column widths.
        EXPECT_EQ(sum, presenter.GetRowWidth());
    }
}

// With only the all-row, the name column is "Lehrer/Alle" at 11 × 8 = 88, plus 8. A 500-byte name
// is held to kMaxMeasuredTextWidth before the 8 is added.
TEST_F(PresenterTest, NameColumnKeepsTeacherWidthAndCapsLongNames) {
    rows.push_back(Row({.name = "Alle", .pc = "Computer", .isAll = true}));
    Build(kTabLocks);
    EXPECT_EQ(88 + 8, presenter.ColumnWidth(0));
    rows.push_back(Row({.name = std::string(500, 'X'), .vorname = "Y", .pc = "PC01"}));
    Build(kTabLocks);
    EXPECT_EQ(kMaxMeasuredTextWidth + 8, presenter.ColumnWidth(0));
}

// "Schneider-Leutheusser, A." is 25 bytes measured bold at 8 each, giving 200 + 8 = 208.
TEST_F(PresenterTest, ShortNameChoiceMeasuresTheShortForm) {
    host.nameChoice = NameStyle::Short;
    rows.push_back(Row({.name = "Alle", .isAll = true}));
    rows.push_back(Row({.name = "Schneider-Leutheusser", .vorname = "Anna", .pc = "PC01"}));
    Build(kTabLocks);
    EXPECT_EQ("Schneider-Leutheusser, A.", rows[1].listName);
    EXPECT_EQ(8 * 25 + 8, presenter.ColumnWidth(0));
}

// With no columns, the row width is 1. AddColumn accepts repeated types but stops at kMaxColumns
// and returns false from then on. The tab tables stay at eight types or fewer.
TEST_F(PresenterTest, NeverMoreThanSixteenColumns) {
    presenter.ClearColumns();
    EXPECT_EQ(1, presenter.GetRowWidth());
    int added = 0;
    for (int i = 0; i < 20; ++i) added += presenter.AddColumn(kColPcLock, rows, measurer) ? 1 : 0;
    EXPECT_EQ(kMaxColumns, added);
    EXPECT_FALSE(presenter.AddColumn(99, rows, measurer));
    for (int tab = 0; tab < kTabCount; ++tab) EXPECT_LE(TabColumnTypes(tab).size(), 8u);
}

// The columns start at 0, 96, 124, 152 and 180 and end at 208, so 207 falls in column 4. Anything
// below 0 or at 208 and beyond gives -1.
TEST_F(PresenterTest, HitTestFindsTheColumnByRunningWidth) {
    rows.push_back(Row({.name = "Alle", .isAll = true}));
    Build(kTabDesktop);  // 96, 28, 28, 28, 28
    struct Case {
        int x;
        int column;
    };
    const Case cases[] = {{-1, -1}, {0, 0}, {95, 0}, {96, 1}, {123, 1}, {124, 2}, {207, 4}, {208, -1}, {5000, -1}};
    for (const Case& c : cases) EXPECT_EQ(c.column, presenter.ColumnAt(c.x)) << c.x;
}

// A press and release count as a click when neither coordinate moves more than 3 pixels; a move of
// 4 in any direction is not a click.
TEST_F(PresenterTest, ClickToleranceIsThreePixels) {
    struct Case {
        int dx, dy;
        bool click;
    };
    const Case cases[] = {{0, 0, true}, {3, 0, true}, {0, -3, true}, {-3, 3, true},
                          {4, 0, false}, {0, 4, false}, {-4, 0, false}, {0, -4, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.click, StudentListPresenter::IsClick(10, 10, 10 + c.dx, 10 + c.dy)) << c.dx << "," << c.dy;
    }
}

// Text colour follows the user: black when logged on, red when accepted, silver when not logged
// on. Selection turns the background sky blue, except for a not-logged-on row on tabs 0 and 2,
// which keeps the info background. On tab 3 that row shows the selection.
TEST_F(PresenterTest, RowColoursByStateAcceptanceSelectionAndTab) {
    const StudentRow on = Row({.name = "A", .pc = "P1"});
    const StudentRow accepted = Row({.name = "B", .pc = "P2", .accepted = true});
    const StudentRow off = Row({.name = "C", .pc = "P3", .loggedOn = false});
    struct Case {
        const StudentRow* row;
        int tab;
        bool selected;
        RowColors colors;
    };
    const Case cases[] = {
        {&on, 0, false, {kColorBlack, kColorInfoBk}},        {&on, 0, true, {kColorBlack, kColorSkyBlue}},
        {&accepted, 1, true, {kColorRed, kColorSkyBlue}},    {&off, 0, true, {kColorSilver, kColorInfoBk}},
        {&off, 2, true, {kColorSilver, kColorInfoBk}},       {&off, 3, true, {kColorSilver, kColorSkyBlue}},
        {&off, 3, false, {kColorSilver, kColorInfoBk}},
    };
    for (const Case& c : cases) {
        presenter.SetTab(c.tab);
        EXPECT_EQ(c.colors, presenter.GetRowColors(*c.row, c.selected)) << c.row->listName << " " << c.tab;
    }
}

// The name cell is column 0. The all-row reads "Lehrer/Alle" only on the desktop tab, and is bold
// black everywhere. A student in exam mode is bold red.
TEST_F(PresenterTest, NameCellOfAllRowAndExamStudent) {
    const StudentRow all = Row({.name = "Alle", .isAll = true});
    users.push_back(MakeUser({.name = "Kurz", .vorname = "Eva", .pc = "P1"}));
    users.back()->SetBlockFlag(kLockKlausur, true);
    const StudentRow exam = MakeStudentRow(*users.back(), NameStyle::Full);
    struct Case {
        const StudentRow* row;
        int tab;
        std::string text;
        bool bold;
        Rgb color;
    };
    const Case cases[] = {
        {&all, kTabLocks, "Alle", true, kColorBlack},
        {&all, kTabDesktop, "Lehrer/Alle", true, kColorBlack},
        {&all, kTabSystem, "Alle", true, kColorBlack},
        {&exam, kTabLocks, "Kurz, Eva", true, kColorRed},
    };
    for (const Case& c : cases) {
        presenter.SetTab(c.tab);
        const CellVisual cell = presenter.Cell(*c.row, 0, 2, false);
        EXPECT_EQ(CellKind::Text, cell.kind);
        EXPECT_EQ(c.text, cell.text);
        EXPECT_EQ(c.bold, cell.bold);
        EXPECT_EQ(c.color, cell.color);
    }
}

TEST_F(PresenterTest, LockIconsNeedProtectionBeyondSound) {
    rows.push_back(Row({.name = "Alle", .isAll = true}));
    rows.push_back(Row({.name = "Ohne", .pc = "P1"}));
    rows.push_back(Row({.name = "Mit", .pc = "P2", .isProtected = true}));
    rows.push_back(Row({.name = "Weg", .pc = "P3", .loggedOn = false, .isProtected = true}));
    users[0]->SetBlockFlag(kLockPc, true);
    users[2]->SetBlockFlag(kLockInternet, true);
    // The rows are made again so they carry the flags just set on users[0] and users[2].
    for (StudentRow& row : rows) row = MakeStudentRow(*row.user, NameStyle::Full);
    Build(kTabLocks);
    // Columns 1..7 of each row.
    const std::vector<int> expected[] = {
        {1, 4, 6, 8, 10, 12, 33},     // all-row: PC unprotected style, the rest protected
        {0, 4, 6, -1, -1, -1, -1},    // unprotected student
        {2, 4, 6, 8, 10, 13, 33},     // protected, internet locked
        {-1, -1, -1, -1, -1, -1, -1}  // not logged on
    };
    // A protected row gets every lock image. An unprotected student gets only PC, printer and
    // sound. The all-row uses the unprotected image set for PC only. A row that is not logged on
    // gets none.
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int column = 1; column <= 7; ++column) {
            EXPECT_EQ(expected[r][static_cast<size_t>(column - 1)], presenter.Cell(rows[r], column, 4, false).image)
                << "row " << r << " column " << column;
        }
    }
}

// Send and receive change the first image (15 and 16). With TCP on, the fourth image changes and
// the first stays at 14 even while sending. A student's view and mosaic images change only when
// ScreenView is set and the matching window is shown. The all-row follows the windows alone and
// has no fourth image.
TEST_F(PresenterTest, DesktopIconsFollowStreamsAndViews) {
    struct Case {
        bool isAll, send, recv, tcp, view, viewShown, mosaicShown;
        int images[4];
    };
    const Case cases[] = {
        {false, false, false, false, false, false, false, {14, 18, 20, 30}},
        {false, true, false, false, false, false, false, {15, 18, 20, 30}},
        {false, false, true, false, false, false, false, {16, 18, 20, 30}},
        {false, true, false, true, false, false, false, {14, 18, 20, 31}},
        {false, false, false, false, true, true, false, {14, 19, 20, 30}},
        {false, false, false, false, true, false, true, {14, 18, 21, 30}},
        {false, false, false, false, false, true, true, {14, 18, 20, 30}},
        {true, false, false, false, false, true, true, {14, 19, 21, -1}},
    };
    rows.push_back(Row({.name = "Alle", .isAll = true}));
    Build(kTabDesktop);
    // Each case makes a new user, so no flag carries over from the case before it; Build ran once
    // over the all-row.
    for (const Case& c : cases) {
        CKemUserRef user = MakeUser({.name = "S", .pc = "P", .isAll = c.isAll});
        user->ScreenSend = c.send;
        user->ScreenRecv = c.recv;
        user->ScreenTcp = c.tcp;
        user->ScreenView = c.view;
        viewWindows.screen->shown = c.viewShown;
        viewWindows.mosaic->shown = c.mosaicShown;
        const StudentRow row = MakeStudentRow(*user, NameStyle::Full);
        for (int column = 1; column <= 4; ++column) {
            EXPECT_EQ(c.images[column - 1], presenter.Cell(row, column, 2, false).image)
                << "case send=" << c.send << " recv=" << c.recv << " tcp=" << c.tcp << " column " << column;
        }
    }
}

TEST_F(PresenterTest, FilesCellsShowSelectionShareAndProgress) {
    rows.push_back(Row({.name = "Alle", .isAll = true}));
    rows.push_back(Row({.name = "Sel", .pc = "P1"}));
    rows.push_back(Row({.name = "Nicht", .pc = "P2"}));
    users[1]->ShareOpen = true;
    // users[1] keeps its default selection, and the check image it gets below shows that the
    // default is selected.
    users[2]->TransferSelected = false;
    orvtest::TransferStates transfers;
    transfers.Distribution(*users[1]->FileList, 300, 200);
    for (StudentRow& row : rows) row = MakeStudentRow(*row.user, NameStyle::Full);
    Build(kTabFiles);

    const CellVisual title = presenter.Cell(rows[0], 3, 3, false);
    EXPECT_EQ(CellKind::Text, title.kind);
    EXPECT_EQ("Transferfortschritt", title.text);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(kCheckSelected, presenter.Cell(rows[1], 1, 3, false).image);
    EXPECT_EQ(kCheckNotSelected, presenter.Cell(rows[2], 1, 3, false).image);
    EXPECT_EQ(29, presenter.Cell(rows[1], 2, 3, false).image);
    EXPECT_EQ(28, presenter.Cell(rows[2], 2, 3, false).image);
    const CellVisual bar = presenter.Cell(rows[1], 3, 3, false);
    EXPECT_EQ(CellKind::Progress, bar.kind);
    // 200 of 300 gives 66, the fraction rounded down.
    EXPECT_EQ(66, bar.progress);
    EXPECT_EQ(CellKind::Empty, presenter.Cell(rows[2], 3, 3, false).kind);

    // While a transfer is active, the check image moves by kCheckDisabledOffset and the cell is
    // disabled.
    host.transferActive = 1;
    const CellVisual locked = presenter.Cell(rows[1], 1, 3, false);
    EXPECT_EQ(kCheckSelected + kCheckDisabledOffset, locked.image);
    EXPECT_FALSE(locked.enabled);
}

// A transfer in which files failed keeps its mark and the bar of what
// arrived until the next transfer: also when the student has since gone
// (his PC went down half way) or was taken out of the selection.
TEST_F(PresenterTest, AFailedTransferKeepsItsMarkInTheRow) {
    struct Case {
        const char* name;
        bool loggedOn, selected, failed;
        CellKind kind;
    };
    const Case cases[] = {
        {"failed", true, true, true, CellKind::Progress},
        {"failed, gone since", false, true, true, CellKind::Progress},
        {"failed, no longer selected", true, false, true, CellKind::Progress},
        {"complete", true, true, false, CellKind::Progress},
        {"complete, gone since", false, true, false, CellKind::Empty},
    };
    orvtest::TransferStates transfers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.clear();
        rows.push_back(Row({.name = "Alle", .isAll = true}));
        rows.push_back(Row({.name = "Berg", .vorname = "Anna", .pc = "P1"}));
        CKemUser& anna = *users.back();
        // A connection lost after 100 of 300 is the failed case; a full 300 of 300 is the complete
        // one. Both run on the same row layout.
        if (c.failed)
            transfers.ConnectionLost(*anna.FileList, 300, 100);
        else
            transfers.Distribution(*anna.FileList, 300, 300);
        // The state is set after the transfer on the same user, and the row is then made again so
        // it sees both.
        anna.State = c.loggedOn ? kUserLoggedOn : kUserNotConnected;
        anna.TransferSelected = c.selected;
        rows[1] = MakeStudentRow(anna, NameStyle::Full);
        Build(kTabFiles);
        const CellVisual cell = presenter.Cell(rows[1], 3, 2, false);
        EXPECT_EQ(c.kind, cell.kind);
        EXPECT_EQ(c.failed, cell.failed);
        if (c.failed) {
            // 100 of 300 rounds down to 33.
            EXPECT_EQ(33, cell.progress);
            EXPECT_EQ(kTransferFailedMark, cell.text);
        }
        // The other cells of an absent row stay empty.
        if (!c.loggedOn) {
            EXPECT_EQ(CellKind::Empty, presenter.Cell(rows[1], 1, 2, false).kind);
        }
    }
}

TEST_F(PresenterTest, SystemCellsByKindStateAndListSize) {
    const StudentRow all = Row({.name = "Alle", .pc = "Computer", .isAll = true});
    const StudentRow member = Row({.name = "Mit", .vorname = "Glied", .pc = "P1"});
    const StudentRow accepted = Row({.name = "Neu", .pc = "P2", .accepted = true});
    const StudentRow roomOff = Row({.pc = "P3", .loggedOn = false, .computerOnly = true, .mac = "00:11"});
    const StudentRow roomOffNoMac = Row({.pc = "P4", .loggedOn = false, .computerOnly = true});
    const StudentRow roomOn = Row({.pc = "P5", .computerOnly = true, .mac = "00:11"});
    const StudentRow memberOff = Row({.name = "Weg", .pc = "P6", .loggedOn = false});
    rows = {all, member};
    Build(kTabSystem);
    struct Case {
        const StudentRow* row;
        int column;
        int listCount;
        int image;
        bool enabled;
    };
    // The all-row's accept and reboot cells turn disabled when listCount is 1, but its wake cell
    // stays enabled. A computer-only entry's wake cell is enabled only while it is off and has a
    // MAC. Named students get no wake image. An absent member still has its accept image but no
    // disconnect image.
    const Case cases[] = {
        {&all, 2, 5, 27, true},          {&all, 2, 1, 27, false},         {&member, 2, 5, 23, true},
        {&accepted, 2, 5, 22, true},     {&roomOff, 2, 5, -1, true},      {&memberOff, 2, 5, 23, true},
        {&all, 3, 1, 32, true},          {&roomOff, 3, 5, 32, true},      {&roomOffNoMac, 3, 5, 32, false},
        {&roomOn, 3, 5, 32, false},      {&member, 3, 5, -1, true},       {&all, 4, 5, 24, true},
        {&all, 5, 1, 25, false},         {&member, 6, 5, 26, true},       {&memberOff, 4, 5, -1, true},
    };
    for (const Case& c : cases) {
        const CellVisual cell = presenter.Cell(*c.row, c.column, c.listCount, false);
        EXPECT_EQ(c.image, cell.image) << c.row->pc << " column " << c.column;
        // enabled is checked only where the cell has an image.
        if (c.image >= 0) {
            EXPECT_EQ(c.enabled, cell.enabled) << c.row->pc << " column " << c.column;
        }
    }
    // Column 1 shows the PC name, bold for the all-row and empty for an absent member.
    const CellVisual pc = presenter.Cell(all, 1, 5, false);
    EXPECT_EQ("Computer", pc.text);
    EXPECT_TRUE(pc.bold);
    EXPECT_EQ(CellKind::Empty, presenter.Cell(memberOff, 1, 5, false).kind);
}

}  // namespace
