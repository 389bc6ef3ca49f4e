#include "console/startup/Splash.h"

#include "tests/support/GuiApplication.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace {

// Closes the splash from inside its own show, as a termination request or a
// timer running in the events of that show would.
class CloseOnShow : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            CloseSplash();
        return QObject::eventFilter(watched, event);
    }
};

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override { orvtest::GuiApplication(); }
    void TearDown() override { CloseSplash(); }
};

TEST_F(SplashTest, ClosingWhileTheSplashIsBeingShownLeavesNoWindowBehind) {
    ShowSplash("Lehrer");
    ASSERT_NE(frmSplash, nullptr);
    QPointer<TfrmSplash> splash = frmSplash;
    CloseOnShow closer;
    splash->installEventFilter(&closer);

    ShowSplashProgress("Initialisierung");

    EXPECT_EQ(frmSplash, nullptr);
    EXPECT_TRUE(splash.isNull());
}

TEST_F(SplashTest, ClosingOutsideAShowFreesTheSplashAtOnce) {
    ShowSplash("Lehrer");
    ShowSplashProgress("Initialisierung");
    QPointer<TfrmSplash> splash = frmSplash;
    ASSERT_FALSE(splash.isNull());

    CloseSplash();

    EXPECT_EQ(frmSplash, nullptr);
    EXPECT_TRUE(splash.isNull());
}

// A wait for the splash ends when the splash is closed, at once: given a day
// of its own, it can only end by the close, or else the guard ends the test
// program.
TEST_F(SplashTest, AWaitEndsWhenTheSplashIsClosed) {
    ShowSplash("Lehrer");
    ShowSplashProgress("Initialisierung");
    QTimer::singleShot(50, [] { CloseSplash(); });
    orvtest::HangGuard guard(std::chrono::seconds(60), "the splash's wait after the splash was closed");
    SplashWaitUntil(SplashTickCount() + 24 * 3600 * 1000);
    EXPECT_EQ(frmSplash, nullptr);
}

}  // namespace
