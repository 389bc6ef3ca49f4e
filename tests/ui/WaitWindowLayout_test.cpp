/*
 * Checks the layout arithmetic of the wait window without widgets. WaitMsForSeconds and
 * ClampWaitMs keep a showing time in range, and ArrangeWaitWindow places the message, the optional
 * animation, the bottom text and the optional cancel button one under the other, returning their
 * positions and the client size.
 */
#include "ui/WaitWindowLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(WaitWindowLayout, ShowingTimesAreKeptInTheirRange) {
    struct Case {
        int given;
        int seconds;  // WaitMsForSeconds
        int ms;       // ClampWaitMs
    };
    // Seconds become milliseconds capped at one hour, 5000 giving 3600000, with negatives as 0;
    // milliseconds are held between 100 and 3600000, so 0 and 1 give 100.
    const Case cases[] = {
        {0, 0, 100},          {-5, 0, 100},           {1, 1000, 100},
        {5000, 3600000, 5000}, {3600, 3600000, 3600}, {3600001, 3600000, 3600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(WaitMsForSeconds(c.given), c.seconds);
        EXPECT_EQ(ClampWaitMs(c.given), c.ms);
    }
}

TEST(WaitWindowLayout, WidthIsTheWidestPartPlusTenBetween250And800) {
    struct Case {
        int topWidth;
        int clientWidth;
    };
    // Width is the message width plus 10, held to 250..800: 241 gives 251, 239 would give 249 and
    // becomes 250, and 5000 becomes 800.
    const Case cases[] = {{40, 250}, {239, 250}, {241, 251}, {500, 510}, {790, 800}, {5000, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topWidth);
        EXPECT_EQ(ArrangeWaitWindow(QSize(c.topWidth, 20), QSize(100, 30), std::nullopt).client.width(),
                  c.clientWidth);
    }
}

TEST(WaitWindowLayout, PartsAreCentredOneUnderTheOther) {
    // Width 310 = 300 + 10; each part is centred, animation x (310 - 200) / 2 = 55, bottom x (310
    // - 100) / 2 = 105; y runs 5, 5 + 40 + 10 = 55, 55 + 20 + 10 = 85, height 85 + 30 + 10 = 125.
    const WaitWindowLayout layout = ArrangeWaitWindow(QSize(300, 40), QSize(100, 30), QSize(200, 20));
    EXPECT_EQ(layout.top, QPoint(5, 5));
    ASSERT_TRUE(layout.animation.has_value());
    EXPECT_EQ(*layout.animation, QPoint(55, 55));
    EXPECT_EQ(layout.bottom, QPoint(105, 85));
    EXPECT_EQ(layout.client, QSize(310, 125));
}

TEST(WaitWindowLayout, WithoutAnimationTheBottomFollowsTheMessage) {
    const WaitWindowLayout layout = ArrangeWaitWindow(QSize(100, 40), QSize(100, 30), std::nullopt);
    EXPECT_FALSE(layout.animation.has_value());
    EXPECT_EQ(layout.bottom.y(), 55);
    EXPECT_EQ(layout.client.height(), 95);
}

TEST(WaitWindowLayout, AbbrechenComesLastAndStaysInsideTheCutWindow) {
    struct Case {
        QSize top;
        QPoint cancel;
        QSize client;
    };
    // First case: width 250, bottom at y 55, cancel at x (250 - 80) / 2 = 85, y 55 + 30 + 10 = 95,
    // height 95 + 30 + 10 = 135; in the second, height cut to 600 puts cancel at y 600 - 30 - 10 =
    // 560, x (800 - 80) / 2 = 360.
    const Case cases[] = {
        // Under "Bitte warten", centred.
        {QSize(100, 40), QPoint(85, 95), QSize(250, 135)},
        // An overlong message: the button still within 800 x 600.
        {QSize(5000, 1200), QPoint(360, 560), QSize(800, 600)},
    };
    for (const Case& c : cases) {
        const WaitWindowLayout layout = ArrangeWaitWindow(c.top, QSize(100, 30), std::nullopt, QSize(80, 30));
        ASSERT_TRUE(layout.cancel.has_value());
        EXPECT_EQ(*layout.cancel, c.cancel);
        EXPECT_EQ(layout.client, c.client);
    }
    EXPECT_FALSE(ArrangeWaitWindow(QSize(100, 40), QSize(100, 30), std::nullopt).cancel.has_value());
}

TEST(WaitWindowLayout, HeightIsCutAt600) {
    EXPECT_EQ(ArrangeWaitWindow(QSize(100, 1200), QSize(100, 30), std::nullopt).client.height(), 600);
}

}  // namespace
