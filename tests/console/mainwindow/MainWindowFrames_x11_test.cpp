// The main window and its lock bar under a window manager that draws
// frames: the full console shrinks to its bar and comes back with the same
// outer bounds, the bar's frame stands where its stored place says, and the
// Kv mode's bar stores the place it was shown at, so a new start shows it
// there again.
#include "console/mainwindow/MainWindow.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/XmlTools.h"
#include "tests/console/MainWindowFixture.h"
#include "tests/support/FramedWindows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QRect>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using orvtest::SettleWindow;
using orvtest::ShownFrame;

class MainWindowFramesTest : public orvtest::MainWindowFixture {
protected:
    static void SetUpTestSuite() {
        if (orvtest::StartWindowManagerDisplay(DisplayError())) orvtest::GuiApplication();
    }

    void SetUp() override {
        ASSERT_TRUE(DisplayError().empty()) << DisplayError();
        MainWindowFixture::SetUp();
    }

    void TearDown() override {
        window.reset();
        MainWindowFixture::TearDown();
    }

    static std::string& DisplayError() {
        static std::string error;
        return error;
    }

    void CreateWindow(const std::string& roomXml, const std::string& systemConfigXml) {
        StartWith(roomXml, systemConfigXml);
        controller.reset();  // the window makes its own
        window = CreateMainWindow(*context, services);
    }

    bool IsBar() const { return window->isVisible() && window->windowType() == Qt::Tool; }

    QPoint StoredBarPlace() {
        return QPoint(XmlReadInt(GetSystemConfigNode(), "KvPosX", -1), XmlReadInt(GetSystemConfigNode(), "KvPosY", -1));
    }

    std::unique_ptr<TfrmUserList> window;
};

TEST_F(MainWindowFramesTest, TheFullConsoleComesBackFromItsBarWithTheSameFrame) {
    AddSchool("a", "Gym", {{"5a", {}, ""}});
    CreateWindow("<COMPUTER name=\"PC01\"/>", "<KvPosX>700</KvPosX><KvPosY>40</KvPosY>");
    window->setGeometry(150, 120, 620, 520);
    window->show();
    ASSERT_TRUE(orvtest::PumpUntil([this] { return window->controller().sessionOpen(); }));
    ASSERT_TRUE(SettleWindow(*window));
    const QRect full = ShownFrame(*window);
    orvtest::SaveScreenPicture("x11_main_window_full");

    for (int round = 1; round <= 2; ++round) {
        window->FindAction("mmMinimieren")->trigger();
        ASSERT_TRUE(orvtest::PumpUntil([this] { return IsBar(); }));
        ASSERT_TRUE(SettleWindow(*window));
        EXPECT_EQ(QPoint(700, 40), ShownFrame(*window).topLeft()) << "the bar, round " << round;
        if (round == 1) orvtest::SaveScreenPicture("x11_main_window_bar");

        window->FindAction("KvZurueck")->trigger();
        ASSERT_TRUE(orvtest::PumpUntil([this] { return window->isVisible() && !IsBar(); }));
        ASSERT_TRUE(SettleWindow(*window));
        EXPECT_EQ(full, ShownFrame(*window)) << "the full window, round " << round;
    }
}

TEST_F(MainWindowFramesTest, TheFullConsolesBarStoredOffTheScreenShowsWholeOnIt) {
    AddSchool("a", "Gym", {{"5a", {}, ""}});
    const int x = orvtest::kFramedScreenWidth + 300;
    const int y = orvtest::kFramedScreenHeight + 300;
    CreateWindow("<COMPUTER name=\"PC01\"/>",
                 "<KvPosX>" + std::to_string(x) + "</KvPosX><KvPosY>" + std::to_string(y) + "</KvPosY>");
    window->setGeometry(150, 120, 620, 520);
    window->show();
    ASSERT_TRUE(orvtest::PumpUntil([this] { return window->controller().sessionOpen(); }));
    ASSERT_TRUE(SettleWindow(*window));

    window->FindAction("mmMinimieren")->trigger();
    ASSERT_TRUE(orvtest::PumpUntil([this] { return IsBar(); }));
    ASSERT_TRUE(SettleWindow(*window));
    // The bar's frame differs from the full window's, which the window
    // manager may still report while it shows the bar: it is whole on the
    // screen, near its far corner.
    const QRect shown = ShownFrame(*window);
    const QRect screen(0, 0, orvtest::kFramedScreenWidth, orvtest::kFramedScreenHeight);
    EXPECT_TRUE(screen.contains(shown));
    EXPECT_EQ(screen.width(), shown.right() + 1);
    EXPECT_GE(shown.bottom() + 1, screen.height() - 8);
}

TEST_F(MainWindowFramesTest, TheKvBarStoresThePlaceItWasShownAtAndOpensThereAgain) {
    glbKvMode = true;
    CreateWindow("<COMPUTER name=\"PC01\"/>", "<KvPosX>300</KvPosX><KvPosY>200</KvPosY><KvSize>32</KvSize>");
    for (int start = 1; start <= 2; ++start) {
        // A new start: a window that was never shown, from the settings the
        // last one stored.
        if (start == 2) window = CreateMainWindow(*context, services);
        window->StartWithoutShowing();
        ASSERT_TRUE(orvtest::PumpUntil([this] { return IsBar(); })) << "start " << start;
        ASSERT_TRUE(SettleWindow(*window));
        EXPECT_EQ(QPoint(300, 200), ShownFrame(*window).topLeft()) << "start " << start;
        if (start == 1) orvtest::SaveScreenPicture("x11_kv_bar");

        // The session's end stores the bar's place.
        services.advertising = true;
        EXPECT_TRUE(window->controller().OnClose());
        EXPECT_EQ(QPoint(300, 200), StoredBarPlace()) << "start " << start;
        window.reset();
    }
}

TEST_F(MainWindowFramesTest, AKvBarStoredOffTheScreenShowsWholeOnIt) {
    glbKvMode = true;
    struct Case {
        const char* what;
        int x;
        int y;
    };
    const Case cases[] = {
        {"at the bottom edge", 100, orvtest::kFramedScreenHeight - 10},
        {"past the right and bottom", orvtest::kFramedScreenWidth + 500, orvtest::kFramedScreenHeight + 500},
    };
    const QRect screen(0, 0, orvtest::kFramedScreenWidth, orvtest::kFramedScreenHeight);
    CreateWindow("<COMPUTER name=\"PC01\"/>", "");
    for (const Case& c : cases) {
        XmlWriteInt(GetSystemConfigNode(), "KvPosX", c.x);
        XmlWriteInt(GetSystemConfigNode(), "KvPosY", c.y);
        if (!window) window = CreateMainWindow(*context, services);
        window->StartWithoutShowing();
        ASSERT_TRUE(orvtest::PumpUntil([this] { return IsBar(); })) << c.what;
        ASSERT_TRUE(SettleWindow(*window));
        // Moved only as far as it takes to bring the frame onto the screen.
        const QRect shown = ShownFrame(*window);
        EXPECT_TRUE(screen.contains(shown)) << c.what;
        EXPECT_EQ(QPoint(std::min(c.x, screen.width() - shown.width()), std::min(c.y, screen.height() - shown.height())),
                  shown.topLeft())
            << c.what;
        window.reset();
    }
}

}  // namespace
