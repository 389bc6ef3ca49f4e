// A student sends the scan bomb, a progressive JPEG of 6320 x 6320 whose 43
// scans are refinement scans of empty coefficients (seconds of decoding),
// while the single-screen view or the mosaic shows him; and the same kind of
// file at the very size asked for, which only the budget of work stops. The
// GUI thread goes on answering, and the picture is refused or ended: the
// view says that no picture of him comes, and the log says why. Every
// picture is decoded off the GUI thread, which answers while the decode is
// under way (how soon it answers is the decode queue's benchmark).
#include "tests/console/screenviews/ScreenViewsFixture.h"
#include "tests/support/GuiFreeDuringDecodes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScanBomb.h"

#include <mutex>

namespace {

using orvtest::ScreenViewsFixture;

const std::string& LargeBomb() {
    static const std::string bomb = orvtest::MakeScanBomb(6320, 6320);
    return bomb;
}

class ScanBombPictures : public ScreenViewsFixture {
protected:
    ScanBombPictures() {
        screenDecoder = gui.Wrap();
        mosaicDecoder = gui.Wrap();
    }
    void TearDown() override {
        // The views wait for their decodes as they go.
        gui.Stop();
        ScreenViewsFixture::TearDown();
    }

    orvtest::GuiFreeDuringDecodes gui;

    QString ShownLine(bool mosaic) {
        if (!mosaic) return ScreenForm().NoPictureText();
        TPanelWin* tile = MosaicForm().Tiles().At(0);
        return tile != nullptr ? tile->NoPictureText() : QString();
    }
};

TEST_F(ScanBombPictures, TheGuiThreadAnswersWhileTheBombIsRefusedOrEnded) {
    struct Case {
        const char* name;
        bool mosaic;
        bool atAskedSize;  // else the large bomb
        const char* vorname;
        const char* logged;
    };
    // A student of his own each, as each is logged once a minute.
    const Case cases[] = {
        {"screen view, 6320 x 6320", false, false, "Anna",
         "[Anna Meier] InitScreen  FAILED (picture too large: declared size 6320 x 6320 is more than 4 times"},
        {"screen view, asked size", false, true, "Ben",
         "[Ben Meier] InitScreen  FAILED (too much work: more than 12 passes over the picture)"},
        {"mosaic, 6320 x 6320", true, false, "Cem",
         "TfrmMosaik: picture of Cem Meier refused (picture too large: declared size 6320 x 6320 is more than 4 "
         "times"},
        {"mosaic, asked size", true, true, "Derya",
         "TfrmMosaik: picture of Derya Meier refused (too much work: more than 12 passes over the picture)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKemUser* student = AddViewedStudent("Meier", c.vorname, std::string("PC-") + c.vorname);
        ASSERT_NE(nullptr, student);
        const bool atAskedSize = c.atAskedSize;
        cls.Student(cls.StudentCount() - 1).SetScreenPictureMaker(
            [atAskedSize](int w, int h) { return atAskedSize ? orvtest::MakeScanBomb(w, h) : LargeBomb(); });
        LogCapture log;
        const int answeredBefore = gui.Answered();
        if (c.mosaic) {
            views->ShowMosaic();
        } else {
            views->ShowScreenView(student);
        }
        ASSERT_TRUE(Pump([&] { return !ShownLine(c.mosaic).isEmpty(); }, 60000));
        QCoreApplication::processEvents();
        EXPECT_EQ("Kein Bild von " + std::string(c.vorname) + " Meier", ShownLine(c.mosaic).toStdString());
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_GT(gui.Answered(), answeredBefore);
        EXPECT_EQ(0, gui.Unanswered());
        EXPECT_EQ(0, gui.OnGuiThread());
        if (c.mosaic) {
            views->CloseMosaic();
        } else {
            views->CloseScreenView();
        }
    }
}

}  // namespace
