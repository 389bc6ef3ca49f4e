/*
 * Checks the wait window that ShowWaitWindow and ShowWaitWindowMs open and hand back as an owning
 * pointer, with the message built printf-style from the format and its arguments. A minimum
 * showing time, clamped to the same range as in the layout test, runs on the window's timer;
 * WaitAndFree takes the pointer, waits for that time and frees the window. A second argument of 1
 * shows the moving indicator, OfferCancel and WithdrawCancel switch the cancel button, and Current
 * names the window that is up.
 */
#include "ui/WaitWindow.h"

#include "tests/support/GuiApplication.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <string>

namespace {

class WaitWindowTest : public ::testing::Test {
protected:
    void SetUp() override { orvtest::GuiApplication(); }
};

TEST_F(WaitWindowTest, ShowsCaptionMessageAndBitteWarten) {
    auto window = ShowWaitWindow(0, 0, "Import", "Lese %d Dateien\nvon %s", 3, "Stick");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Import"));
    // The '\n' of the message becomes "<br>" in the top label, and %d and %s are filled from the
    // arguments.
    EXPECT_EQ(window->findChild<QLabel*>("lbTop")->text(), QStringLiteral("Lese 3 Dateien<br>von Stick"));
    EXPECT_EQ(window->findChild<QLabel*>("lbBottom")->text(),
              QStringLiteral("<FONT SIZE=\"+2\"><B><I>Bitte warten</I></B></FONT>"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    WaitAndFree(std::move(window));
}

TEST_F(WaitWindowTest, AbbrechenIsOfferedOnlyWhileACallMayBeCancelled) {
    auto window = ShowWaitWindow(0, 1, "Export 1 von 2", "Sende Datei...");
    ASSERT_TRUE(window);
    auto* cancel = window->findChild<QPushButton*>("btnCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(TfrmWaitMsgWindow::Current(), window.get());
    // Height before the button is offered, since offering it must grow the window to hold it.
    const int heightBefore = window->height();

    int cancels = 0;
    window->OfferCancel([&cancels] { ++cancels; });
    EXPECT_EQ(cancel->text(), QStringLiteral("Abbrechen"));
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_TRUE(window->rect().contains(cancel->geometry()));
    EXPECT_GT(window->height(), heightBefore);
    // Shown again as a modal window, so it takes clicks over a modal dialog.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    cancel->click();
    // The second click is not counted, so the callback runs only once.
    cancel->click();
    EXPECT_EQ(cancels, 1);

    window->OfferCancel([&cancels] { cancels += 10; });
    // Withdrawing after a new offer leaves the button in place but disabled;
    // QAbstractButton::click does nothing on a disabled button, so the new callback never runs and
    // the count stays 1.
    window->WithdrawCancel();
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_FALSE(cancel->isEnabled());
    cancel->click();
    EXPECT_EQ(cancels, 1);
    window.reset();
    EXPECT_EQ(TfrmWaitMsgWindow::Current(), nullptr);
}

TEST_F(WaitWindowTest, NullFormatGivesAnEmptyMessage) {
    auto window = ShowWaitWindow(0, 0, "x", nullptr);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->findChild<QLabel*>("lbTop")->text().isEmpty());
}

TEST_F(WaitWindowTest, MinimumTimeStartsTheTimerAsClamped) {
    struct Case {
        const char* name;
        bool inMs;
        int given;
        bool doneAtOnce;
        int interval;
    };
    // In seconds, 0 means no minimum time, so the window is done and its timer idle; in
    // milliseconds even 0 is raised to 100. Both forms cap at 3600000.
    const Case cases[] = {
        {"0 s", false, 0, true, 0},
        {"2 s", false, 2, false, 2000},
        {"5000 s", false, 5000, false, 3600000},
        {"0 ms", true, 0, false, 100},
        {"3600001 ms", true, 3600001, false, 3600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = c.inMs ? ShowWaitWindowMs(c.given, 0, "x", "y") : ShowWaitWindow(c.given, 0, "x", "y");
        ASSERT_TRUE(window);
        EXPECT_EQ(window->IsDone(), c.doneAtOnce);
        QTimer* timer = window->findChild<QTimer*>("Timer1");
        EXPECT_EQ(timer->isActive(), !c.doneAtOnce);
        if (!c.doneAtOnce) {
            EXPECT_EQ(timer->interval(), c.interval);
        }
    }
}

TEST_F(WaitWindowTest, WaitAndFreeReturnsWhenTheTimeHasRunOut) {
    auto window = ShowWaitWindowMs(0, 1, "x", "y");
    ASSERT_TRUE(window);
    // The timer is found under the window, so the QPointer going null shows WaitAndFree deleted
    // the window.
    QPointer<QTimer> timer = window->findChild<QTimer*>("Timer1");
    WaitAndFree(std::move(window));
    EXPECT_TRUE(timer.isNull());
}

TEST_F(WaitWindowTest, WaitAndFreeAcceptsNull) { WaitAndFree(nullptr); }

// The system ends the program (the termination handler leaves every event
// loop) while a wait window still has its minimum time to run: the wait
// ends at once instead of holding the program that is to end.
TEST_F(WaitWindowTest, WaitAndFreeEndsWhenTheProgramLeavesItsEventLoops) {
    struct Case {
        const char* name;
        int exitAfterMs;  // -1: before the wait begins
    };
    const Case cases[] = {
        {"left before the wait", -1},
        {"left during the wait", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool waited = false;
        // The window is made in a queued call so the wait runs inside QCoreApplication::exec; exit
        // is asked for before the 60-second wait or 50 ms into it, with the guard allowing 20
        // seconds.
        QTimer::singleShot(0, [&] {
            auto window = ShowWaitWindow(60, 1, "x", "y");
            ASSERT_TRUE(window);
            if (c.exitAfterMs < 0)
                QCoreApplication::exit(0);
            else
                QTimer::singleShot(c.exitAfterMs, [] { QCoreApplication::exit(0); });
            orvtest::HangGuard guard(std::chrono::seconds(20), "WaitAndFree after the program's end was asked for");
            WaitAndFree(std::move(window));
            waited = true;
        });
        QCoreApplication::exec();
        EXPECT_TRUE(waited);
    }
}

TEST_F(WaitWindowTest, EscapeDoesNotHideTheWindow) {
    auto window = ShowWaitWindow(0, 0, "x", "y");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape is sent straight to the window and close() is called; the window must still be
    // visible after both.
    QCoreApplication::sendEvent(window.get(), &escape);
    window->close();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WaitWindowTest, WindowSizeFollowsTheMessage) {
    struct Case {
        const char* name;
        std::string message;
        int width;   // 0: not checked
        int height;  // 0: not checked
    };
    std::string manyLines;
    for (int i = 0; i < 60; ++i) manyLines += "Zeile\n";
    // A short message gives the least width 250, a 5000-character line the most, 800, and 60 lines
    // the cut height 600.
    const Case cases[] = {
        {"short", "Kurz", 250, 0},
        {"long line", std::string(5000, 'x'), 800, 0},
        {"60 lines", manyLines, 0, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message goes in as the argument of "%s", so its characters are never read as a
        // format.
        auto window = ShowWaitWindow(0, 0, "x", "%s", c.message.c_str());
        if (c.width != 0) {
            EXPECT_EQ(window->width(), c.width);
        }
        if (c.height != 0) {
            EXPECT_EQ(window->height(), c.height);
        }
    }
}

TEST_F(WaitWindowTest, VisibleAnimationAddsItsHeight) {
    auto still = ShowWaitWindow(0, 0, "x", "Kurz");
    auto moving = ShowWaitWindow(0, 1, "x", "Kurz");
    auto* indicator = moving->findChild<QProgressBar*>("Animate1");
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_FALSE(still->findChild<QProgressBar*>("Animate1")->isVisible());
    // The indicator adds its own height plus the 10 px gap that ArrangeWaitWindow leaves below the
    // animation.
    EXPECT_EQ(moving->height(), still->height() + indicator->height() + 10);
}

}  // namespace
