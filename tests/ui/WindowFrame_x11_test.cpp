// Windows placed by their frame on a display whose window manager draws
// frames: plain windows, so that only the placement is under test.
#include "ui/WindowFrame.h"

#include "tests/support/FramedWindows.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QWidget>


namespace {

using orvtest::SettleWindow;
using orvtest::ShownFrame;

class WindowFrameTest : public orvtest::FramedWindowTest {};

TEST_F(WindowFrameTest, AWindowIsPlacedByItsFrameAlsoWhenShownAgainHidden) {
    const QRect bounds(90, 70, 400, 300);
    QWidget window;
    SetWindowFrameBounds(window, bounds);
    window.show();
    ASSERT_TRUE(SettleWindow(window));
    EXPECT_EQ(bounds, ShownFrame(window));
    EXPECT_EQ(bounds, WindowFrameBounds(window));

    // Hidden, the window system reports no frame: the one seen holds.
    window.hide();
    ASSERT_TRUE(SettleWindow(window));
    EXPECT_EQ(bounds, WindowFrameBounds(window));
    const QRect moved(300, 200, 350, 250);
    SetWindowFrameBounds(window, moved);
    window.show();
    ASSERT_TRUE(SettleWindow(window));
    EXPECT_EQ(moved, ShownFrame(window));
}

TEST_F(WindowFrameTest, AWindowBesideAFramedOneGetsItsInnerSizeRightBeforeItShows) {
    QWidget other;
    other.setGeometry(700, 600, 200, 150);
    other.show();
    ASSERT_TRUE(SettleWindow(other));

    const QRect bounds(60, 40, 500, 350);
    QWidget window;
    SetWindowFrameBounds(window, bounds);
    // The frame of the other window stands in for its own: no second
    // placement once it shows.
    const QSize inner = window.size();
    window.show();
    ASSERT_TRUE(SettleWindow(window));
    EXPECT_EQ(bounds, ShownFrame(window));
    EXPECT_EQ(inner, window.size());
}

TEST_F(WindowFrameTest, MovingByTheFramePlacesTheFrameBeforeAndAfterTheFirstShow) {
    QWidget early;
    early.resize(240, 120);
    MoveWindowFrame(early, QPoint(50, 60));
    early.show();
    ASSERT_TRUE(SettleWindow(early));
    EXPECT_EQ(QPoint(50, 60), ShownFrame(early).topLeft()) << "moved before it showed";

    // Right after the show, before the window manager has answered, and
    // once it has.
    QWidget late;
    late.setGeometry(400, 300, 240, 120);
    late.show();
    MoveWindowFrame(late, QPoint(500, 420));
    ASSERT_TRUE(SettleWindow(late));
    EXPECT_EQ(QPoint(500, 420), ShownFrame(late).topLeft()) << "moved as it showed";
    MoveWindowFrame(late, QPoint(20, 30));
    ASSERT_TRUE(SettleWindow(late));
    EXPECT_EQ(QPoint(20, 30), ShownFrame(late).topLeft()) << "moved once framed";
}

TEST_F(WindowFrameTest, TheCallForTheFrameRunsOnceWhenTheFrameIsKnown) {
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    int calls = 0;
    bool framed = false;
    WhenFrameReported(window, [&] {
        ++calls;
        framed = IsFrameReported(window);
    });
    EXPECT_EQ(0, calls);
    window.show();
    ASSERT_TRUE(SettleWindow(window));
    EXPECT_EQ(1, calls);
    EXPECT_TRUE(framed);
    window.move(200, 150);
    ASSERT_TRUE(SettleWindow(window));
    EXPECT_EQ(1, calls);
}

}  // namespace
