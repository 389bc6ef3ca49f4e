// Every route by which the console closes the single-screen view and the
// mosaic reaches the one views object of the main window: the menus' power
// commands, the student list's cells and its refresh, and the class
// session's end; and the server's screenshot hand-over reaches the same
// object.
#include "console/views/ConsoleViews.h"

#include "classroom/KemUserList.h"
#include "classroom/ScreenShots.h"
#include "console/mainwindow/MainWindow.h"
#include "console/studentlist/StudentListView.h"
#include "schooldata/MessageBoxes.h"
#include "tests/console/MainWindowGuiFixture.h"
#include "tests/support/FakeViewWindows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTabBar>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class ViewRoutesTest : public orvtest::MainWindowGuiFixture {
protected:
    // The class face of one class with one student, and both views open.
    void OpenWithViews() {
        AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}});
        orvtest::FakeViewWindows fakes(viewLog);
        screen = fakes.screen;
        mosaic = fakes.mosaic;
        CreateWindow("", std::move(fakes.windows));
        window->show();
        ASSERT_TRUE(WaitFor([&] { return CurrentPanel()->objectName() == "usrListPanel"; }));
    }

    void OpenBoth() {
        screen->shown = true;
        mosaic->shown = true;
        viewLog.clear();
    }

    // Both views were closed by the route.
    bool BothClosed() const {
        const auto has = [&](const char* call) { return std::count(viewLog.begin(), viewLog.end(), call) > 0; };
        return has("CloseScreenView") && has("CloseMosaic") && !screen->shown && !mosaic->shown;
    }

    void SetLoggedOn(bool on) {
        CAutoCritSec guard(&glbKemUserList->LockSection());
        for (int i = 1; i < glbKemUserList->Count(); ++i)
            glbKemUserList->GetUser(i)->State = on ? kUserLoggedOn : kUserNotConnected;
    }

    Calls viewLog;
    orvtest::FakeScreenView* screen = nullptr;
    orvtest::FakeMosaic* mosaic = nullptr;
};

TEST_F(ViewRoutesTest, ThePowerItemsOfTheMenusCloseBothViews) {
    OpenWithViews();
    for (const char* item : {"AlleNeustarten1", "Herunterfahren1", "MenuItem17", "MenuItem18"}) {
        SCOPED_TRACE(item);
        SetLoggedOn(true);
        OpenBoth();
        QAction* action = window->FindAction(item);
        if (action == nullptr) action = window->findChild<QAction*>(item);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_TRUE(BothClosed());
    }
}

TEST_F(ViewRoutesTest, TheListsRefreshWithNobodyLoggedOnClosesBothViews) {
    OpenWithViews();
    SetLoggedOn(false);
    OpenBoth();
    RefreshUserListForm();
    EXPECT_TRUE(BothClosed());
}

TEST_F(ViewRoutesTest, TheListsSendToAllCellClosesBothViews) {
    OpenWithViews();
    SetLoggedOn(true);
    window->findChild<QTabBar*>("TabSet1")->setCurrentIndex(1);
    StudentListView& list = window->studentList();
    ASSERT_EQ(list.Rows().size(), 2u);
    OpenBoth();
    // The student's "Senden an Alle": the views close first; the student has
    // no connection, so no broadcast starts.
    list.Presenter().Click(&list.Rows()[1], MouseButton::Left, 1, 0);
    EXPECT_TRUE(BothClosed());
    EXPECT_FALSE(list.Rows()[1].user->ScreenSend);
}

TEST_F(ViewRoutesTest, TheSessionsEndClosesBothViews) {
    OpenWithViews();
    OpenBoth();
    boxes().Answer(kIdYes);
    window->close();
    EXPECT_TRUE(BothClosed());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ViewRoutesTest, TheScreenshotHandOverReachesTheSameViews) {
    OpenWithViews();
    IScreenshotSink* installed = SetScreenshotSink(nullptr);
    SetScreenshotSink(installed);
    EXPECT_EQ(installed, &window->views());
    window.reset();
    IScreenshotSink* afterwards = SetScreenshotSink(nullptr);
    SetScreenshotSink(afterwards);
    EXPECT_NE(afterwards, installed);
}

}  // namespace
