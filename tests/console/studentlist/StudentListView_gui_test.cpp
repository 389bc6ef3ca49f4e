/*
 * Exercises the student list view through real Qt mouse events, tab changes and grabs of its
 * viewport's pixels. The fixture fills a user list with the "Alle" entry first, then Adam and
 * Berta logged on and Carl not connected. It attaches a tab bar, shows and refreshes the view,
 * then clears the host's log so each test sees only its own calls. Fakes for the host, the student
 * commands and the view windows record every request as a string, and the tests compare those
 * strings. The last test drives the exam options dialog alone, answering it from a zero-delay
 * timer that runs inside its modal loop.
 */
#include "console/studentlist/StudentListView.h"

#include "classroom/FileList.h"
#include "classroom/KemUserList.h"
#include "console/dialogs/KlausurOptionsDialog.h"
#include "console/views/ConsoleViews.h"
#include "tests/support/FakeViewWindows.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/StudentListFakes.h"
#include "tests/support/TransferStates.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Mouse events as the window system would deliver them to the list.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    // Press and double-click report the button as held, while release and move report no button
    // held, which is how the window system delivers them.
    const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const Qt::MouseButtons buttons = down ? Qt::MouseButtons(button) : Qt::NoButton;
    // The global position is mapped from the widget, so it agrees with the local point for any
    // code that reads either one.
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

bool Contains(const Calls& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class StudentListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The "Alle" entry goes in first and is marked IsAll and logged on, so the students follow
        // it and Adam sits at list index 1.
        CKemUser* all = new CKemUser("Alle", "", "", "Computer");
        all->IsAll = true;
        all->State = kUserLoggedOn;
        list.Add(all);
        AddStudent("Adam", true);
        AddStudent("Berta", true);
        AddStudent("Carl", false);
        tabs = StudentListView::MakeTabBar(nullptr);
        view.AttachTabBar(tabs);
        view.resize(500, 300);
        view.show();
        // Rows are built once before any test reads Rows(). Clearing host.calls afterwards drops
        // the calls made by this setup.
        view.RefreshUserList();
        host.calls.clear();
    }
    // Only the tab bar is deleted here, since MakeTabBar(nullptr) gives it no parent.
    void TearDown() override { delete tabs; }
    void AddStudent(const char* name, bool loggedOn) {
        CKemUser* user = new CKemUser(name, "X", "", std::string("PC-") + name);
        user->State = loggedOn ? kUserLoggedOn : kUserNotConnected;
        list.Add(user);
    }
    // Searches the view's drawn rows, not the list, so the index stays the one on screen after the
    // list is resorted. Returns -1 when no row has the name.
    int RowOf(const std::string& name) const {
        for (size_t i = 0; i < view.Rows().size(); ++i) {
            if (view.Rows()[i].user->Name == name) return static_cast<int>(i);
        }
        return -1;
    }
    QPoint CellCentre(int row, int column) const { return view.CellRect(row, column).center(); }
    void ClickAt(QPoint press, QPoint release, Qt::MouseButton button = Qt::LeftButton) {
        SendMouse(view.viewport(), QEvent::MouseButtonPress, press, button);
        SendMouse(view.viewport(), QEvent::MouseButtonRelease, release, button);
    }

    // Members are built in declaration order: the application, then the fakes, then views, which
    // takes the windows moved out of viewWindows, and view last because it refers to all of them.
    // viewWindows.screen and mosaic are still read by the tests after that move.
    QApplication& app = orvtest::GuiApplication();
    orvtest::FakeStudentListHost host;
    orvtest::RecordingMainCommands mainCommands;
    orvtest::RecordingStudentCommands commands;
    orvtest::FakeViewWindows viewWindows{host.calls};
    ConsoleViews views{commands, std::move(viewWindows.windows)};
    CKemUserList list;
    StudentListView view{host, views, mainCommands, commands, &list};
    QTabBar* tabs = nullptr;
};

// Column 1 of the default tab runs SetBlock with the student's name, the column and a value of 1.
// The hint then shows in the host's status line.
TEST_F(StudentListViewTest, ClickOnCellRunsItsCommandAndShowsHint) {
    const int row = RowOf("Berta");
    ClickAt(CellCentre(row, 1), CellCentre(row, 1));
    EXPECT_EQ((Calls{"SetBlock Berta 1 1"}), commands.calls);
    EXPECT_EQ("PC von \"X Berta\" entsperren  (Schutz ist aus)", host.status);
}

// A release 4 pixels away on either axis cancels the click, while (3,3), about 4.2 pixels away,
// still counts. The tolerance is therefore per axis, not by distance.
TEST_F(StudentListViewTest, ReleaseFourPixelsAwayIsNoClick) {
    const int row = RowOf("Adam");
    const QPoint at = CellCentre(row, 1);
    ClickAt(at, at + QPoint(4, 0));
    ClickAt(at, at + QPoint(0, 4));
    EXPECT_TRUE(commands.calls.empty());
    ClickAt(at, at + QPoint(3, 3));
    EXPECT_EQ((Calls{"SetBlock Adam 1 1"}), commands.calls);
}

// The double-click event counts as a second press, so the block value goes from 1 on the first
// click to 0 on the second.
TEST_F(StudentListViewTest, DoubleClickIsTwoClicks) {
    const QPoint at = CellCentre(RowOf("Adam"), 1);
    ClickAt(at, at);
    SendMouse(view.viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    SendMouse(view.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton);
    EXPECT_EQ((Calls{"SetBlock Adam 1 1", "SetBlock Adam 1 0"}), commands.calls);
}

// The row index is taken before Aaron joins. After Sort the list's entry at that index is Aaron,
// but the click still reaches Adam, because the view acts on its own row snapshot until the next
// refresh.
TEST_F(StudentListViewTest, ClickActsOnTheDrawnRowWhenTheListWasResorted) {
    const int row = RowOf("Adam");
    // Aaron logs on on the server thread: the list is sorted again before
    // any refresh, so the list's entry at Adam's row is Aaron now.
    AddStudent("Aaron", true);
    list.Sort();
    ASSERT_EQ("Aaron", list.GetUser(row)->Name);
    ClickAt(CellCentre(row, 1), CellCentre(row, 1));
    EXPECT_EQ((Calls{"SetBlock Adam 1 1"}), commands.calls);
}

// Changing the tab bar's index in code must update the presenter just as a click does: the files
// tab has 4 columns and the locks tab has 8.
TEST_F(StudentListViewTest, TabBarChangesByProgramKeepTheClickedTabInStep) {
    tabs->setCurrentIndex(kTabFiles);
    EXPECT_EQ(kTabFiles, view.Presenter().Tab());
    EXPECT_EQ(4, view.Presenter().ColumnCount());
    EXPECT_EQ("Dateien Austeilen, Einsammeln und Zurückgeben", host.status);
    tabs->setCurrentIndex(kTabLocks);  // the main window opening a class
    EXPECT_EQ(8, view.Presenter().ColumnCount());
    tabs->setCurrentIndex(kTabFiles);  // the teacher clicks the same tab again
    EXPECT_EQ(kTabFiles, view.Presenter().Tab());
    EXPECT_EQ(4, view.Presenter().ColumnCount());
    // Selecting the files tab again after the program's switch still reaches the host as controls
    // for tab 2.
    EXPECT_TRUE(Contains(host.calls, "ApplyTabControls 2"));
}

TEST_F(StudentListViewTest, SecondDisplayColumnHitsTheSameColumns) {
    // Adds twenty students named S100 to S119, since 'S' plus a std::string gives "S100".
    for (int i = 0; i < 20; ++i) AddStudent(('S' + std::to_string(100 + i)).c_str(), true);
    view.RefreshUserList();
    // The width fits two rows side by side plus 40 pixels, and the height fits 8 items, so the 23
    // rows must spill into a second display column.
    view.resize(2 * view.GetRowWidth() + 40, 8 * view.Presenter().ItemHeight());
    view.SetDisplayColumns(2);
    QApplication::processEvents();
    int row = -1;
    for (int i = 0; i < static_cast<int>(view.Rows().size()); ++i) {
        const QRect rect = view.visualRect(view.model()->index(i, 0));
        // Picks the first row drawn in the second display column: its left edge is past 0 and its
        // bottom is inside the viewport.
        if (rect.left() > 0 && rect.bottom() < view.viewport()->height()) {
            row = i;
            break;
        }
    }
    ASSERT_GE(row, 0);
    const QPoint at = CellCentre(row, 2);
    // Although the point lies to the right of the whole first display column, hit-testing maps it
    // back to cell column 2, and the click names that column.
    EXPECT_EQ(2, view.ColumnAtPoint(at));
    ClickAt(at, at);
    EXPECT_EQ((Calls{"SetBlock " + view.Rows()[static_cast<size_t>(row)].user->Name + " 2 1"}), commands.calls);
}

// With no one logged on, one refresh stops every screen stream and closes both views that were
// shown.
TEST_F(StudentListViewTest, RefreshWithNobodyLoggedOnClosesTheViews) {
    commands.loggedOn = 0;
    viewWindows.screen->shown = true;
    viewWindows.mosaic->shown = true;
    view.RefreshUserList();
    EXPECT_TRUE(Contains(commands.calls, "StopScreenStreamsAll"));
    EXPECT_TRUE(Contains(host.calls, "CloseScreenView"));
    EXPECT_TRUE(Contains(host.calls, "CloseMosaic"));
}

// The screen view's close handler calls RefreshUserList twice more. A maxDepth of 1 shows those
// nested refreshes ran after the handler returned, not inside it. The result is three runs, each
// closing the view once and applying tab 0's controls once.
TEST_F(StudentListViewTest, RefreshAskedDuringRefreshRunsAfterIt) {
    commands.loggedOn = 0;
    int closes = 0;
    int depth = 0;
    int maxDepth = 0;
    viewWindows.screen->shown = true;
    viewWindows.screen->onClose = [&] {
        ++closes;
        maxDepth = std::max(maxDepth, ++depth);
        if (closes < 3) {
            // The view's close handler refreshes; the view is open again by then.
            viewWindows.screen->shown = true;
            view.RefreshUserList();
        }
        --depth;
    };
    host.calls.clear();
    view.RefreshUserList();
    EXPECT_EQ(3, closes);
    EXPECT_EQ(1, maxDepth);
    EXPECT_EQ(3, std::count(host.calls.begin(), host.calls.end(), "ApplyTabControls 0"));
}

// A one-pixel move within the same cell leaves statusChanges unchanged, so the hint is set only on
// entering a new cell.
TEST_F(StudentListViewTest, HoverShowsHintOnlyWhenTheCellChanges) {
    const int row = RowOf("Carl");
    SendMouse(view.viewport(), QEvent::MouseMove, CellCentre(row, 3), Qt::NoButton);
    EXPECT_EQ("\"X Carl\" ist nicht angemeldet", host.status);
    const int changes = host.statusChanges;
    SendMouse(view.viewport(), QEvent::MouseMove, CellCentre(row, 3) + QPoint(1, 0), Qt::NoButton);
    EXPECT_EQ(changes, host.statusChanges);
}

// With every row selected, Adam's cell is drawn in the selection colour, while Carl, who is not
// connected, keeps the list's background. On the system tab Carl is drawn as selected too.
TEST_F(StudentListViewTest, SelectedRowsAreSkyBlueOnlyWhenLoggedOn) {
    view.selectAll();
    QApplication::processEvents();
    const QImage image = view.viewport()->grab().toImage();
    // The sample point lies 2 pixels left of column 0's right edge, on the row's vertical centre.
    const QPoint on = CellCentre(RowOf("Adam"), 0) + QPoint(view.Presenter().ColumnWidth(0) / 2 - 2, 0);
    const QPoint off = CellCentre(RowOf("Carl"), 0) + QPoint(view.Presenter().ColumnWidth(0) / 2 - 2, 0);
    EXPECT_EQ(QColor(166, 202, 240), image.pixelColor(on));
    EXPECT_EQ(QColor(255, 255, 225), image.pixelColor(off));
    tabs->setCurrentIndex(kTabSystem);
    view.selectAll();
    QApplication::processEvents();
    const QImage system = view.viewport()->grab().toImage();
    EXPECT_EQ(QColor(166, 202, 240), system.pixelColor(CellCentre(RowOf("Carl"), 0) +
                                                      QPoint(view.Presenter().ColumnWidth(0) / 2 - 2, 0)));
}

// Distribution with 50 of 100 gives 50 percent. The pixel left of the computed split is green and
// the pixel at the split is red, while the pixel just above the bar shows the background.
TEST_F(StudentListViewTest, TransferBarSplitsGreenAndRed) {
    // Index 1 is Adam because "Alle" holds index 0.
    CKemUser* adam = list.GetUser(1);
    orvtest::TransferStates transfers;
    transfers.Distribution(*adam->FileList, 100, 50);
    tabs->setCurrentIndex(kTabFiles);
    QApplication::processEvents();
    const int row = RowOf("Adam");
    const QRect cell = view.CellRect(row, 3);
    const QRect rowRect = view.visualRect(view.model()->index(row, 0));
    const int left = cell.left() + 2;
    // rowRect.right() + 1 is the exclusive right edge, since QRect::right() is left + width - 1.
    // The bar ends 6 pixels before it.
    const int right = rowRect.right() + 1 - 6;
    const ProgressBar bar = DrawProgressBar(left, rowRect.top(), right, rowRect.bottom() + 1, 50);
    const QImage image = view.viewport()->grab().toImage();
    const int y = (bar.top + bar.bottom) / 2;
    EXPECT_EQ(QColor(0, 128, 0), image.pixelColor(bar.split - 1, y));
    EXPECT_EQ(QColor(255, 0, 0), image.pixelColor(bar.split, y));
    EXPECT_EQ(QColor(255, 255, 225), image.pixelColor(bar.split, bar.top - 1));
}

// The transfer bar of a row, as drawn: the pixel column where green turns
// red, or the bar's right end when it is all green.
int DrawnSplit(const QImage& image, const QRect& cell, const QRect& rowRect) {
    // Uses the same bar bounds the tests pass to DrawProgressBar and scans the row's middle line
    // for the first pixel that is not green.
    const int left = cell.left() + 2;
    const int right = rowRect.right() + 1 - 6;
    const int y = (rowRect.top() + rowRect.bottom()) / 2;
    for (int x = left; x < right; ++x)
        if (image.pixelColor(x, y) != QColor(0, 128, 0)) return x;
    return right;
}

// Sets up three transfer states. A finished empty list reports 100, 300 of 1000 distributed
// reports 30, and a transfer cancelled at 400 of 1000 reports 40. Each row's drawn split must
// match the split DrawProgressBar computes from that percentage.
TEST_F(StudentListViewTest, RowsDrawWhatTheirTransferListsReport) {
    orvtest::TransferStates transfers;
    struct Case {
        const char* name;
        std::function<void(TFileList&)> make;
        int percent;
    };
    const Case cases[] = {
        {"Carl", [](TFileList& l) { orvtest::TransferStates::FinishedEmpty(l); }, 100},
        {"Berta", [&](TFileList& l) { transfers.Distribution(l, 1000, 300); }, 30},
        {"Adam", [&](TFileList& l) { transfers.Cancelled(l, 1000, 400); }, 40},
    };
    list.GetUser(RowOf("Carl"))->State = kUserLoggedOn;  // only logged-on students show a bar
    for (const Case& c : cases) {
        CKemUser* user = list.GetUser(RowOf(c.name));
        c.make(*user->FileList);
        ASSERT_EQ(c.percent, user->FileList->Progress()) << c.name;
    }
    tabs->setCurrentIndex(kTabFiles);
    QApplication::processEvents();
    const QImage image = view.viewport()->grab().toImage();
    for (const Case& c : cases) {
        const int row = RowOf(c.name);
        const QRect rowRect = view.visualRect(view.model()->index(row, 0));
        const QRect cell = view.CellRect(row, 3);
        const ProgressBar bar =
            DrawProgressBar(cell.left() + 2, rowRect.top(), rowRect.right() + 1 - 6, rowRect.bottom() + 1,
                            view.Rows()[static_cast<size_t>(row)].user->FileList->Progress());
        EXPECT_EQ(bar.split, DrawnSplit(image, cell, rowRect)) << c.name;
    }
    SendMouse(view.viewport(), QEvent::MouseMove, CellCentre(RowOf("Adam"), 3), Qt::NoButton);
    // Hovering the cancelled row's transfer cell shows the cancelled hint, not the progress.
    EXPECT_EQ("Dateitransfer von \"X Adam\" abgebrochen", host.status);
}

// With a transfer active, moving Berta from 100 to 700 of 1000 and calling RepaintEntries sets her
// row's progress to 70 and redraws it with no host calls. Once no transfers are running, the same
// call reports SetTransferActive 0.
TEST_F(StudentListViewTest, ChangedEntryRepaintsItsRowWithoutRebuildingTheList) {
    orvtest::TransferStates transfers;
    CKemUser* berta = list.GetUser(RowOf("Berta"));
    transfers.Distribution(*berta->FileList, 1000, 100);
    tabs->setCurrentIndex(kTabFiles);
    host.transferActive = 1;
    commands.transfersRunning = 1;
    view.RefreshUserList();
    host.calls.clear();
    transfers.Distribution(*berta->FileList, 1000, 700);
    view.RepaintEntries({CKemUserRef::Share(berta)});
    QApplication::processEvents();
    EXPECT_TRUE(host.calls.empty());  // no new columns, caption or header
    const int row = RowOf("Berta");
    EXPECT_EQ(70, view.Rows()[static_cast<size_t>(row)].progress);
    const QImage image = view.viewport()->grab().toImage();
    const QRect rowRect = view.visualRect(view.model()->index(row, 0));
    const QRect cell = view.CellRect(row, 3);
    EXPECT_EQ(DrawProgressBar(cell.left() + 2, rowRect.top(), rowRect.right() + 1 - 6, rowRect.bottom() + 1, 70).split,
              DrawnSplit(image, cell, rowRect));
    // The last transfer's end ends the transfer state.
    commands.transfersRunning = 0;
    view.RepaintEntries({CKemUserRef::Share(berta)});
    EXPECT_EQ(Calls{"SetTransferActive 0"}, host.calls);
}

// Each pairing of reboot box and button gives its own result from Ask: 8, 6, 4 and 7. Closing the
// window gives 2.
TEST(KlausurOptionsDialog, ResultsByButtonAndCheckBox) {
    orvtest::GuiApplication();
    struct Case {
        bool reboot;
        bool clear;
        int result;
    };
    const Case cases[] = {{true, true, 8}, {false, true, 6}, {true, false, 4}, {false, false, 7}};
    for (const Case& c : cases) {
        TfrmKlausurOptions dialog;
        // The timer is queued before Ask, which blocks, so it fires inside the dialog's own event
        // loop.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.RebootBox()->setChecked(c.reboot);
            (c.clear ? dialog.ClearButton() : dialog.NoClearButton())->click();
        });
        EXPECT_EQ(c.result, dialog.Ask());
    }
    TfrmKlausurOptions dialog;
    EXPECT_EQ("Klausurmodus Aktionen", dialog.windowTitle().toStdString());
    QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
    EXPECT_EQ(2, dialog.Ask());
}

}  // namespace
