/*
 * Checks the screen views' pure rules, each test feeding a table of cases to one function and
 * printing the input on failure. The rules cover snapping refresh intervals, mapping size-menu
 * tags to picture sizes, deciding when a picture goes full screen, and clamping request sides.
 * They also cover fitting windows onto desktops, finding the desktop under a window's title bar,
 * sizing a window around a picture, and picking the slide show's next student.
 */
#include "console/screenviews/ScreenViewRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(ScreenViewRules, IntervalsSnapToTheFiveSteps) {
    struct Case {
        int32_t in;
        int32_t out;
    };
    // The cases fix the step borders: up to 50 gives 50, 51 to 1000 gives 1000, 1001 to 3000 gives
    // 3000, 3001 to 5000 gives 5000, and 5001 to 10000 gives 10000. Anything above 10000, up to
    // INT32_MAX, falls back to 3000 rather than to the top step.
    const Case cases[] = {
        {INT32_MIN, 50}, {-5, 50},     {0, 50},        {50, 50},       {51, 1000},    {999, 1000},
        {1000, 1000},    {1001, 3000}, {2000, 3000},   {3000, 3000},   {4000, 5000},  {5000, 5000},
        {5001, 10000},   {10000, 10000}, {10001, 3000}, {INT32_MAX, 3000},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, NormalizeInterval(c.in)) << c.in;
}

TEST(ScreenViewRules, EveryIntervalItemKeepsItsOwnValue) {
    // Every menu item's value must be a fixed point of the snapping, or choosing it would store a
    // different interval than the menu shows.
    for (const IntervalItem& item : kIntervalItems) EXPECT_EQ(item.ms, NormalizeInterval(item.ms)) << item.caption;
}

TEST(ScreenViewRules, SizeItemsGiveTheirPictureSize) {
    struct Case {
        int tag;
        PictureSize size;
    };
    // Unknown tags such as 0 and 777, and the full-screen tag itself, all give the smallest size,
    // 480 x 270.
    const Case cases[] = {
        {480, {480, 270}},     {960, {960, 540}},     {1440, {1440, 810}}, {1920, {1920, 1080}},
        {1024, {1024, 768}},   {1280, {1280, 1024}},  {0, {480, 270}},     {777, {480, 270}},
        {kFullScreenTag, {480, 270}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.size, PictureSizeForTag(c.tag)) << c.tag;
    for (const SizeItem& item : kSizeItems) {
        // The full-screen tag is skipped because its size is 480 x 270, so its tag is not a width.
        if (item.tag == kFullScreenTag) continue;
        EXPECT_EQ(item.tag, PictureSizeForTag(item.tag).width) << item.caption;
    }
}

// The cases agree with comparing the tag's picture height with the second argument: 1280 gives a
// height of 1024, which reaches 1024 but not 1025. The full-screen tag goes full screen for any
// height.
TEST(ScreenViewRules, APictureAsHighAsTheScreenGoesFullScreen) {
    EXPECT_TRUE(SizeGoesFullScreen(1920, 1080));
    EXPECT_TRUE(SizeGoesFullScreen(1920, 1024));
    EXPECT_FALSE(SizeGoesFullScreen(1920, 1200));
    EXPECT_TRUE(SizeGoesFullScreen(1280, 1024));
    EXPECT_FALSE(SizeGoesFullScreen(1280, 1025));
    EXPECT_FALSE(SizeGoesFullScreen(480, 1080));
    EXPECT_TRUE(SizeGoesFullScreen(kFullScreenTag, 100000));
}

// Zero, negative and too-small sides are all raised to the minimum; a larger side passes
// unchanged.
TEST(ScreenViewRules, RequestsNeverAskForAnEmptyPicture) {
    EXPECT_EQ(kMinRequestSide, RequestSide(0));
    EXPECT_EQ(kMinRequestSide, RequestSide(-20));
    EXPECT_EQ(kMinRequestSide, RequestSide(kMinRequestSide - 1));
    EXPECT_EQ(640, RequestSide(640));
}

TEST(ScreenViewRules, WindowsOpenInsideTheDesktop) {
    struct Case {
        const char* what;
        ViewBounds wanted;
        ViewBounds desktop;
        ViewBounds placed;
    };
    // Placement moves the window back inside the desktop and raises its size to the minimum
    // passed, here 175 x 125. For example, 1800 + 320 overshoots 1920, so x becomes 1600. The
    // extreme corners check that the arithmetic does not overflow.
    const Case cases[] = {
        {"kept", {10, 20, 320, 240}, {0, 0, 1920, 1080}, {10, 20, 320, 240}},
        {"negative position", {-50, -1, 320, 240}, {0, 0, 1920, 1080}, {0, 0, 320, 240}},
        {"minimum size", {0, 0, 20, 10}, {0, 0, 1920, 1080}, {0, 0, 175, 125}},
        {"moved left and up", {1800, 1000, 320, 240}, {0, 0, 1920, 1080}, {1600, 840, 320, 240}},
        {"cut to the desktop", {100, 100, 3000, 2000}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {"desktop below a panel", {0, 900, 320, 240}, {0, 32, 1920, 1048}, {0, 840, 320, 240}},
        {"second screen", {2500, 100, 320, 240}, {1920, 0, 1280, 1024}, {2500, 100, 320, 240}},
        {"past the second screen", {3100, 100, 320, 240}, {1920, 0, 1280, 1024}, {2880, 100, 320, 240}},
        {"title bar under a panel", {40, 0, 320, 240}, {0, 32, 1920, 1048}, {40, 32, 320, 240}},
        {"left of a screen left of the first", {-2000, 50, 320, 240}, {-1280, 0, 1280, 1024}, {-1280, 50, 320, 240}},
        {"far off every edge", {INT32_MIN, INT32_MAX, 320, 240}, {0, 0, 1920, 1080}, {0, 840, 320, 240}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.placed, PlaceOnDesktop(c.wanted, kScreenFormMinWidth, kScreenFormMinHeight, c.desktop)) << c.what;
    }
}

TEST(ScreenViewRules, TheTitleBarStartsOnTheDesktopThatHoldsTheTopLeftCorner) {
    const std::vector<ViewBounds> desktops{{0, 32, 1920, 1048}, {1920, 0, 1280, 1024}, {-1280, 0, 1280, 1024}};
    struct Case {
        const char* what;
        ViewBounds bounds;
        int desktop;
    };
    // Only the top-left corner counts: a window at 1900 reaching into the second desktop still
    // belongs to the first. A corner inside the first desktop's panel strip, above y = 32, is on
    // no desktop.
    const Case cases[] = {
        {"on the first", {100, 100, 640, 480}, 0},
        {"at the first's corner", {0, 32, 640, 480}, 0},
        {"in the first's panel", {100, 0, 640, 480}, -1},
        {"on the second", {1920, 500, 640, 480}, 1},
        {"reaching into the second", {1900, 500, 640, 480}, 0},
        {"on the one to the left", {-1280, 0, 640, 480}, 2},
        {"above all", {100, -20, 640, 480}, -1},
        {"below all", {100, 1080, 640, 480}, -1},
        {"far away", {INT32_MAX, INT32_MIN, 640, 480}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.desktop, DesktopUnderTitleBar(c.bounds, desktops)) << c.what;
    // With no desktops at all there is nothing to find.
    EXPECT_EQ(-1, DesktopUnderTitleBar({0, 0, 10, 10}, {}));
}

TEST(ScreenViewRules, WindowForAPictureAddsTheFrameAndStaysInside) {
    const ViewBounds desktop{0, 0, 1920, 1080};
    // The window is the picture plus 8 in width and 30 in height: 960 x 540 becomes 968 x 570 at
    // the kept position. The 1448-wide window from x = 900 would overshoot, so it moves to 472.
    // The 1928 x 1110 one is cut to the desktop.
    EXPECT_EQ((ViewBounds{100, 50, 968, 570}), BoundsForImage({100, 50, 300, 200}, 960, 540, 8, 30, desktop));
    EXPECT_EQ((ViewBounds{472, 50, 1448, 840}), BoundsForImage({900, 50, 300, 200}, 1440, 810, 8, 30, desktop));
    EXPECT_EQ((ViewBounds{0, 0, 1920, 1080}), BoundsForImage({900, 50, 300, 200}, 1920, 1080, 8, 30, desktop));
}

TEST(ScreenViewRules, SlideShowGoesToTheNextEligibleStudent) {
    struct Case {
        std::vector<bool> eligible;
        int current;
        int next;
    };
    // -1 as the current position starts at the first eligible student, and the search wraps around
    // the list.
    const Case cases[] = {
        {{}, -1, -1},
        {{false, false}, -1, -1},
        {{false, false}, 0, -1},
        {{true, false, true}, -1, 0},
        {{true, false, true}, 0, 2},
        {{true, false, true}, 2, 0},
        {{false, true, false}, 1, 1},   // the only one again
        {{true, true, true}, 1, 2},
        {{true, false, false}, 5, 0},   // a position past the end wraps
    };
    for (const Case& c : cases) {
        std::string flags;
        // Flags like "101" make a failing case readable as "101 from 0".
        for (const bool on : c.eligible) flags += on ? '1' : '0';
        EXPECT_EQ(c.next, NextEligible(c.eligible, c.current)) << flags << " from " << c.current;
    }
}

// After a student who left during his turn the show goes on with the first
// of those listed after him then who can be shown now, wherever they stand
// now; after the last of them, from the top of the list.
TEST(ScreenViewRules, SlideShowGoesOnAfterALeavingStudentFromWhereHeStood) {
    struct Case {
        const char* what;
        std::vector<bool> eligible;
        std::vector<int> placesNow;
        int next;
    };
    // The places list where the students listed after the leaver stand now, with -1 for those
    // gone. The first eligible in-range place wins; otherwise the show restarts from the first
    // eligible student, and with none it returns -1.
    const Case cases[] = {
        // Alpha, Bravo (left), Charlie: Bravo's row went below Charlie.
        {"moved below the next", {true, true, false}, {1}, 1},
        {"his row left the list", {true, true}, {1}, 1},
        {"the one after him left too", {true, false, true, false}, {1, 2}, 2},
        {"nobody after him can be shown", {true, false, false}, {1, 2}, 0},
        {"nobody after him then", {false, true, true}, {}, 1},
        {"the one after him is gone", {true, true}, {-1, 1}, 1},
        {"a place beyond the list", {true}, {3}, 0},
        {"nobody at all", {false, false}, {1}, -1},
        {"an empty list", {}, {0}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.next, NextAfterLeaving(c.eligible, c.placesNow)) << c.what;
}

}  // namespace
