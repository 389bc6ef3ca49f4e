#include "ui/WindowPlacement.h"

#include "tests/support/EnvironmentFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {

class WindowPlacementTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "WindowPlacement_gui_test";
        static char* argv[] = {name, nullptr};
        // No display in tests; restored when the suite ends.
        environment_ = new orvtest::ScopedEnvironment;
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
    ASSERT_TRUE(CenterWindow(&window, &parent));
    EXPECT_EQ(window.pos(), QPoint(200, 200));
}

TEST_F(WindowPlacementTest, WindowLargerThanItsParentNearTheCornerStaysOnScreen) {
    QWidget parent;
    parent.setGeometry(10, 10, 100, 100);
    QWidget window;
    window.resize(500, 400);
    ASSERT_TRUE(CenterWindow(&window, &parent));
    const QRect area = parent.screen()->availableGeometry();
    EXPECT_EQ(window.pos(), QPoint(area.left(), area.top()));
}

TEST_F(WindowPlacementTest, WithoutAParentNothingMoves) {
    QWidget window;
    window.move(7, 9);
    EXPECT_FALSE(CenterWindow(&window, &window));
    EXPECT_FALSE(CenterWindow(nullptr, &window));
    EXPECT_EQ(window.pos(), QPoint(7, 9));
}

}  // namespace
