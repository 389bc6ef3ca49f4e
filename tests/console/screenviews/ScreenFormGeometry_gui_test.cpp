// Where the single-screen view goes and how large it gets, on one offscreen
// screen of 1920 x 1080 pixels: the picture sizes of the menu, full screen,
// and the placement of a stored window. Nobody is viewed here, so every
// request ends at the empty caption "Desktop".
#include "console/screenviews/ScreenForm.h"

#include "console/screenviews/ScreenViewTexts.h"
#include "schooldata/XmlDocument.h"
#include "schooldata/XmlTools.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QScreen>

#include <cstdlib>
#include <memory>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

class ScreenFormGeometryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Before the application exists, which reads it once.
        static orvtest::TempDir dir;
        dir.WriteFile("screen.json",
                      R"({"screens":[{"name":"S1","x":0,"y":0,"width":1920,"height":1080,)"
                      R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
        const std::string platform = "offscreen:configfile=" + dir.Path("screen.json");
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
        orvtest::GuiApplication();
    }

    void SetUp() override {
        ScreenViewServices services;
        services.settings = [this] { return IXMLNode(settingsRoot.Config()); };
        form = std::make_unique<TScreenForm>(services);
    }

    void Store(int x, int y, int w, int h) {
        const IXMLNode config = settingsRoot.Config();
        XmlWriteInt(config, "ScreenShowX", x);
        XmlWriteInt(config, "ScreenShowY", y);
        XmlWriteInt(config, "ScreenShowW", w);
        XmlWriteInt(config, "ScreenShowH", h);
    }

    void ChooseSize(const char* name) { form->miSizeClick(form->findChild<QAction*>(name)); }

    QSize Area() {
        const PictureSize area = form->ImageArea();
        return QSize(area.width, area.height);
    }

    IXMLRootType settingsRoot = NewRoot();
    std::unique_ptr<TScreenForm> form;
};

TEST_F(ScreenFormGeometryTest, TheTestScreenIsFullHd) {
    form->show();
    ASSERT_EQ(QRect(0, 0, 1920, 1080), form->screen()->geometry());
}

TEST_F(ScreenFormGeometryTest, AStoredWindowIsPlacedInsideTheDesktop) {
    struct Case {
        const char* what;
        QRect stored;
        QRect placed;
    };
    const Case cases[] = {
        {"as stored", {100, 80, 640, 400}, {100, 80, 640, 400}},
        {"negative position", {-30, -2, 640, 400}, {0, 0, 640, 400}},
        {"past the right and bottom", {1700, 900, 640, 400}, {1280, 680, 640, 400}},
        {"larger than the desktop", {0, 0, 4000, 3000}, {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        Store(c.stored.x(), c.stored.y(), c.stored.width(), c.stored.height());
        form->show();
        EXPECT_EQ(c.placed, form->frameGeometry()) << c.what;
        EXPECT_EQ(QString::fromUtf8(kScreenFormDesignCaption), form->windowTitle()) << c.what;
        form->close();
    }
    // The window system's frame comes on top of the smallest client area.
    Store(10, 10, 50, 40);
    form->show();
    EXPECT_EQ(QPoint(10, 10), form->frameGeometry().topLeft());
    EXPECT_EQ(QSize(kScreenFormMinWidth, kScreenFormMinHeight), form->size());
}

TEST_F(ScreenFormGeometryTest, ASizeItemMakesThePictureAreaThatLarge) {
    form->show();
    ChooseSize("mi800x600");
    EXPECT_FALSE(form->IsFullScreen());
    EXPECT_EQ(QSize(1440, 810), Area());
    EXPECT_EQ(QString::fromUtf8(kScreenFormNoUserCaption), form->windowTitle());
    ChooseSize("N960x540");
    EXPECT_EQ(QSize(960, 540), Area());
    EXPECT_EQ(QSize(960, 540), form->centralWidget()->size());
}

TEST_F(ScreenFormGeometryTest, APictureAsHighAsTheScreenGoesFullScreen) {
    form->show();
    const QRect windowed = form->frameGeometry();
    ChooseSize("mi1024x600");  // "1920 x 1080"
    EXPECT_TRUE(form->IsFullScreen());
    EXPECT_FALSE(form->menuBar()->isVisible());
    EXPECT_EQ(QSize(1920, 1080), Area());
    QCoreApplication::processEvents();
    EXPECT_EQ(form->screen()->geometry(), form->geometry());

    // A smaller size leaves full screen and sizes the window from there.
    ChooseSize("mi320x240");
    EXPECT_FALSE(form->IsFullScreen());
    EXPECT_TRUE(form->menuBar()->isVisible());
    EXPECT_EQ(QSize(480, 270), Area());
    // The widget learns its frame back from the window system's answer.
    QCoreApplication::processEvents();
    EXPECT_EQ(windowed.topLeft(), form->frameGeometry().topLeft());
}

TEST_F(ScreenFormGeometryTest, APictureLowerThanTheScreenStaysWindowedAndInside) {
    form->show();
    ChooseSize("N1280x10241");  // 1024 high on a screen of 1080
    EXPECT_FALSE(form->IsFullScreen());
    EXPECT_EQ(QSize(1280, 1024), Area());
    EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(form->frameGeometry()));

    // With the menu and the frame it would not fit: cut to the desktop.
    form->SetImageSize(2000, 1070);
    EXPECT_EQ(QRect(0, 0, 1920, 1080), form->frameGeometry());
}

TEST_F(ScreenFormGeometryTest, VollbildAndAnUnknownSize) {
    form->show();
    ChooseSize("Vollbild1");
    EXPECT_TRUE(form->IsFullScreen());
    form->Image1DblClick();
    EXPECT_FALSE(form->IsFullScreen());

    QAction unknown("?");
    unknown.setData(777);
    form->miSizeClick(&unknown);
    EXPECT_EQ(QSize(480, 270), Area());
}

}  // namespace
