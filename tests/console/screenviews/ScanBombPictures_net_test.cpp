// A student sends the scan bomb, a progressive JPEG of 6320 x 6320 whose 43
// scans are refinement scans of empty coefficients (seconds of decoding),
// while the single-screen view or the mosaic shows him; and the same kind of
// file at the very size asked for, which only the budget of work stops. The
// GUI thread goes on answering, and the picture is refused or ended: the
// view says that no picture of him comes, and the log says why.
#include "tests/console/screenviews/ScreenViewsFixture.h"
#include "tests/support/GuiLatencyProbe.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScanBomb.h"

#include <cstdio>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using orvtest::ScreenViewsFixture;

// The bound on the GUI thread's answer to a posted event meanwhile:
// generous beside the few milliseconds it takes when the GUI thread is
// free, far below the seconds the bomb costs a decode.
constexpr auto kResponsiveBound = 250ms;

const std::string& LargeBomb() {
    static const std::string bomb = orvtest::MakeScanBomb(6320, 6320);
    return bomb;
}

class ScanBombPictures : public ScreenViewsFixture {
protected:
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
        orvtest::GuiLatencyProbe probe;
        if (c.mosaic) {
            views->ShowMosaic();
        } else {
            views->ShowScreenView(student);
        }
        ASSERT_TRUE(Pump([&] { return !ShownLine(c.mosaic).isEmpty(); }, 30000));
        probe.Stop();
        QCoreApplication::processEvents();
        EXPECT_EQ("Kein Bild von " + std::string(c.vorname) + " Meier", ShownLine(c.mosaic).toStdString());
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_GT(probe.Handled(), 0);
#if !defined(__SANITIZE_THREAD__)
        // Under ThreadSanitizer the GUI thread stalls in the sanitizer's
        // runtime for a good part of the bound (a window's first show, the
        // student thread's large allocations): the latencies there are the
        // sanitizer's, so only the other builds hold them to the bound; the
        // refusal and its line are checked in every build.
        EXPECT_LT(probe.MaxLatency(), kResponsiveBound);
#endif
        std::printf("%s: the GUI thread answered within %lld ms\n", c.name,
                    static_cast<long long>(probe.MaxLatency().count()));
        if (c.mosaic) {
            views->CloseMosaic();
        } else {
            views->CloseScreenView();
        }
    }
}

}  // namespace
