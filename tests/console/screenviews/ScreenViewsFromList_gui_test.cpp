// The program's own view windows behind the main window: the Desktop tab's
// cells of the student list open the single-screen view and the mosaic, and
// the one opens in place of the other. The student here has no connection,
// so the views show him without asking for pictures.
#include "console/screenviews/MosaicForm.h"
#include "console/screenviews/ScreenForm.h"
#include "console/screenviews/ScreenViewTexts.h"
#include "console/studentlist/StudentListView.h"
#include "console/studentlist/UserListColumns.h"
#include "tests/console/MainWindowGuiFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>

namespace {

class ScreenViewsFromListTest : public orvtest::MainWindowGuiFixture {
protected:
    void OpenDesktopTab() {
        AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}});
        CreateWindow("", MakeViewWindows());
        window->show();
        ASSERT_TRUE(WaitFor([&] { return CurrentPanel()->objectName() == "usrListPanel"; }));
        {
            CAutoCritSec guard(&glbKemUserList->LockSection());
            glbKemUserList->GetUser(1)->State = kUserLoggedOn;
        }
        window->findChild<QTabBar*>("TabSet1")->setCurrentIndex(kTabDesktop);
        ASSERT_EQ(2u, window->studentList().Rows().size());
    }

    void ClickCell(size_t row, int column) {
        StudentListView& list = window->studentList();
        list.Presenter().Click(&list.Rows()[row], MouseButton::Left, column, 0);
    }

    static QWidget* TopLevel(const char* name) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String(name)) return widget;
        }
        return nullptr;
    }
};

constexpr int kScreenViewColumn = 2;
constexpr int kMosaicColumn = 3;

TEST_F(ScreenViewsFromListTest, TheDesktopCellsOpenTheProgramsViews) {
    OpenDesktopTab();
    CKemUser* anna = window->studentList().Rows()[1].user.Get();

    ClickCell(1, kScreenViewColumn);
    auto* screenForm = dynamic_cast<TScreenForm*>(TopLevel(kScreenFormName));
    ASSERT_NE(nullptr, screenForm);
    EXPECT_TRUE(screenForm->isVisible());
    EXPECT_TRUE(window->views().IsScreenViewShown());
    EXPECT_TRUE(anna->ScreenView);

    // "Mosaikdarstellung" for all: the screen view gives way to the mosaic
    // with a tile for the marked student.
    ClickCell(0, kMosaicColumn);
    EXPECT_FALSE(screenForm->isVisible());
    auto* mosaic = dynamic_cast<TfrmMosaik*>(TopLevel(kMosaicFormName));
    ASSERT_NE(nullptr, mosaic);
    EXPECT_TRUE(mosaic->isVisible());
    EXPECT_TRUE(window->views().IsMosaicShown());
    ASSERT_EQ(1, mosaic->Tiles().Count());
    EXPECT_EQ(anna, mosaic->Tiles().At(0)->User());

    // The same cell again closes it and clears the marks.
    ClickCell(0, kMosaicColumn);
    EXPECT_FALSE(mosaic->isVisible());
    EXPECT_FALSE(anna->ScreenView);
}

TEST_F(ScreenViewsFromListTest, TheSessionsEndClosesAnOpenView) {
    OpenDesktopTab();
    ClickCell(0, kMosaicColumn);
    ASSERT_TRUE(window->views().IsMosaicShown());
    boxes().Answer(kIdYes);
    window->close();
    EXPECT_FALSE(window->views().IsMosaicShown());
    EXPECT_FALSE(TopLevel(kMosaicFormName)->isVisible());
}

}  // namespace
