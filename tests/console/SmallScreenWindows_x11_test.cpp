// The console's windows on a small screen of 800 x 600 with a window
// manager that draws frames: the main window, the single-screen view, the
// mosaic and the options dialog open inside the screen, frame and title bar
// included, on the first start and with bounds kept from a larger screen of
// 1600 x 1000. A picture of each is written for review.
#include "console/mainwindow/MainWindow.h"
#include "console/options/OptionsForm.h"
#include "console/screenviews/MosaicForm.h"
#include "console/screenviews/ScreenForm.h"
#include "console/studentlist/StudentListView.h"
#include "schooldata/XmlDocument.h"
#include "schooldata/XmlTools.h"
#include "tests/console/MainWindowFixture.h"
#include "tests/console/webweaver/ModalDriver.h"
#include "tests/support/FramedWindows.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QList>
#include <QRect>
#include <QScrollBar>
#include <QStatusBar>

#include <memory>
#include <string>

namespace {

using orvtest::SettleFramedWindow;
using orvtest::ShownFrame;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
const QRect kScreen(0, 0, kScreenWidth, kScreenHeight);

// A widget of a shown window lies whole on the screen.
void ExpectOnScreen(const QWidget& widget, const std::string& what) {
    const QRect shown(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    EXPECT_TRUE(kScreen.contains(shown)) << what << " at " << ::testing::PrintToString(shown);
}

void ExpectFrameOnScreen(const QWidget& window, const std::string& what) {
    EXPECT_TRUE(kScreen.contains(ShownFrame(window)))
        << what << ": the frame " << ::testing::PrintToString(ShownFrame(window));
}

class SmallScreenMainWindowTest
    : public orvtest::FramedWindowTestOn<kScreenWidth, kScreenHeight, orvtest::MainWindowFixture> {
protected:
    void TearDown() override {
        window.reset();
        MainWindowFixture::TearDown();
    }

    // The program's start: one school with one class, so that the class
    // opens at once, and the window shown as the program shows it, with
    // the size of its design.
    void StartConsole() {
        AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}});
        StartWith("<COMPUTER name=\"PC01\"/>");
        controller.reset();  // the window makes its own
        window = CreateMainWindow(*context, services);
        window->show();
        ASSERT_TRUE(orvtest::PumpUntil([this] { return window->controller().sessionOpen(); }));
        ASSERT_TRUE(SettleFramedWindow(*window));
    }

    // The whole window is on the screen: its frame, its status line and
    // the student list with its scroll bar.
    void ExpectWholeWindow(const std::string& what) {
        ExpectFrameOnScreen(*window, what);
        ASSERT_TRUE(window->statusBar()->isVisible()) << what;
        ExpectOnScreen(*window->statusBar(), what + ": the status line");
        StudentListView& list = window->studentList();
        ExpectOnScreen(*list.viewport(), what + ": the student list");
        if (list.verticalScrollBar()->isVisible()) ExpectOnScreen(*list.verticalScrollBar(), what + ": its scroll bar");
    }

    // Opens the options dialog from the menu, as the teacher does, and
    // checks it while it is shown.
    void ExpectOptionsDialogOnScreen(const std::string& what, const std::string& picture) {
        bool seen = false;
        orvtest::WhenWindowShows("OptionsForm", [&](QWidget* shown) {
            auto* dialog = static_cast<TOptionsForm*>(shown);
            EXPECT_TRUE(SettleFramedWindow(*dialog));
            const QList<QAbstractButton*> buttons =
                dialog->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
            EXPECT_EQ(4, buttons.size());
            orvtest::ExpectWholeOnScreen(*dialog, buttons, what);
            orvtest::SaveScreenPicture(picture);
            seen = true;
            dialog->reject();
        });
        window->FindAction("menuOptions")->trigger();
        EXPECT_TRUE(seen) << what;
    }

    std::unique_ptr<TfrmUserList> window;
};

TEST_F(SmallScreenMainWindowTest, TheMainWindowOpensInsideTheScreenOnTheFirstStart) {
    StartConsole();
    ExpectWholeWindow("first start");
    EXPECT_EQ(kScreenHeight, ShownFrame(*window).height()) << "the design's height is cut to the screen's";
    orvtest::SaveScreenPicture("x11_small_screen_main_window");
}

TEST_F(SmallScreenMainWindowTest, TheFullWindowComesBackFromItsBarInsideTheScreen) {
    StartConsole();
    window->FindAction("mmMinimieren")->trigger();
    ASSERT_TRUE(orvtest::PumpUntil([this] { return window->isVisible() && window->windowType() == Qt::Tool; }));
    ASSERT_TRUE(SettleFramedWindow(*window));
    // The full window's bounds as they were kept on a larger screen, before
    // the screen became this one.
    window->SetSavedBounds(WindowRect{900, 500, 700, 480});
    window->FindAction("KvZurueck")->trigger();
    ASSERT_TRUE(orvtest::PumpUntil([this] { return window->isVisible() && window->windowType() != Qt::Tool; }));
    ASSERT_TRUE(SettleFramedWindow(*window));
    ExpectWholeWindow("back from the bar");
    EXPECT_EQ(QSize(700, 480), window->size()) << "a size that fits is kept";
}

TEST_F(SmallScreenMainWindowTest, TheOptionsDialogOpensInsideTheScreen) {
    StartConsole();
    ExpectOptionsDialogOnScreen("over the window as it opened", "x11_small_screen_options");
    // The teacher has pulled the window into the screen's corner, half off
    // it: the dialog over its middle would leave the screen.
    MoveWindowFrame(*window, QPoint(kScreenWidth - 250, kScreenHeight - 200));
    ASSERT_TRUE(SettleFramedWindow(*window));
    ASSERT_FALSE(kScreen.contains(ShownFrame(*window))) << "the window manager kept the window on the screen";
    ExpectOptionsDialogOnScreen("over a window half off the screen", "x11_small_screen_options_corner");
}

// The two views, made from their stored settings as at each start.
class SmallScreenViewsTest : public orvtest::FramedWindowTestOn<kScreenWidth, kScreenHeight> {
protected:
    ScreenViewServices Services() {
        ScreenViewServices services;
        services.settings = [this] { return IXMLNode(settingsRoot.Config()); };
        return services;
    }

    // Stores the bounds under the four keys; none for an empty rectangle,
    // as on the first start.
    void Store(const char* prefix, const QRect& bounds) {
        settingsRoot = NewRoot();
        if (bounds.isNull()) return;
        const IXMLNode config = settingsRoot.Config();
        const std::string key(prefix);
        XmlWriteInt(config, (key + "X").c_str(), bounds.x());
        XmlWriteInt(config, (key + "Y").c_str(), bounds.y());
        XmlWriteInt(config, (key + "W").c_str(), bounds.width());
        XmlWriteInt(config, (key + "H").c_str(), bounds.height());
    }

    IXMLRootType settingsRoot = NewRoot();
};

struct StoredBounds {
    const char* what;
    QRect stored;  // null: nothing stored
};

// Bounds kept on a screen of 1600 x 1000.
const StoredBounds kStoredCases[] = {
    {"first start", QRect()},
    {"right and low on a larger screen", QRect(900, 600, 640, 360)},
    {"larger than this screen", QRect(300, 200, 1200, 800)},
    {"the whole larger screen", QRect(0, 0, 1600, 1000)},
};

TEST_F(SmallScreenViewsTest, TheSingleScreenViewOpensInsideTheScreen) {
    for (const StoredBounds& c : kStoredCases) {
        SCOPED_TRACE(c.what);
        Store("ScreenShow", c.stored);
        TScreenForm form(Services());
        form.show();
        ASSERT_TRUE(SettleFramedWindow(form));
        ExpectFrameOnScreen(form, c.what);
        ExpectOnScreen(*form.centralWidget(), "the picture area");
        if (c.stored == QRect(300, 200, 1200, 800)) orvtest::SaveScreenPicture("x11_small_screen_view");
        // A picture size larger than this screen.
        form.miSizeClick(form.findChild<QAction*>("N960x540"));
        ASSERT_TRUE(SettleFramedWindow(form));
        ExpectFrameOnScreen(form, std::string(c.what) + ", 960 x 540");
        form.close();
        ASSERT_TRUE(orvtest::SettleWindow(form));
    }
}

TEST_F(SmallScreenViewsTest, TheMosaicOpensInsideTheScreen) {
    for (const StoredBounds& c : kStoredCases) {
        SCOPED_TRACE(c.what);
        Store("MosaikShow", c.stored);
        TfrmMosaik mosaic(Services());
        mosaic.show();
        ASSERT_TRUE(SettleFramedWindow(mosaic));
        ExpectFrameOnScreen(mosaic, c.what);
        if (c.stored == QRect(300, 200, 1200, 800)) orvtest::SaveScreenPicture("x11_small_screen_mosaic");
        mosaic.close();
        ASSERT_TRUE(orvtest::SettleWindow(mosaic));
    }
}

}  // namespace
