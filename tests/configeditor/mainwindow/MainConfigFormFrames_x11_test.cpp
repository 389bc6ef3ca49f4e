// The editor's main window on a screen smaller than its design, 640 x 480,
// with a window manager that draws frames: it opens inside the screen,
// frame, title bar and buttons included, and still at least as large as
// its minimum. A picture is written for review.
#include "configeditor/mainwindow/MainConfigForm.h"

#include "tests/configeditor/EditorFixture.h"
#include "tests/support/FramedWindows.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <memory>

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

class MainConfigFormFramesTest
    : public orvtest::FramedWindowTestOn<kScreenWidth, kScreenHeight, orvtest::EditorFixture> {
protected:
    void TearDown() override {
        window.reset();
        EditorFixture::TearDown();
    }

    std::unique_ptr<TMainConfigForm> window;
};

TEST_F(MainConfigFormFramesTest, TheWindowOpensInsideASmallScreen) {
    AddSchool("a", "Gymnasium", {{"5a", {}, ""}});
    window = std::make_unique<TMainConfigForm>();
    window->show();
    ASSERT_TRUE(orvtest::SettleFramedWindow(*window));
    QTimer* start = window->findChild<QTimer*>(QStringLiteral("TimerStart"));
    ASSERT_NE(nullptr, start);
    ASSERT_TRUE(orvtest::PumpUntil([&] { return !start->isActive(); })) << "the deferred start did not run";

    const QWidget* page = window->findChild<QStackedWidget*>()->currentWidget();
    QList<QAbstractButton*> buttons;
    for (QPushButton* button : page->findChildren<QPushButton*>()) buttons.push_back(button);
    ASSERT_FALSE(buttons.isEmpty());
    orvtest::ExpectWholeOnScreen(*window, buttons, "the schools page");
    EXPECT_GE(window->height(), window->minimumHeight());
    EXPECT_GE(window->width(), window->minimumWidth());
    orvtest::SaveScreenPicture("x11_editor_small_screen");
}

}  // namespace
