#include "console/startup/Splash.h"

#include "tests/support/GuiApplication.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QPointer>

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

}  // namespace
