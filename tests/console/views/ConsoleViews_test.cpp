/*
 * Checks ConsoleViews, which stands between the console and its view windows. Opening the screen
 * view or the mosaic stops all screen streams and closes the other view. Closing acts only on
 * windows that are shown. While a ConsoleViews object lives, it is the installed screenshot sink.
 * The fake windows write each call into a shared log, the recording commands log stream calls, and
 * each test compares those lists.
 */
#include "console/views/ConsoleViews.h"

#include "classroom/ScreenShots.h"
#include "tests/support/FakeViewWindows.h"
#include "tests/support/StudentListFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using orvtest::MakeUser;

class ConsoleViewsTest : public ::testing::Test {
protected:
    Calls log;
    orvtest::RecordingStudentCommands streams;
    orvtest::FakeViewWindows windows{log};
    CKemUserRef anna = MakeUser({.name = "Anna", .pc = "PC01"});
};

TEST_F(ConsoleViewsTest, WithoutWindowsNoViewIsShownAndNothingOpens) {
    // Built with an empty window set, every call must do nothing.
    ConsoleViews views(streams, {});
    EXPECT_FALSE(views.HasBar());
    views.ShowScreenView(anna.Get());
    views.ShowMosaic();
    views.ShowBar();
    views.ShowScreenForm();
    views.ShowMosaicScreenshot(anna.Get(), "jpeg");
    EXPECT_FALSE(views.ShowScreenFormScreenshot(anna.Get(), "jpeg"));
    EXPECT_FALSE(views.IsScreenViewShown() || views.IsMosaicShown() || views.IsBarShown());
    EXPECT_FALSE(views.IsScreenFormVisible() || views.IsMosaicVisible());
    views.CloseScreenView();
    views.CloseMosaic();
    views.CloseBar();
    views.LayoutBar();
    // Not even the streams are stopped for a view that cannot open.
    EXPECT_TRUE(streams.calls.empty());
}

TEST_F(ConsoleViewsTest, OpeningOneScreenViewStopsTheStreamsAndClosesTheOther) {
    ConsoleViews views(streams, std::move(windows.windows));
    windows.mosaic->shown = true;
    views.ShowScreenView(anna.Get());
    EXPECT_EQ(streams.calls, Calls{"StopScreenStreamsAll"});
    EXPECT_EQ(log, (Calls{"CloseMosaic", "ShowScreenView Anna"}));
    EXPECT_TRUE(views.IsScreenViewShown());

    log.clear();
    views.ShowMosaic();
    EXPECT_EQ(log, (Calls{"CloseScreenView", "ShowMosaic"}));
    // Shown already: the mosaic restarts its cycle.
    log.clear();
    views.ShowMosaic();
    EXPECT_EQ(log, (Calls{"ShowMosaic"}));
    log.clear();
    // A null student still opens the screen view, which the fake logs as "first", and it closes
    // the mosaic first.
    views.ShowScreenView(nullptr);
    EXPECT_EQ(log, (Calls{"CloseMosaic", "ShowScreenView first"}));
}

// Each case marks which windows are shown. Only those receive a close, in screen, mosaic and bar
// order, and none reports shown afterwards.
TEST_F(ConsoleViewsTest, EachViewClosesOnlyWhenShown) {
    ConsoleViews views(streams, std::move(windows.windows));
    struct Case {
        bool screen, mosaic, bar;
        Calls closed;
    };
    const Case cases[] = {
        {false, false, false, {}},
        {true, false, false, {"CloseScreenView"}},
        {false, true, true, {"CloseMosaic", "CloseBar"}},
        {true, true, true, {"CloseScreenView", "CloseMosaic", "CloseBar"}},
    };
    for (const Case& c : cases) {
        windows.screen->shown = c.screen;
        windows.mosaic->shown = c.mosaic;
        windows.bar->shown = c.bar;
        log.clear();
        views.CloseScreenView();
        views.CloseMosaic();
        views.CloseBar();
        EXPECT_EQ(log, c.closed);
        EXPECT_FALSE(views.IsScreenViewShown() || views.IsMosaicShown() || views.IsBarShown());
    }
}

TEST_F(ConsoleViewsTest, TheBarIsShownLaidOutAndClosedThroughTheViews) {
    ConsoleViews views(streams, std::move(windows.windows));
    EXPECT_TRUE(views.HasBar());
    views.ShowBar();
    EXPECT_TRUE(views.IsBarShown());
    views.LayoutBar();
    views.CloseBar();
    EXPECT_EQ(log, (Calls{"ShowBar", "LayoutBar", "CloseBar"}));
}

// The server's hand-over reaches the views for as long as they live, and the
// sink before them afterwards.
TEST_F(ConsoleViewsTest, TheViewsAreTheScreenshotSinkWhileTheyLive) {
    // SetScreenshotSink returns the previous sink, so setting null and restoring it reads the
    // current sink without changing it.
    IScreenshotSink* before = SetScreenshotSink(nullptr);
    SetScreenshotSink(before);
    {
        ConsoleViews views(streams, std::move(windows.windows));
        IScreenshotSink* installed = SetScreenshotSink(nullptr);
        SetScreenshotSink(installed);
        EXPECT_EQ(installed, &views);

        windows.screen->shown = true;
        // With accepts false, the screen view takes the picture, which is logged, but
        // ShowScreenFormScreenshot still returns false.
        windows.screen->accepts = false;
        EXPECT_TRUE(views.IsScreenFormVisible());
        EXPECT_FALSE(views.IsMosaicVisible());
        EXPECT_FALSE(views.ShowScreenFormScreenshot(anna.Get(), "A"));
        windows.mosaic->shown = true;
        EXPECT_TRUE(views.IsMosaicVisible());
        views.ShowMosaicScreenshot(anna.Get(), "B");
        views.ShowScreenForm();
        // A failed answer goes where a picture would go, and nowhere when
        // no view is shown.
        views.ScreenshotFailed(anna.Get());
        // With only the screen view shown, the failure goes to it instead of the mosaic.
        windows.mosaic->shown = false;
        views.ScreenshotFailed(anna.Get());
        windows.screen->shown = false;
        views.ScreenshotFailed(anna.Get());
        EXPECT_EQ(log, (Calls{"ScreenViewPicture Anna A", "MosaicPicture Anna B", "ShowScreenForm", "MosaicFailed Anna",
                              "ScreenViewFailed Anna"}));
    }
    // After the views are destroyed, the sink installed before them is current again.
    IScreenshotSink* after = SetScreenshotSink(nullptr);
    SetScreenshotSink(after);
    EXPECT_EQ(after, before);
}

}  // namespace
