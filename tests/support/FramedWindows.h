#pragma once
// Windows on the test program's own X server with a window manager
// (WindowManagerDisplay.h): the application on that display, a wait until
// the window manager has done everything asked of it so far, a check that
// a window and its buttons are on screen, and pictures of the whole screen,
// frames and title bars included. Include only from
// tests that link Qt Widgets, from the one test file of a program.

#include "tests/support/GuiApplication.h"
#include "tests/support/LeakSuppressions.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WindowManagerDisplay.h"
#include "ui/WindowFrame.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <ostream>
#include <string>

// Places and bounds in the tests' messages as "x,y wxh".
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}
inline void PrintTo(const QPoint& point, std::ostream* out) { *out << point.x() << "," << point.y(); }
QT_END_NAMESPACE


namespace orvtest {

// The wait for the window manager: generous, it only runs out when a window
// never shows.
inline constexpr int kWindowManagerWaitMs = 10000;

// The framed display of width x height pixels with the application on it,
// for a fixture that derives from another: Start from its SetUpTestSuite,
// and fail each test with Error, the reason, when it could not be started.
template <int width, int height>
struct FramedDisplay {
    static void Start() {
        if (StartWindowManagerDisplay(Error(), width, height)) GuiApplication();
    }
    static std::string& Error() {
        static std::string error;
        return error;
    }
};

// A test on the framed display, of width x height pixels, with the set-up
// of the fixture Base after the display's. Its tests fail at once, with the
// reason, when the display could not be started.
template <int width = kFramedScreenWidth, int height = kFramedScreenHeight, class Base = ::testing::Test>
class FramedWindowTestOn : public Base {
protected:
    static void SetUpTestSuite() { FramedDisplay<width, height>::Start(); }

    void SetUp() override {
        ASSERT_TRUE(DisplayError().empty()) << DisplayError();
        Base::SetUp();
    }

    static std::string& DisplayError() { return FramedDisplay<width, height>::Error(); }
};

using FramedWindowTest = FramedWindowTestOn<>;

// Runs the events until done() or the wait is over.
inline bool PumpUntil(const std::function<bool()>& done, int limitMs = kWindowManagerWaitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Everything asked of the window manager so far is done and its answers are
// in: a small window of our own is mapped through the window manager, which
// handles our requests in order, and its exposure reaches us only after the
// events that the earlier requests caused.
inline bool SettleWindowManager() {
    QWidget probe;
    probe.setWindowFlag(Qt::Window);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    probe.setGeometry(screen.right() - 40, screen.bottom() - 40, 10, 10);
    probe.show();
    const bool exposed =
        PumpUntil([&] { return probe.windowHandle() != nullptr && probe.windowHandle()->isExposed(); });
    probe.hide();
    return exposed;
}

// The window's outer bounds as the window system has them now. The
// widget's own frameGeometry() keeps the frame it learnt with the last move
// or resize, which a window manager may report only after the frame.
inline QRect ShownFrame(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr ? handle->frameGeometry() : window.frameGeometry();
}

// Waits until the window is shown in its frame (or hidden, as asked), then
// until the window manager is done with it; twice, since what the window
// does when it first shows asks the window manager again.
inline bool SettleWindow(QWidget& window) {
    const bool shown = PumpUntil([&] {
        if (!window.isVisible()) return true;
        const QWindow* handle = window.windowHandle();
        if (handle == nullptr || !handle->isExposed()) return false;
        return window.isFullScreen() || ShownFrame(window) != window.geometry();
    });
    return shown && SettleWindowManager() && SettleWindowManager();
}

// SettleWindow, then a wait until the window system reports the frame that
// the window manager drew around the window: until then Qt may take the
// window's inner area for its frame.
inline bool SettleFramedWindow(QWidget& window) {
    return SettleWindow(window) && PumpUntil([&] { return IsFrameReported(window); }) && SettleWindowManager();
}

// The window's frame lies inside the available area of its screen, and
// each of the buttons is shown there, whole.
inline void ExpectWholeOnScreen(const QWidget& window, const QList<QAbstractButton*>& buttons,
                                const std::string& what) {
    ASSERT_NE(nullptr, window.screen()) << what;
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(ShownFrame(window)))
        << what << ": the frame " << ::testing::PrintToString(ShownFrame(window)) << " leaves the screen's area "
        << ::testing::PrintToString(area);
    EXPECT_LE(window.minimumHeight(), area.height()) << what;
    for (const QAbstractButton* button : buttons) {
        const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(button->isVisible()) << what << ": " << button->text().toStdString();
        EXPECT_TRUE(area.contains(shown)) << what << ": " << button->text().toStdString() << " at "
                                          << ::testing::PrintToString(shown);
    }
}

// The whole screen as the window manager shows it.
inline void SaveScreenPicture(const std::string& name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(nullptr, screen);
    SaveScreenshot(screen->grabWindow(0), name);
}

}  // namespace orvtest
