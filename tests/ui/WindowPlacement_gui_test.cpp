/*
 * Tests the centring of a window over its parent and the fitting of bounds into a screen area,
 * under Qt's offscreen platform so that no display is needed. The suite fixture sets the platform
 * variable, creates the one QApplication if none exists, and removes both after the last test. The
 * table test calls FitInside with plain rectangles; the others go through CenterWindow and read
 * back the widget's position or shown frame.
 */
#include "ui/WindowPlacement.h"

#include "tests/support/EnvironmentFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <ostream>

// Rectangles in the tests' messages as "x,y wxh".
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}
QT_END_NAMESPACE

namespace {

class WindowPlacementTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "WindowPlacement_gui_test";
        static char* argv[] = {name, nullptr};
        // No display in tests; restored when the suite ends.
        environment_ = new orvtest::ScopedEnvironment;
        // Set before the QApplication is built, since the platform plugin is chosen when it is
        // constructed; an application that already exists keeps its own platform.
        environment_->Set("QT_QPA_PLATFORM", "offscreen");
        if (QApplication::instance() == nullptr) app_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
        delete environment_;
        environment_ = nullptr;
    }
    static QApplication* app_;
    static orvtest::ScopedEnvironment* environment_;
};

QApplication* WindowPlacementTest::app_ = nullptr;
orvtest::ScopedEnvironment* WindowPlacementTest::environment_ = nullptr;

TEST_F(WindowPlacementTest, CentresOverTheParent) {
    QWidget parent;
    parent.setGeometry(100, 100, 400, 300);
    QWidget window;
    window.resize(200, 100);
    // Parent centre is (300,250); half of 200x100 is (100,50), so the top-left lands at (200,200).
    ASSERT_TRUE(CenterWindow(&window, &parent));
    EXPECT_EQ(window.pos(), QPoint(200, 200));
}

TEST_F(WindowPlacementTest, WindowLargerThanItsParentNearTheCornerStaysOnScreen) {
    QWidget parent;
    parent.setGeometry(10, 10, 100, 100);
    QWidget window;
    window.resize(500, 400);
    // Centred, the window would start at (10+50-250, 10+50-200) = (-190,-140); the expected
    // top-left is the available area's corner instead.
    ASSERT_TRUE(CenterWindow(&window, &parent));
    const QRect area = parent.screen()->availableGeometry();
    EXPECT_EQ(window.pos(), QPoint(area.left(), area.top()));
}

TEST_F(WindowPlacementTest, AWindowCentredOverAParentInTheScreensCornerStaysWholeOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget parent;
    parent.setGeometry(area.right() - 100, area.bottom() - 80, 300, 240);
    QWidget window;
    window.resize(320, 200);
    ASSERT_TRUE(CenterWindow(&window, &parent));
    // Once shown, with the frame that the platform gives it.
    window.show();
    // Waits up to twenty event rounds for the window to be mapped, then one more so that
    // frameGeometry includes the platform's frame.
    for (int i = 0; i < 20 && !window.testAttribute(Qt::WA_Mapped); ++i) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QRect shown = window.frameGeometry();
    EXPECT_TRUE(area.contains(shown)) << ::testing::PrintToString(shown);
    // The parent reaches past the area's bottom-right, so the centred window is expected flush
    // against that corner.
    EXPECT_EQ(area.bottomRight(), shown.bottomRight());
}

TEST_F(WindowPlacementTest, BoundsAreFittedIntoTheArea) {
    struct Case {
        const char* what;
        QRect bounds;
        QRect area;
        bool placed;
        QRect fitted;
    };
    const QRect screen(0, 0, 800, 600);
    const QRect belowPanel(0, 30, 800, 570);
    // Placed bounds are shifted: 700+200 exceeds 800 by 100, giving x=600. Unplaced bounds that do
    // not fit are centred: (800-499)/2 gives 150, and below the panel 30+(570-300)/2 gives 165.
    const Case cases[] = {
        {"inside", {100, 100, 200, 100}, screen, true, {100, 100, 200, 100}},
        {"past the right and bottom", {700, 550, 200, 100}, screen, true, {600, 500, 200, 100}},
        {"left of and above", {-50, -20, 200, 100}, screen, true, {0, 0, 200, 100}},
        {"under a panel", {10, 0, 200, 100}, belowPanel, true, {10, 30, 200, 100}},
        {"higher than the area", {120, 40, 300, 700}, screen, true, {120, 0, 300, 600}},
        {"larger than the area", {100, 100, 1000, 700}, screen, true, {0, 0, 800, 600}},
        {"never placed, inside", {0, 0, 499, 500}, screen, false, {0, 0, 499, 500}},
        {"never placed, higher than the area", {0, 0, 499, 752}, screen, false, {150, 0, 499, 600}},
        {"never placed, under a panel", {0, 0, 400, 300}, belowPanel, false, {200, 165, 400, 300}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fitted, FitInside(c.bounds, c.area, c.placed)) << c.what;
    }
}

TEST_F(WindowPlacementTest, WithoutAParentNothingMoves) {
    QWidget window;
    window.move(7, 9);
    // A window given as its own parent, or a null window, yields false and keeps its position.
    EXPECT_FALSE(CenterWindow(&window, &window));
    EXPECT_FALSE(CenterWindow(nullptr, &window));
    EXPECT_EQ(window.pos(), QPoint(7, 9));
}

}  // namespace
