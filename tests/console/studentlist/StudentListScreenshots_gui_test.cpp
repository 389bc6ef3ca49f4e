// Renders the student list in each tab, at both icon sizes, with locked,
// logged-on and absent students, to PNG files under "screenshots/" beside the
// test program for reviewers to look at; and the exam-mode dialog.
#include "console/studentlist/StudentListView.h"

#include "classroom/KemUserList.h"
#include "console/dialogs/KlausurOptionsDialog.h"
#include "console/studentlist/CellIcons.h"
#include "console/views/ConsoleViews.h"
#include "tests/support/FakeViewWindows.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/StudentListFakes.h"
#include "tests/support/TransferStates.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

// Every image is saved through the shared screenshot helper under the given base name.
void Save(const QPixmap& pixmap, const std::string& name) { orvtest::SaveScreenshot(pixmap, name); }

// Makes a user with an empty third constructor field, sets it logged on or not connected, and
// appends it to the list.
CKemUser* Add(CKemUserList& list, const char* name, const char* vorname, const char* pc, bool loggedOn) {
    CKemUser* user = new CKemUser(name, vorname, "", pc);
    user->State = loggedOn ? kUserLoggedOn : kUserNotConnected;
    list.Add(user);
    return user;
}

// A class in the middle of a lesson.
void FillClass(CKemUserList& list, orvtest::TransferStates& transfers) {
    // The all-row carries printer and USB locks, so class-wide lock images appear.
    CKemUser* all = new CKemUser("Alle", "", "", "Computer");
    all->IsAll = true;
    all->State = kUserLoggedOn;
    all->SetBlockFlag(kLockPrinter, true);
    all->SetBlockFlag(kLockUSB, true);
    list.Add(all);

    // One logged-on student per mix of states: protected with three locks and a transfer 640 of
    // 1000 along, with share and view on.
    CKemUser* locked = Add(list, "Becker", "Anna", "R12-PC01", true);
    locked->Protected = true;
    for (int type : {kLockPc, kLockSound, kLockInternet}) locked->SetBlockFlag(type, true);
    transfers.Distribution(*locked->FileList, 1000, 640);
    locked->ShareOpen = true;
    locked->ScreenView = true;

    // In exam mode, locked CD, sending its screen.
    CKemUser* exam = Add(list, "Çelik", "Deniz", "R12-PC02", true);
    exam->Protected = true;
    exam->SetBlockFlag(kLockKlausur, true);
    exam->SetBlockFlag(kLockCD, true);
    exam->ScreenSend = true;

    // Printer locked, not selected for transfer, receiving.
    CKemUser* plain = Add(list, "Müller", "Jörg", "R12-PC03", true);
    plain->SetBlockFlag(kLockPrinter, true);
    plain->TransferSelected = false;
    plain->ScreenRecv = true;

    // Accepted, on TCP, with a finished 10 of 10 transfer.
    CKemUser* guest = Add(list, "Neumann", "Lea", "R12-PC04", true);
    guest->Accepted = true;
    guest->ScreenTcp = true;
    transfers.Distribution(*guest->FileList, 10, 10);

    // Two absent students, one of them with a long name, and two computer-only PCs, with and
    // without a MAC, so the wake column shows both cases.
    Add(list, "Schulze", "Tim", "", false);
    Add(list, "Zimmermann-Oberhausen", "Maximilian", "", false);
    CKemUser* room = Add(list, "", "", "R12-PC07", false);
    room->ComputerOnly = true;
    room->MacList = "00:1a:2b:3c:4d:5e";
    CKemUser* roomNoMac = Add(list, "", "", "R12-PC08", false);
    roomNoMac->ComputerOnly = true;
    // Sorting changes the row order, so the rows selected later are positions in the sorted list.
    list.Sort();
}

// The list at one icon size, the given tabs.
void SaveTabs(int iconSize, const std::vector<int>& tabNumbers) {
    orvtest::FakeStudentListHost host;
    host.iconSize = iconSize;
    orvtest::RecordingMainCommands mainCommands;
    // Share open and the screen window shown give the all-row its "on" states in the files and
    // desktop tabs.
    mainCommands.shareOpen = true;
    orvtest::RecordingStudentCommands commands;
    orvtest::FakeViewWindows viewWindows(host.calls);
    viewWindows.screen->shown = true;
    ConsoleViews views(commands, std::move(viewWindows.windows));
    CKemUserList list;
    orvtest::TransferStates transfers;
    FillClass(list, transfers);

    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QTabBar* tabs = StudentListView::MakeTabBar(&panel);
    auto* view = new StudentListView(host, views, mainCommands, commands, &list, &panel);
    auto* status = new QLabel(&panel);
    layout->addWidget(tabs);
    layout->addWidget(view);
    layout->addWidget(status);
    // The view is attached to the tab bar after both are in the layout.
    view->AttachTabBar(tabs);
    // Leaves room for ten rows of icon size plus 4, with 90 for the tab bar and status line: 370
    // at size 24 and 450 at size 32.
    panel.resize(520, 90 + 10 * (iconSize + 4));
    panel.show();
    for (int tab : tabNumbers) {
        tabs->setCurrentIndex(tab);
        // After switching tabs, the list is refreshed so the rows use that tab's columns.
        view->RefreshUserList();
        // Rows 2 and 6 selected: a logged-on and an absent student.
        view->selectionModel()->clearSelection();
        for (int row : {2, 6}) {
            view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select);
        }
        // The host's status text is shown under the list so it appears in the image.
        status->setText(QString::fromStdString("  " + host.status));
        // Pending events are processed so layout and painting are done before the grab.
        QApplication::processEvents();
        // For example, tab 2 at size 32 is saved as "student_list_tab2_32".
        Save(panel.grab(), "student_list_tab" + std::to_string(tab) + "_" + std::to_string(iconSize));
    }
}

TEST(StudentListScreenshots, EveryTabAtBothIconSizes) {
    // Called first in each GUI test, before any widget is made.
    orvtest::GuiApplication();
    for (int iconSize : {24, 32}) SaveTabs(iconSize, {0, 1, 2, 3});
}

TEST(StudentListScreenshots, CellIconSheet) {
    orvtest::GuiApplication();
    for (int size : {24, 32}) {
        // Each image gets a cell of size plus 8: its number in a 16-pixel strip, the icon drawn
        // with the flag true at y 20, then with false one cell lower. The check boxes go in a
        // third row. At size 24 the sheet is 32 per image and 108 high.
        CellIcons icons(size);
        const int cell = size + 8;
        QPixmap sheet(cell * kCellImageCount, cell * 2 + 44);
        sheet.fill(QColor(255, 255, 225));
        QPainter painter(&sheet);
        for (int i = 0; i < kCellImageCount; ++i) {
            painter.drawText(QRect(i * cell, 0, cell, 16), Qt::AlignCenter, QString::number(i));
            painter.drawPixmap(i * cell + 4, 20, icons.Cell(i, true));
            painter.drawPixmap(i * cell + 4, 20 + cell, icons.Cell(i, false));
        }
        for (int i = 0; i < kCheckImageCount; ++i) painter.drawPixmap(i * cell + 4, 22 + 2 * cell, icons.CheckBox(i));
        painter.end();
        Save(sheet, "cell_icons_" + std::to_string(size));
    }
}

TEST(StudentListScreenshots, ExamModeDialog) {
    orvtest::GuiApplication();
    // The dialog is shown and events are processed so it is painted before it is grabbed.
    TfrmKlausurOptions dialog;
    dialog.show();
    QApplication::processEvents();
    Save(dialog.grab(), "exam_mode_dialog");
}

}  // namespace
