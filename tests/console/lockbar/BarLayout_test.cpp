// The lock bar's layout as a table: snapped sizes, the buttons of the Kv
// mode and of the full console, both directions, and the work-area rule.
#include "console/lockbar/BarLayout.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Each case gives the size asked, the button size it snaps to and the icon size: anything below
// 32, even -5, gives 24, 47 still gives 32, and from 48 up the icons stay at 32. The dark button's
// width is the snapped size plus 4, so 32 gives 36.
TEST(BarLayoutTest, SizesSnapToTheFourButtonSizes) {
    struct Case {
        int asked, size, icons;
    };
    const Case cases[] = {{10, 24, 24}, {24, 24, 24}, {31, 24, 24}, {32, 32, 32}, {40, 32, 32},
                          {47, 32, 32}, {48, 48, 32}, {63, 48, 32}, {64, 64, 32}, {100, 64, 32}, {-5, 24, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const BarLayout layout = ComputeBarLayout(c.asked, false, true);
        EXPECT_EQ(layout.size, c.size);
        EXPECT_EQ(layout.iconSize, c.icons);
        EXPECT_EQ(layout.buttons[kBtnDark].rect.width, c.size + 4);
    }
}

// One button cell is the snapped size plus 6, laid out along the bar after a margin of 2: 32 gives
// 38, three cells give 2 + 3 x 38 = 116, and the other side is a single cell. A size of 40 snaps
// to 32 and so gives the same box as the first case.
TEST(BarLayoutTest, ClientSizeByDirectionAndMode) {
    struct Case {
        int size;
        bool vertical, kv;
        int width, height;
    };
    const Case cases[] = {
        {32, false, true, 116, 38},  // 2 + 3 x 38
        {24, false, false, 212, 30}, // 2 + 7 x 30
        {48, true, true, 54, 164},   // 2 + 3 x 54
        {64, true, false, 70, 492},  // 2 + 7 x 70
        {40, false, true, 116, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << (c.vertical ? " vertical" : " horizontal") << (c.kv ? " kv" : " full"));
        const BarLayout layout = ComputeBarLayout(c.size, c.vertical, c.kv);
        EXPECT_EQ(layout.clientWidth, c.width);
        EXPECT_EQ(layout.clientHeight, c.height);
    }
}

// In the Kv mode the three visible buttons sit 38 apart from x = 2 (36 wide plus a gap of 2), and
// the other four are hidden.
TEST(BarLayoutTest, KvModeShowsScreenSoundAndInternetOnly) {
    const BarLayout kv = ComputeBarLayout(32, false, true);
    EXPECT_EQ(kv.buttons[kBtnDark].rect, (BarRect{2, 2, 36, 36}));
    EXPECT_EQ(kv.buttons[kBtnSound].rect, (BarRect{40, 2, 36, 36}));
    EXPECT_EQ(kv.buttons[kBtnInet].rect, (BarRect{78, 2, 36, 36}));
    for (BarButton hidden : {kBtnPrinter, kBtnCD, kBtnUSB, kBtnMosaik}) EXPECT_FALSE(kv.buttons[hidden].visible);

    // At size 24, vertical and full, every button from kBtnDark to the last is visible, 28 x 28 at
    // x = 2, each 30 below the one before.
    const BarLayout full = ComputeBarLayout(24, true, false);
    int top = 2;
    for (int button = kBtnDark; button < kBarButtonCount; ++button) {
        SCOPED_TRACE(button);
        EXPECT_TRUE(full.buttons[button].visible);
        EXPECT_EQ(full.buttons[button].rect, (BarRect{2, top, 28, 28}));
        top += 30;
    }
}

// A bar that sticks out is moved back by the amount it overhangs: 750 + 116 passes 800, so x
// becomes 800 - 116 = 684, and y becomes 800 - 38 = 762.
TEST(BarLayoutTest, BarStaysOnTheWorkAreaOfItsScreen) {
    const BarRect area{0, 0, 800, 800};
    struct Case {
        BarRect window, kept;
    };
    const Case cases[] = {
        {{10, 10, 116, 38}, {10, 10, 116, 38}},
        {{-20, -5, 116, 38}, {0, 0, 116, 38}},
        {{750, 790, 116, 38}, {684, 762, 116, 38}},
        {{684, 762, 116, 38}, {684, 762, 116, 38}},
        // A stored place at the end of the number range comes back too.
        {{INT_MAX - 50, INT_MAX - 20, 116, 38}, {684, 762, 116, 38}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeepOnWorkArea(c.window, area), c.kept);
    // A second screen left of the first, with a panel at its top.
    const BarRect left{-1280, 30, 1280, 994};
    EXPECT_EQ(KeepOnWorkArea({-1300, 10, 116, 38}, left), (BarRect{-1280, 30, 116, 38}));
    EXPECT_EQ(KeepOnWorkArea({-100, 1000, 116, 38}, left), (BarRect{-116, 986, 116, 38}));
}

}  // namespace
