// The main window's widgets over its controller, offscreen.
#include "console/mainwindow/MainWindow.h"

#include "console/mainwindow/MainWindowTexts.h"
#include "console/studentlist/StudentListView.h"
#include "schooldata/MessageBoxes.h"
#include "tests/console/MainWindowGuiFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>

#include <algorithm>

namespace {

class MainWindowGuiTest : public orvtest::MainWindowGuiFixture {
protected:
    int Calls(const std::string& name) const { return static_cast<int>(std::count(log.begin(), log.end(), name)); }
};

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
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(Calls("CloseSplash"), 1);

    emit lv->itemDoubleClicked(lv->item(0));
    ASSERT_EQ(lv->count(), 3);
    EXPECT_EQ(lv->item(0)->text(), "..");
    EXPECT_EQ(lv->currentRow(), 1);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(lv, &enter);
    EXPECT_EQ(CurrentPanel()->objectName(), "usrListPanel");
    EXPECT_EQ(services.startedClass, "5a");
    EXPECT_TRUE(window->FindAction("miSchueler")->isVisible());
    EXPECT_FALSE(window->FindAction("miSymKlein")->isVisible());
    EXPECT_EQ(window->FindAction("mmBack")->text(), QString::fromUtf8("Zurück"));
    EXPECT_EQ(window->windowTitle().toStdString(), "ORV-Vandel 2019 - " + DataDir() + "  0 von 1");
}

TEST_F(MainWindowGuiTest, CloseIsRefusedWhenTheTeacherKeepsTheSession) {
    AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}});
    CreateWindow();
    window->show();
    ASSERT_TRUE(WaitFor([&] { return CurrentPanel()->objectName() == "usrListPanel"; }));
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
    ASSERT_EQ(list->Rows().size(), 3u);
    EXPECT_EQ(list->model()->rowCount(), 3);
    glbKemUserList->GetUser(1)->State = kUserLoggedOn;
    RefreshUserListForm();
    EXPECT_TRUE(window->windowTitle().endsWith("  1 von 2"));
    EXPECT_EQ(std::count_if(list->Rows().begin() + 1, list->Rows().end(),
                            [](const StudentRow& row) { return row.LoggedOn(); }),
              1);
}

TEST_F(MainWindowGuiTest, NoSchoolDeclinedClosesTheWindow) {
    CreateWindow();
    window->show();
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(boxes().Shown().size(), 2u);
}

}  // namespace
