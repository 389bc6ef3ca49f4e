// The main window's widgets over its controller, offscreen.
#include "console/mainwindow/MainWindow.h"

#include "console/mainwindow/MainWindowTexts.h"
#include "console/studentlist/StudentListView.h"
#include "console/studentlist/UserListColumns.h"
#include "schooldata/MessageBoxes.h"
#include "tests/console/MainWindowGuiFixture.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>

#include <algorithm>

namespace {

class MainWindowGuiTest : public orvtest::MainWindowGuiFixture {
protected:
    // Counts how often the fixture's call log holds exactly this name, for example how many times
    // the splash was closed or the service stopped.
    int Calls(const std::string& name) const { return static_cast<int>(std::count(log.begin(), log.end(), name)); }

    // A left click on the tab as the teacher makes it.
    static void ClickTab(QTabBar* tabs, int index) {
        const QPointF at = tabs->tabRect(index).center();
        const QPointF global = tabs->mapToGlobal(at);
        // The press carries LeftButton as held and the release carries NoButton, because no button
        // is down once it is released; the tab bar switches tabs on this pair.
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tabs, &press);
        QCoreApplication::sendEvent(tabs, &release);
    }

    // The column types that the list draws now.
    static std::vector<int32_t> ShownColumns(StudentListView& list) {
        std::vector<int32_t> types;
        // Column types come back in the presenter's current column order, so comparing with a
        // vector checks both the set of columns and their order.
        for (int i = 0; i < list.Presenter().ColumnCount(); ++i) types.push_back(list.Presenter().ColumnDef(i)->Type);
        return types;
    }

    void OpenClass(const QString& name) {
        auto* lv = Child<QListWidget>("lv");
        // The choice list fills only after the window is shown, so the test waits for the item
        // before double-clicking it.
        ASSERT_TRUE(WaitFor([&] { return !lv->findItems(name, Qt::MatchExactly).isEmpty(); }));
        emit lv->itemDoubleClicked(lv->findItems(name, Qt::MatchExactly).front());
        ASSERT_EQ(CurrentPanel()->objectName(), "usrListPanel");
    }
};

// The window puts its tab bar back to the first tab when a class opens; the
// list must follow, so that a click on the tab shown before brings its
// columns and not the lock columns under another tab.
TEST_F(MainWindowGuiTest, TabClickAfterChangingClassShowsThatTabsColumns) {
    AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}, {"6b", {{"Carl", "Adler"}}, ""}});
    CreateWindow();
    window->show();
    OpenClass("5a");
    auto* tabs = Child<QTabBar>("TabSet1");
    auto* list = Child<StudentListView>("UserList");
    const std::vector<int32_t> locks{kColName, kColPcLock, kColPrinterLock, kColSoundLock,
                                     kColCdLock, kColUsbLock, kColInternetLock, kColExam};
    const std::vector<int32_t> files{kColName, kColSelect, kColShare, kColTransferStatus};
    ClickTab(tabs, kTabFiles);
    ASSERT_EQ(ShownColumns(*list), files);

    // The answer is queued before the trigger because the question about ending the session is
    // asked inside the trigger.
    boxes().Answer(kIdYes);  // end the session of 5a
    window->FindAction("mmBack")->trigger();
    ASSERT_EQ(CurrentPanel()->objectName(), "selPanel");
    OpenClass("6b");
    // Opening 6b puts the tab bar back on the locks tab, and the list must show the lock columns
    // to match.
    EXPECT_EQ(tabs->currentIndex(), kTabLocks);
    EXPECT_EQ(ShownColumns(*list), locks);

    ClickTab(tabs, kTabFiles);
    EXPECT_EQ(tabs->currentIndex(), kTabFiles);
    EXPECT_EQ(ShownColumns(*list), files);
    // Status texts carry two leading spaces; after the click the status line shows the files tab's
    // hint.
    EXPECT_EQ(Child<QLabel>("StatusText")->text().toStdString(), "  Dateien Austeilen, Einsammeln und Zurückgeben");
}

// The student server refuses connections from one address: the teacher
// reads it in the status line of the class face, until that address gets in
// again; a text that took its place meanwhile stays.
TEST_F(MainWindowGuiTest, RefusedConnectionsOfAnAddressAreToldInTheStatusLineWhileSo) {
    AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}});
    CreateWindow();
    window->show();
    ASSERT_TRUE(WaitFor([&] { return CurrentPanel()->objectName() == "usrListPanel"; }));
    const auto status = [&] { return Child<QLabel>("StatusText")->text().toStdString(); };
    ConnectionsCrowding("10.0.0.5", true);
    EXPECT_EQ(status(), "  Zu viele Verbindungen von 10.0.0.5: weitere werden abgewiesen.");
    orvtest::SaveScreenshot(window->grab(), "MainWindow_connections_refused");
    // Another address getting in again must not clear the message about 10.0.0.5.
    ConnectionsCrowding("10.0.0.6", false);
    EXPECT_EQ(status(), "  Zu viele Verbindungen von 10.0.0.5: weitere werden abgewiesen.");
    ConnectionsCrowding("10.0.0.5", false);
    // Only the two-space prefix remains once the refusing address is let in again.
    EXPECT_EQ(status(), "  ");

    ConnectionsCrowding("10.0.0.5", true);
    window->SetStatusText("Sperren");
    ConnectionsCrowding("10.0.0.5", false);
    // A text set while connections were refused is kept when the refusal ends, instead of being
    // cleared.
    EXPECT_EQ(status(), "  Sperren");
}

TEST_F(MainWindowGuiTest, FirstShowStartsTheChoiceOnceAndDoubleClickOpensTheClass) {
    AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}, {"6b", {}, ""}});
    AddSchool("b", "Real", {{"7c", {}, ""}});
    CreateWindow();
    window->show();
    auto* lv = Child<QListWidget>("lv");
    ASSERT_TRUE(WaitFor([&] { return lv->count() == 2; }));
    EXPECT_EQ(CurrentPanel()->objectName(), "selPanel");
    EXPECT_EQ(lv->item(0)->text(), "Gym");
    EXPECT_EQ(Child<QLabel>("StatusText")->text(), QString::fromUtf8("  Mit Doppelklick Schule auswählen..."));

    // A show after a frame change or a restore starts nothing again.
    window->hide();
    window->show();
    // The predicate is always false, so this serves as a pause of 300 ms in which any start queued
    // by the second show would run; its result is ignored.
    WaitFor([] { return false; }, 300);
    // One CloseSplash means that the choice was started once, by the first show only.
    EXPECT_EQ(Calls("CloseSplash"), 1);

    emit lv->itemDoubleClicked(lv->item(0));
    // ".." followed by the two classes of Gym; the current row is put on the first class, not on
    // "..".
    ASSERT_EQ(lv->count(), 3);
    EXPECT_EQ(lv->item(0)->text(), "..");
    EXPECT_EQ(lv->currentRow(), 1);

    // Return on the list opens the current item, which is 5a, just as a double-click would.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(lv, &enter);
    EXPECT_EQ(CurrentPanel()->objectName(), "usrListPanel");
    EXPECT_EQ(services.startedClass, "5a");
    EXPECT_TRUE(window->FindAction("miSchueler")->isVisible());
    EXPECT_FALSE(window->FindAction("miSymKlein")->isVisible());
    EXPECT_EQ(window->FindAction("mmBack")->text(), QString::fromUtf8("Zurück"));
    // "0 von 1" counts the logged-on students of the class against all of its students.
    EXPECT_EQ(window->windowTitle().toStdString(), "ORV-Vandel 2019 - " + DataDir() + "  0 von 1");
}

// Umlauts with their letters and lower case beside upper case, as the
// student list sorts, not by the bytes of the names.
TEST_F(MainWindowGuiTest, ChoiceListsSortAsTheStudentList) {
    AddSchool("z", "Zeppelin-Schule", {});
    AddSchool("b", "berufskolleg", {});
    AddSchool("a", "Ärztekolleg", {{"Zukunft", {}, ""}, {"ökologie", {}, ""}, {"5b", {}, ""}, {"Erdkunde", {}, ""}, {"5a", {}, ""}});
    AddSchool("c", "Anne-Frank", {});
    CreateWindow();
    window->show();
    auto* lv = Child<QListWidget>("lv");
    ASSERT_TRUE(WaitFor([&] { return lv->count() == 4; }));
    auto shown = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < lv->count(); ++i) texts.push_back(lv->item(i)->text().toStdString());
        return texts;
    };
    // A byte order would put "berufskolleg" after "Zeppelin-Schule" and "Ärztekolleg" last; here Ä
    // sorts with A and case is ignored.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Anne-Frank", "Ärztekolleg", "berufskolleg", "Zeppelin-Schule"}));

    // Row 1 is "Ärztekolleg" in the sorted school list, which has no ".." entry.
    emit lv->itemDoubleClicked(lv->item(1));
    EXPECT_EQ(shown(), (std::vector<std::string>{"..", "5a", "5b", "Erdkunde", "ökologie", "Zukunft"}));
}

TEST_F(MainWindowGuiTest, CloseIsRefusedWhenTheTeacherKeepsTheSession) {
    AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}});
    CreateWindow();
    window->show();
    ASSERT_TRUE(WaitFor([&] { return CurrentPanel()->objectName() == "usrListPanel"; }));
    // Answering No to the question about ending the session refuses the close, so the service is
    // never stopped.
    boxes().Answer(kIdNo);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Calls("StopService"), 0);

    boxes().Answer(kIdYes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(Calls("StopService"), 1);
}

TEST_F(MainWindowGuiTest, ChangeNoticeRefreshesCaptionAndRows) {
    AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}, {"Carl", "Adler"}}, ""}});
    CreateWindow();
    window->show();
    ASSERT_TRUE(WaitFor([&] { return CurrentPanel()->objectName() == "usrListPanel"; }));
    auto* list = Child<StudentListView>("UserList");
    ASSERT_NE(list, nullptr);
    // The view holds one more row than the class has students; the count below starts after the
    // first row for that reason.
    ASSERT_EQ(list->Rows().size(), 3u);
    EXPECT_EQ(list->model()->rowCount(), 3);
    glbKemUserList->GetUser(1)->State = kUserLoggedOn;
    RefreshUserListForm();
    // The caption reflects the change only after the refresh: one of two students is logged on.
    EXPECT_TRUE(window->windowTitle().endsWith("  1 von 2"));
    EXPECT_EQ(std::count_if(list->Rows().begin() + 1, list->Rows().end(),
                            [](const StudentRow& row) { return row.LoggedOn(); }),
              1);
}

TEST_F(MainWindowGuiTest, NoSchoolDeclinedClosesTheWindow) {
    // No school is added. The window shows two message boxes and then hides itself.
    CreateWindow();
    window->show();
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(boxes().Shown().size(), 2u);
}

}  // namespace
