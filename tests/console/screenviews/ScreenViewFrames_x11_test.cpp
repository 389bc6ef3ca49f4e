// The two screen views under a window manager that draws frames: their
// windows keep the outer bounds that are stored for them, frame and title
// bar included, through opening, closing, full screen and a new start of
// the program (a new window made from the stored settings). Nobody is viewed
// here; the windows alone matter.
#include "console/screenviews/MosaicForm.h"
#include "console/screenviews/ScreenForm.h"
#include "console/screenviews/ScreenViewRules.h"
#include "schooldata/XmlDocument.h"
#include "schooldata/XmlTools.h"
#include "tests/support/FramedWindows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QRect>

#include <memory>

namespace {

using orvtest::SettleWindow;
using orvtest::ShownFrame;

// The four settings of one view's window.
struct BoundsKeys {
    const char* x;
    const char* y;
    const char* w;
    const char* h;
};
// Setting names for the screen view's window and for the mosaic's; each test stores and reads
// bounds through one set, so the two views' places never mix.
constexpr BoundsKeys kScreenKeys{"ScreenShowX", "ScreenShowY", "ScreenShowW", "ScreenShowH"};
constexpr BoundsKeys kMosaicKeys{"MosaikShowX", "MosaikShowY", "MosaikShowW", "MosaikShowH"};

// Each view gets its settings through Services, and the tests write and read outer bounds in the
// settings root this fixture owns, so every check compares against integers the test itself put
// there or the window wrote back on closing.
class ScreenViewFramesTest : public orvtest::FramedWindowTest {
protected:
    ScreenViewServices Services() {
        ScreenViewServices services;
        // The lambda captures this and asks settingsRoot for its config on each call, so bounds
        // stored before a form is constructed are the ones it opens with.
        services.settings = [this] { return IXMLNode(settingsRoot.Config()); };
        return services;
    }

    // Must run before the form is made; the form takes its first place from these four values.
    void Store(const BoundsKeys& keys, const QRect& bounds) {
        const IXMLNode config = settingsRoot.Config();
        XmlWriteInt(config, keys.x, bounds.x());
        XmlWriteInt(config, keys.y, bounds.y());
        XmlWriteInt(config, keys.w, bounds.width());
        XmlWriteInt(config, keys.h, bounds.height());
    }

    QRect Stored(const BoundsKeys& keys) {
        const IXMLNode config = settingsRoot.Config();
        // A missing key reads as -1, so a view that stored nothing gives a rectangle no real
        // bounds can equal, and the comparison fails visibly.
        return QRect(XmlReadInt(config, keys.x, -1), XmlReadInt(config, keys.y, -1), XmlReadInt(config, keys.w, -1),
                     XmlReadInt(config, keys.h, -1));
    }

    // Shows the window and gives its outer bounds once the window manager
    // has framed it.
    static QRect ShownBounds(QWidget& window) {
        // EXPECT rather than ASSERT because the helper returns a value; on a failed settle the
        // frame is still read and the caller's comparison reports the wrong bounds.
        window.show();
        EXPECT_TRUE(SettleWindow(window)) << "the window was not shown in a frame";
        return ShownFrame(window);
    }

    static void CloseWindow(QWidget& window) {
        // Closing is what writes the bounds back; tests read Stored only after this has settled.
        window.close();
        EXPECT_TRUE(SettleWindow(window));
    }

    // A fresh root per test, as gtest builds a new fixture for each, so no stored place leaks
    // between tests.
    IXMLRootType settingsRoot = NewRoot();
};

TEST_F(ScreenViewFramesTest, TheScreenViewKeepsItsFrameThroughOpenCloseFullScreenAndRestart) {
    // Outer bounds, frame and title bar included; the check below shows the inner geometry is
    // narrower than this width.
    const QRect stored(200, 150, 640, 480);
    Store(kScreenKeys, stored);
    auto form = std::make_unique<TScreenForm>(Services());

    EXPECT_EQ(stored, ShownBounds(*form)) << "first open";
    EXPECT_LT(form->geometry().width(), stored.width()) << "the frame is part of the stored size";
    orvtest::SaveScreenPicture("x11_screen_view_open");
    CloseWindow(*form);
    EXPECT_EQ(stored, Stored(kScreenKeys)) << "first close";

    EXPECT_EQ(stored, ShownBounds(*form)) << "second open";
    // Two rounds show that leaving full screen restores the stored frame every time, not only on
    // the first return.
    for (int round = 1; round <= 2; ++round) {
        form->EnterFullScreen();
        ASSERT_TRUE(SettleWindow(*form));
        EXPECT_EQ(form->screen()->geometry(), ShownFrame(*form)) << "full screen, round " << round;
        form->LeaveFullScreen();
        ASSERT_TRUE(SettleWindow(*form));
        EXPECT_EQ(stored, ShownFrame(*form)) << "back from full screen, round " << round;
    }
    orvtest::SaveScreenPicture("x11_screen_view_after_full_screen");
    // Closed from full screen: the windowed bounds are stored.
    form->EnterFullScreen();
    ASSERT_TRUE(SettleWindow(*form));
    CloseWindow(*form);
    EXPECT_EQ(stored, Stored(kScreenKeys)) << "closed from full screen";

    // A new start: a window that has never been framed, from the settings.
    form.reset();
    auto restarted = std::make_unique<TScreenForm>(Services());
    EXPECT_EQ(stored, ShownBounds(*restarted)) << "after a restart";
    CloseWindow(*restarted);
    EXPECT_EQ(stored, Stored(kScreenKeys)) << "closed after a restart";
}

TEST_F(ScreenViewFramesTest, ASizeItemMakesThePictureAreaThatLargeInsideTheFrame) {
    Store(kScreenKeys, QRect(100, 80, 400, 300));
    TScreenForm form(Services());
    const QRect opened = ShownBounds(form);
    // The item sizes the central widget to exactly 960 x 540; the frame grows around it from the
    // same top-left corner, and closing stores that grown frame.
    form.miSizeClick(form.findChild<QAction*>("N960x540"));
    ASSERT_TRUE(SettleWindow(form));
    EXPECT_EQ(QSize(960, 540), form.centralWidget()->size());
    const QRect sized = ShownFrame(form);
    EXPECT_EQ(opened.topLeft(), sized.topLeft()) << "the frame stays where it was";
    CloseWindow(form);
    EXPECT_EQ(sized, Stored(kScreenKeys));
}

TEST_F(ScreenViewFramesTest, TheMosaicKeepsItsFrameThroughOpenCloseAndRestart) {
    const QRect stored(120, 90, 700, 500);
    Store(kMosaicKeys, stored);
    // Two starts of two opens each: every open must show the stored bounds and every close must
    // write them back unchanged.
    for (int start = 1; start <= 2; ++start) {
        TfrmMosaik mosaic(Services());
        for (int open = 1; open <= 2; ++open) {
            EXPECT_EQ(stored, ShownBounds(mosaic)) << "start " << start << ", open " << open;
            if (start == 1 && open == 1) orvtest::SaveScreenPicture("x11_mosaic_open");
            CloseWindow(mosaic);
            EXPECT_EQ(stored, Stored(kMosaicKeys)) << "start " << start << ", close " << open;
        }
    }
}

TEST_F(ScreenViewFramesTest, AStoredPlaceWithTheTitleBarOffTheScreenComesBackOntoIt) {
    struct Case {
        const char* what;
        QRect stored;
        QRect shown;
    };
    const int screenW = orvtest::kFramedScreenWidth;
    const int screenH = orvtest::kFramedScreenHeight;
    // Example: stored x = screenW - 100 with width 640 would end at screenW + 540, so the window
    // is pulled left to screenW - 640 and ends at screenW; a window larger than the screen is cut
    // to the screen's size at its origin.
    const Case cases[] = {
        // What a window placed by its inner area used to store.
        {"above the top by the frame", {-1, -20, 640, 480}, {0, 0, 640, 480}},
        {"far above and left", {-900, -700, 640, 480}, {0, 0, 640, 480}},
        {"beyond the right and bottom", {screenW - 100, screenH - 30, 640, 480},
         {screenW - 640, screenH - 480, 640, 480}},
        {"larger than the screen", {0, 0, screenW + 400, screenH + 300}, {0, 0, screenW, screenH}},
    };
    for (const Case& c : cases) {
        Store(kMosaicKeys, c.stored);
        TfrmMosaik mosaic(Services());
        const QRect shown = ShownBounds(mosaic);
        EXPECT_EQ(c.shown, shown) << c.what;
        // The inner area's top lies at or below the frame's top, so the title bar between them is
        // inside the screen.
        EXPECT_GE(mosaic.geometry().top(), shown.top()) << c.what << ": the title bar is on the screen";
        CloseWindow(mosaic);
        // The corrected place is what gets stored, so the next start opens on the screen too.
        EXPECT_EQ(c.shown, Stored(kMosaicKeys)) << c.what;
    }
}

}  // namespace
