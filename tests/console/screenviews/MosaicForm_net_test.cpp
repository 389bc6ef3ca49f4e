// The mosaic on loopback: simulated students answer its requests with
// pictures of the size asked for, through the real server and screenshot
// hand-over. The 500 ms pause between cycles runs on the real timer; where
// the 5 s wait for a silent student would pass, the test fires the timer.
#include "console/screenviews/MosaicForm.h"

#include "console/screenviews/ScreenViewTexts.h"
#include "tests/console/screenviews/ScreenViewsFixture.h"
#include "tests/support/LogCapture.h"

#include <QMouseEvent>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

using orvtest::ScreenViewsFixture;

class MosaicFormTest : public ScreenViewsFixture {
protected:
    TfrmMosaik& Mosaic() { return MosaicForm(); }
    CPanelWinList& Tiles() { return Mosaic().Tiles(); }

    bool AllTilesHavePictures() {
        for (int i = 0; i < Tiles().Count(); ++i) {
            if (!Tiles().At(i)->HasPicture()) return false;
        }
        return Tiles().Count() > 0;
    }

    void DoubleClick(QWidget* widget) {
        const QPointF at(5, 5);
        QMouseEvent event(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }

    // Pumps until cycle number cycles has ended: its last tile's student,
    // who answers, has been asked that often and the cycle pauses. Notes
    // whether the cycle waited for student meanwhile.
    bool PumpToPauseAfter(size_t lastTile, size_t cycles, CKemUser* student, bool& waitedForStudent) {
        return Pump(
            [&] {
                if (Mosaic().AwaitedStudent() == student) waitedForStudent = true;
                return Requests(lastTile) == cycles && Mosaic().CycleIndex() == 0 &&
                       Mosaic().Timer()->interval() == kCyclePauseMs;
            },
            60000);
    }

    // The tile wait that runs now (for a silent student) runs out only when
    // the test says so (Timer1Timer), however long the test's own steps take
    // on a loaded machine.
    void HoldTheTileWait() {
        ASSERT_TRUE(Mosaic().Timer()->isActive());
        ASSERT_EQ(kTileWaitMs, Mosaic().Timer()->interval());
        Mosaic().Timer()->stop();
    }

    std::pair<int, int> PictureSizeOf(int tile) {
        const TScreenRect& picture = Tiles().At(tile)->PictureRect();
        return {RectWidth(picture), RectHeight(picture)};
    }
};

TEST_F(MosaicFormTest, AsksEveryTileAtItsPictureSizeThenPausesAndStartsOver) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    AddViewedStudent("Arndt", "Ben", "PC02");
    AddViewedStudent("Zorn", "Cem", "PC03");
    views->ShowMosaic();
    ASSERT_TRUE(views->IsMosaicShown());
    EXPECT_EQ(QString::fromUtf8(kMosaicCaption), Mosaic().windowTitle());
    ASSERT_EQ(3, Tiles().Count());
    EXPECT_EQ("Meier, Anna", Tiles().At(0)->Caption());
    EXPECT_EQ(QString("Arndt, Ben"), Tiles().At(1)->toolTip());

    ASSERT_TRUE(Pump([&] { return AllTilesHavePictures(); }));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PictureSizeOf(i), RequestedSize(static_cast<size_t>(i), 1)) << i;
    // After the last tile: the pause, then a sync and the first tile again.
    EXPECT_EQ(0, Mosaic().CycleIndex());
    EXPECT_TRUE(Mosaic().Timer()->isActive());
    EXPECT_EQ(kCyclePauseMs, Mosaic().Timer()->interval());
    // Silent from now on, so that the new cycle stays at its first tile.
    for (size_t i = 0; i < 3; ++i) cls.Student(i).SetSilent(true);
    // The pause holds the next cycle back: held, it lets nobody be asked
    // while the console handles what comes in and sends what it has...
    Mosaic().Timer()->stop();
    ASSERT_TRUE(SettleFrom(0));
    ASSERT_TRUE(SettleTo(anna, 0));
    EXPECT_EQ(1u, Requests(0)) << "asked again without the pause";
    // ...and its end, on the real timer, starts the next cycle.
    Mosaic().Timer()->start();
    ASSERT_TRUE(Pump([&] { return Requests(0) == 2; }));
    EXPECT_EQ(kTileWaitMs, Mosaic().Timer()->interval());
    EXPECT_EQ(1u, Requests(1));
    EXPECT_EQ(1u, Requests(2));
    EXPECT_EQ(1, Mosaic().CycleIndex());
}

TEST_F(MosaicFormTest, ASilentStudentCostsOneWaitAndTheOthersGoOn) {
    AddViewedStudent("Meier", "Anna", "PC01");
    AddViewedStudent("Arndt", "Ben", "PC02");
    AddViewedStudent("Zorn", "Cem", "PC03");
    cls.Student(1).SetSilent(true);
    views->ShowMosaic();
    ASSERT_TRUE(Pump([&] { return Requests(1) == 1; }));
    EXPECT_EQ(2, Mosaic().CycleIndex());
    EXPECT_EQ(kTileWaitMs, Mosaic().Timer()->interval());
    EXPECT_TRUE(Mosaic().Timer()->isActive());
    EXPECT_EQ(0u, Requests(2));

    Mosaic().Timer1Timer();  // Ben's 5 seconds are over
    ASSERT_TRUE(Pump([&] { return Tiles().At(2)->HasPicture(); }));
    EXPECT_TRUE(Tiles().At(0)->HasPicture());
    EXPECT_FALSE(Tiles().At(1)->HasPicture());
    EXPECT_EQ(kCyclePauseMs, Mosaic().Timer()->interval());
}

// Only the answer the cycle waits for moves it on: a student who keeps
// sending pictures after his answer, or one who was never asked, cannot make
// the console ask the others faster than the tile wait allows.
TEST_F(MosaicFormTest, PicturesNobodyAskedForAreRefusedAndAskNobody) {
    AddViewedStudent("Meier", "Anna", "PC01");
    CKemUser* ben = AddViewedStudent("Arndt", "Ben", "PC02");
    CKemUser* cem = AddViewedStudent("Zorn", "Cem", "PC03");
    cls.Student(1).SetSilent(true);
    cls.Student(2).SetSilent(true);
    views->ShowMosaic();
    ASSERT_TRUE(Pump([&] { return Tiles().At(0)->HasPicture() && Requests(1) == 1; }));
    ASSERT_NO_FATAL_FAILURE(HoldTheTileWait());

    const std::string picture = orvtest::MakeTintedJpeg(40, 30, 10, 20, 30);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(SendPicture(0, picture));
        ASSERT_TRUE(SendPicture(2, picture));
    }
    ASSERT_TRUE(SettleFrom(0));
    ASSERT_TRUE(SettleFrom(2));
    ASSERT_TRUE(SettleTo(ben, 1));
    ASSERT_TRUE(SettleTo(cem, 2));
    EXPECT_EQ(1u, Requests(0));
    EXPECT_EQ(1u, Requests(1));
    EXPECT_EQ(0u, Requests(2));
    EXPECT_FALSE(Tiles().At(2)->HasPicture());
    EXPECT_EQ(2, Mosaic().CycleIndex());
    EXPECT_EQ(kTileWaitMs, Mosaic().Timer()->interval());
    EXPECT_FALSE(Mosaic().Timer()->isActive()) << "a picture nobody asked for started a tile wait";
}

// An answer that comes after its tile's wait fills the tile but starts no
// second round of requests beside the one the cycle waits for.
TEST_F(MosaicFormTest, ALateAnswerFillsItsTileAndAsksNobody) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    CKemUser* ben = AddViewedStudent("Arndt", "Ben", "PC02");
    CKemUser* cem = AddViewedStudent("Zorn", "Cem", "PC03");
    for (size_t i = 0; i < 2; ++i) cls.Student(i).SetSilent(true);
    views->ShowMosaic();
    ASSERT_TRUE(Pump([&] { return Requests(0) == 1; }));
    ASSERT_NO_FATAL_FAILURE(HoldTheTileWait());
    Mosaic().Timer1Timer();  // Anna's 5 seconds are over
    ASSERT_TRUE(Pump([&] { return Requests(1) == 1; }));
    ASSERT_NO_FATAL_FAILURE(HoldTheTileWait());

    ASSERT_TRUE(SendPicture(0, orvtest::MakeTintedJpeg(40, 30, 10, 20, 30)));
    ASSERT_TRUE(SettleFrom(0));
    EXPECT_TRUE(Tiles().At(0)->HasPicture());
    EXPECT_TRUE(anna->ScreenShotBreak);
    EXPECT_EQ(2, Mosaic().CycleIndex());
    ASSERT_TRUE(SettleTo(cem, 2));
    EXPECT_EQ(0u, Requests(2));

    // Ben's answer, the one the cycle waits for, moves it on to Cem.
    ASSERT_TRUE(SendPicture(1, orvtest::MakeTintedJpeg(40, 30, 30, 20, 10)));
    ASSERT_TRUE(Pump([&] { return Requests(2) == 1; }));
    EXPECT_TRUE(Tiles().At(1)->HasPicture());
    EXPECT_TRUE(ben->ScreenShotBreak);
    EXPECT_EQ(1u, Requests(0));
    EXPECT_EQ(1u, Requests(1));
}

TEST_F(MosaicFormTest, StudentsWhoLeaveLoseTheirTilesAtTheNextSync) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    CKemUser* ben = AddViewedStudent("Arndt", "Ben", "PC02");
    CKemUser* cem = AddViewedStudent("Zorn", "Cem", "PC03");
    views->ShowMosaic();
    ASSERT_TRUE(Pump([&] { return AllTilesHavePictures(); }));
    const MosaicGrid threeTiles = Tiles().Grid();

    cls.Student(0).Reset();
    ben->ScreenView = false;
    // The server thread alone ends her connection; the main thread does not
    // run meanwhile, so no cycle can start before both have left.
    for (int i = 0; i < 10000 && anna->HasConn(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(anna->HasConn());
    EXPECT_EQ(3, Tiles().Count());  // until the next cycle starts
    // The gone student's tile costs no tile wait.
    ASSERT_TRUE(Pump([&] { return Requests(2) == 2; }, kTileWaitMs));
    ASSERT_EQ(1, Tiles().Count());
    EXPECT_EQ(cem, Tiles().At(0)->User());
    const MosaicGrid oneTile = Tiles().Grid();
    EXPECT_FALSE(oneTile == threeTiles);
    EXPECT_EQ(1, oneTile.columns * oneTile.rows);
    EXPECT_EQ(GridWidth(oneTile), Mosaic().width());
}

TEST_F(MosaicFormTest, ADoubleClickZoomsATileOverTheWindowAndAnotherReturnsToTheGrid) {
    AddViewedStudent("Meier", "Anna", "PC01");
    AddViewedStudent("Arndt", "Ben", "PC02");
    views->ShowMosaic();
    ASSERT_TRUE(Pump([&] { return AllTilesHavePictures(); }));
    const QRect gridTile = Tiles().At(1)->geometry();

    DoubleClick(Tiles().At(1));
    EXPECT_EQ(Tiles().At(1), Tiles().Zoomed());
    EXPECT_EQ(Mosaic().rect(), Tiles().At(1)->geometry());
    EXPECT_FALSE(Tiles().At(0)->isVisible());
    EXPECT_TRUE(Tiles().At(1)->isVisible());
    // The zoomed tile is asked at its new size.
    const size_t before = Requests(1);
    ASSERT_TRUE(Pump([&] { return Requests(1) > before; }, 6000));
    EXPECT_EQ(PictureSizeOf(1), RequestedSize(1, Requests(1)));

    DoubleClick(Tiles().At(1));
    EXPECT_EQ(nullptr, Tiles().Zoomed());
    EXPECT_TRUE(Tiles().At(0)->isVisible());
    EXPECT_EQ(gridTile, Tiles().At(1)->geometry());
}

TEST_F(MosaicFormTest, APictureIsDecodedOnceAndNotOnEveryPaint) {
    AddViewedStudent("Meier", "Anna", "PC01");
    views->ShowMosaic();
    ASSERT_TRUE(Pump([&] { return AllTilesHavePictures(); }));
    TPanelWin* tile = Tiles().At(0);
    ASSERT_TRUE(Pump([&] { return !tile->Decoded().isNull(); }));
    tile->grab();
    const qint64 decoded = tile->Decoded().cacheKey();
    tile->grab();
    tile->repaint();
    EXPECT_EQ(decoded, tile->Decoded().cacheKey());
    EXPECT_FALSE(tile->Decoding());
    EXPECT_EQ(0u, Tiles().PendingDecodes());
    const std::pair<int, int> area = PictureSizeOf(0);
    EXPECT_EQ(QSize(area.first, area.second), tile->Decoded().size());
}

TEST_F(MosaicFormTest, ATileWhosePictureCannotBeDecodedStaysBlack) {
    AddViewedStudent("Meier", "Anna", "PC01");
    cls.Student(0).SetScreenPictureMaker({});
    cls.Student(0).SetScreenPicture(std::string(500, '\x7f'));
    views->ShowMosaic();
    ASSERT_TRUE(Pump([&] { return AllTilesHavePictures(); }));
    TPanelWin* tile = Tiles().At(0);
    const QImage painted = tile->grab().toImage();
    const TScreenRect& picture = tile->PictureRect();
    EXPECT_TRUE(tile->Decoded().isNull());
    EXPECT_EQ(QColor(Qt::black), painted.pixelColor(picture.left + 4, picture.top + 4));
}

TEST_F(MosaicFormTest, ClosingFreesTheTilesClearsTheFlagsAndKeepsTheBounds) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    views->ShowMosaic();
    ASSERT_TRUE(Pump([&] { return AllTilesHavePictures(); }));
    Mosaic().move(30, 20);
    const int refreshesBefore = refreshes;
    const QRect outer = Mosaic().frameGeometry();
    views->CloseMosaic();
    EXPECT_FALSE(views->IsMosaicShown());
    EXPECT_EQ(0, Tiles().Count());
    EXPECT_FALSE(anna->ScreenView);
    EXPECT_EQ(refreshesBefore + 1, refreshes);
    EXPECT_FALSE(Mosaic().Timer()->isActive());
    EXPECT_EQ(outer.left(), Setting("MosaikShowX"));
    EXPECT_EQ(outer.top(), Setting("MosaikShowY"));
    EXPECT_EQ(outer.width(), Setting("MosaikShowW"));
    EXPECT_EQ(outer.height(), Setting("MosaikShowH"));

    anna->ScreenView = true;
    views->ShowMosaic();
    EXPECT_EQ(outer.topLeft(), Mosaic().frameGeometry().topLeft());
    ASSERT_EQ(1, Tiles().Count());
}

TEST_F(MosaicFormTest, ShowingTheShownMosaicStartsItsCycleOver) {
    AddViewedStudent("Meier", "Anna", "PC01");
    AddViewedStudent("Arndt", "Ben", "PC02");
    views->ShowMosaic();
    ASSERT_TRUE(Pump([&] { return AllTilesHavePictures(); }));
    Mosaic().Timer()->stop();
    cls.Student(0).SetSilent(true);
    views->ShowMosaic();
    EXPECT_EQ(2, StreamStops());
    ASSERT_TRUE(Pump([&] { return Requests(0) == 2; }));
    EXPECT_EQ(1, Mosaic().CycleIndex());
}

// Thirty students at once, each answering at its tile's size: one whole
// cycle fills every tile (run under both sanitizers).
TEST_F(MosaicFormTest, ThirtyStudentsFillTheirTiles) {
    constexpr int kStudents = 30;
    for (int i = 0; i < kStudents; ++i) {
        const std::string n = std::to_string(i + 1);
        ASSERT_NE(nullptr, AddViewedStudent("Name" + n, "Vorname" + n, "PC" + n));
    }
    views->ShowMosaic();
    ASSERT_EQ(kStudents, Tiles().Count());
    ASSERT_TRUE(Pump([&] { return AllTilesHavePictures(); }, 60000));
    const MosaicGrid grid = Tiles().Grid();
    EXPECT_GE(grid.columns * grid.rows, kStudents);
    for (int i = 0; i < kStudents; ++i) {
        const QRect tile = Tiles().At(i)->geometry();
        EXPECT_TRUE(Mosaic().rect().contains(tile)) << i;
        EXPECT_EQ(PictureSizeOf(i), RequestedSize(static_cast<size_t>(i), 1)) << i;
    }
    ASSERT_TRUE(Pump([&] {
        for (int i = 0; i < kStudents; ++i) {
            if (Tiles().At(i)->Decoded().isNull()) return false;
        }
        return true;
    }));
    Mosaic().grab();
    views->CloseMosaic();
}

// Beside honest students, one whose answers are refused ("out of range")
// and one whose PC does not answer: the refusal ends its tile's wait at
// once; the silent student costs one wait, is then asked in every fifth
// cycle only and without a wait (logged once), and is waited for again once
// he answers. Both tiles say that no picture comes.
TEST_F(MosaicFormTest, RefusedAndSilentStudentsDoNotHoldTheCycle) {
    AddViewedStudent("Meier", "Anna", "PC01");
    CKemUser* ben = AddViewedStudent("Arndt", "Ben", "PC02");
    CKemUser* cem = AddViewedStudent("Zorn", "Cem", "PC03");
    AddViewedStudent("Yilmaz", "Derya", "PC04");
    cls.Student(1).SetAnnouncedScreenSize(kScreenShotMaxSize + 1);
    cls.Student(2).SetSilent(true);
    LogCapture log;
    views->ShowMosaic();
    // Ben's refusal moves the cycle on to Cem without a wait.
    ASSERT_TRUE(Pump([&] { return Requests(2) == 1; }));
    EXPECT_EQ(cem, Mosaic().AwaitedStudent());
    EXPECT_EQ("Kein Bild von Ben Arndt", Tiles().At(1)->NoPictureText().toStdString());
    EXPECT_TRUE(ben->ScreenShotBreak);
    EXPECT_TRUE(Tiles().At(2)->NoPictureText().isEmpty());
    Mosaic().Timer1Timer();  // Cem's 5 seconds are over
    EXPECT_EQ("Kein Bild von Cem Zorn", Tiles().At(2)->NoPictureText().toStdString());
    bool waitedForCem = false;
    ASSERT_TRUE(PumpToPauseAfter(3, 1, cem, waitedForCem));

    // Cycles 2 to 10 run on their own: Cem is asked in the sixth only.
    ASSERT_TRUE(PumpToPauseAfter(3, 10, cem, waitedForCem));
    EXPECT_FALSE(waitedForCem);
    EXPECT_EQ(10u, Requests(0));
    EXPECT_EQ(10u, Requests(1));
    EXPECT_EQ(2u, Requests(2));
    EXPECT_EQ(1u, Occurrences(log.Text(), "TfrmMosaik: no answer from Cem Zorn within 5000 ms"));

    // He answers when next asked (cycle 11), late as the cycle sees it, and
    // from then on he is asked, and waited for, in every cycle again.
    cls.Student(2).SetSilent(false);
    ASSERT_TRUE(PumpToPauseAfter(3, 11, cem, waitedForCem));
    // Not waited for, his request may still be on its way to his PC when
    // Derya's has come: it must come before Derya's of the next cycle.
    ASSERT_TRUE(Pump([&] { return Requests(2) >= 3 || Requests(3) > 11; }));
    EXPECT_EQ(3u, Requests(2));
    EXPECT_EQ(11u, Requests(3));
    EXPECT_FALSE(waitedForCem);
    ASSERT_TRUE(Pump([&] { return !Tiles().At(2)->Decoded().isNull(); }));
    EXPECT_TRUE(Tiles().At(2)->NoPictureText().isEmpty());
    EXPECT_FALSE(Tiles().At(2)->Pacing().Silent());
    ASSERT_TRUE(PumpToPauseAfter(3, 12, cem, waitedForCem));
    EXPECT_EQ(4u, Requests(2));
    EXPECT_EQ(1u, Occurrences(log.Text(), "no answer from Cem Zorn"));
    EXPECT_EQ("Kein Bild von Ben Arndt", Tiles().At(1)->NoPictureText().toStdString());
}

// A student whose connection ends while the cycle waits for his picture
// ends the wait at once: the next tile is asked without the wait running
// out (which would report him as silent).
TEST_F(MosaicFormTest, AConnectionThatEndsEndsItsTilesWait) {
    AddViewedStudent("Meier", "Anna", "PC01");
    CKemUser* ben = AddViewedStudent("Arndt", "Ben", "PC02");
    AddViewedStudent("Zorn", "Cem", "PC03");
    cls.Student(1).SetSilent(true);
    LogCapture log;
    views->ShowMosaic();
    ASSERT_TRUE(Pump([&] { return Requests(1) == 1 && Mosaic().AwaitedStudent() == ben; }));
    // Only the connection's end can move the cycle on now.
    ASSERT_NO_FATAL_FAILURE(HoldTheTileWait());
    cls.Student(1).Reset();
    ASSERT_TRUE(Pump([&] { return Requests(2) == 1; }));
    EXPECT_FALSE(log.Contains("no answer from"));
    EXPECT_EQ("Kein Bild von Ben Arndt", Tiles().At(1)->NoPictureText().toStdString());
}

}  // namespace
