// The single-screen view on loopback: simulated students answer its
// requests with pictures of their own through the real server and
// screenshot hand-over; the view's timer is fired by the test where the
// real one would wait seconds.
#include "console/screenviews/ScreenForm.h"

#include "console/screenviews/ScreenViewTexts.h"
#include "tests/console/screenviews/ScreenViewsFixture.h"
#include "tests/support/LogCapture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

namespace {

using orvtest::ScreenViewsFixture;

class ScreenFormTest : public ScreenViewsFixture {
protected:
    TScreenForm& Form() { return ScreenForm(); }

    // The view's timer, which runs now with interval (an answer's wait or
    // the refresh interval), runs out only when the test fires it, however
    // long the test's own steps take on a loaded machine.
    void HoldTheTimer(int32_t interval) {
        ASSERT_TRUE(Form().Timer()->isActive());
        ASSERT_EQ(interval, Form().Timer()->interval());
        Form().Timer()->stop();
    }

    std::string Caption() { return Form().windowTitle().toStdString(); }

    std::string CaptionFor(const std::string& name) {
        const PictureSize area = Form().ImageArea();
        return "Desktop von " + name + " (" + std::to_string(area.width) + " x " + std::to_string(area.height) + ")";
    }

    // Waits until a picture newer than the one shown now is shown for user.
    bool WaitForPictureOf(CKemUser* user) {
        const qint64 shown = Form().Picture().cacheKey();
        return Pump([&] {
            return Form().CurrentUser() == user && !Form().Picture().isNull() && Form().Picture().cacheKey() != shown;
        });
    }
};

TEST_F(ScreenFormTest, FirstRequestAsksForTheImageAreaAndTheCaptionNamesTheStudent) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    ASSERT_NE(nullptr, anna);
    views->ShowScreenView(anna);
    EXPECT_TRUE(views->IsScreenViewShown());
    EXPECT_EQ(1, StreamStops());
    const std::pair<int, int> asked = RequestedSize(0, 1);
    const PictureSize area = Form().ImageArea();
    EXPECT_GT(area.width, 100);
    EXPECT_EQ(area.width, asked.first);
    EXPECT_EQ(area.height, asked.second);

    ASSERT_TRUE(WaitForPictureOf(anna));
    EXPECT_EQ(CaptionFor("Anna Meier"), Caption());
    EXPECT_EQ(QSize(area.width, area.height), Form().Picture().size());
    // The next request waits for the interval.
    EXPECT_TRUE(Form().Timer()->isActive());
    EXPECT_EQ(kDefaultInterval, Form().Timer()->interval());
    EXPECT_TRUE(anna->ScreenShotBreak);
}

TEST_F(ScreenFormTest, SlideShowGoesFromOneMarkedStudentToTheNext) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    CKemUser* ben = AddViewedStudent("Arndt", "Ben", "PC02");
    ASSERT_NE(nullptr, ben);
    views->ShowScreenView(nullptr);
    ASSERT_TRUE(WaitForPictureOf(anna));
    const QImage annasPicture = Form().Picture();

    Form().Timer1Timer();
    ASSERT_TRUE(WaitForPictureOf(ben));
    EXPECT_EQ(1u, Requests(1));
    EXPECT_EQ(CaptionFor("Ben Arndt"), Caption());
    EXPECT_NE(annasPicture.pixelColor(5, 5), Form().Picture().pixelColor(5, 5));

    Form().Timer1Timer();
    ASSERT_TRUE(WaitForPictureOf(anna));
    EXPECT_EQ(2u, Requests(0));
}

TEST_F(ScreenFormTest, AStudentWhoLeavesIsSkippedAndTheLastOneLeavingClosesTheView) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    CKemUser* ben = AddViewedStudent("Arndt", "Ben", "PC02");
    views->ShowScreenView(nullptr);
    ASSERT_TRUE(WaitForPictureOf(anna));

    cls.Student(0).Reset();
    ASSERT_TRUE(Pump([&] { return !anna->HasConn(); }));
    Form().Timer1Timer();
    ASSERT_TRUE(WaitForPictureOf(ben));
    Form().Timer1Timer();
    ASSERT_TRUE(WaitForPictureOf(ben));
    EXPECT_EQ(2u, Requests(1));
    EXPECT_EQ(1u, Requests(0));

    cls.Student(1).Reset();
    ASSERT_TRUE(Pump([&] { return !ben->HasConn(); }));
    const int refreshesBefore = refreshes;
    Form().Timer1Timer();
    EXPECT_FALSE(views->IsScreenViewShown());
    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(nullptr, Form().CurrentUser());
    EXPECT_FALSE(anna->ScreenView);
    EXPECT_FALSE(ben->ScreenView);
    EXPECT_EQ(refreshesBefore + 1, refreshes);
}

// A student who does not answer costs one wait; then the view says so for
// an interval, as it would show his picture, and moves on.
TEST_F(ScreenFormTest, ASilentStudentCostsOneWaitAndTheShowGoesOn) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    CKemUser* ben = AddViewedStudent("Arndt", "Ben", "PC02");
    cls.Student(0).SetSilent(true);
    views->ShowScreenView(nullptr);
    ASSERT_NE(-1, RequestedSize(0, 1).first);
    EXPECT_EQ(Form().CurrentUser(), anna);
    EXPECT_EQ(Form().AwaitedStudent(), anna);
    EXPECT_TRUE(Form().Timer()->isActive());
    EXPECT_EQ(kScreenAnswerTimeoutMs, Form().Timer()->interval());

    Form().Timer1Timer();  // the wait for Anna's answer is over
    EXPECT_EQ(anna, Form().CurrentUser());
    EXPECT_EQ(nullptr, Form().AwaitedStudent());
    EXPECT_EQ("Kein Bild von Anna Meier", Form().NoPictureText().toStdString());
    EXPECT_EQ(CaptionFor("Anna Meier"), Caption());
    EXPECT_EQ(kDefaultInterval, Form().Timer()->interval());
    EXPECT_TRUE(Form().Timer()->isActive());

    Form().Timer1Timer();  // the interval is over
    ASSERT_TRUE(WaitForPictureOf(ben));
    EXPECT_EQ(kDefaultInterval, Form().Timer()->interval());
}

// Only the answer the view waits for is shown and starts the next refresh:
// a picture of another student (asked for elsewhere) or a second one of the
// current student is dropped, so no second round of requests can start.
TEST_F(ScreenFormTest, OnlyTheAnswerWaitedForIsShownAndRestartsTheRefresh) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    CKemUser* ben = AddViewedStudent("Arndt", "Ben", "PC02");
    for (size_t i = 0; i < 2; ++i) cls.Student(i).SetSilent(true);
    views->ShowScreenView(anna);
    ASSERT_NE(-1, RequestedSize(0, 1).first);
    ASSERT_NO_FATAL_FAILURE(HoldTheTimer(kScreenAnswerTimeoutMs));

    ASSERT_TRUE(RequestPicture(*ben, 200, 120));
    ASSERT_TRUE(SendPicture(1, orvtest::MakeTintedJpeg(200, 120, 30, 20, 10)));
    ASSERT_TRUE(SettleFrom(1));
    EXPECT_EQ(anna, Form().CurrentUser());
    EXPECT_TRUE(ben->ScreenShotBreak);
    EXPECT_TRUE(Form().Picture().isNull());
    EXPECT_EQ(kScreenAnswerTimeoutMs, Form().Timer()->interval());
    EXPECT_FALSE(Form().Timer()->isActive()) << "a picture nobody waited for started the refresh";

    const PictureSize area = Form().ImageArea();
    ASSERT_TRUE(SendPicture(0, orvtest::MakeTintedJpeg(area.width, area.height, 10, 20, 30)));
    ASSERT_TRUE(SettleFrom(0));
    ASSERT_TRUE(Pump([&] { return !Form().Picture().isNull(); }));
    EXPECT_EQ(CaptionFor("Anna Meier"), Caption());
    ASSERT_NO_FATAL_FAILURE(HoldTheTimer(kDefaultInterval));
    const qint64 shown = Form().Picture().cacheKey();
    ASSERT_TRUE(SendPicture(0, orvtest::MakeTintedJpeg(area.width, area.height, 90, 20, 30)));
    ASSERT_TRUE(SettleFrom(0));
    EXPECT_FALSE(Form().Decoding());
    EXPECT_EQ(shown, Form().Picture().cacheKey());
    EXPECT_FALSE(Form().Timer()->isActive()) << "a second picture started the refresh again";
    ASSERT_TRUE(SettleTo(anna, 0));
    ASSERT_TRUE(SettleTo(ben, 1));
    EXPECT_EQ(1u, Requests(0));
    EXPECT_EQ(1u, Requests(1));  // the test's own
}

// A student may answer with a picture larger than the one asked for; up to
// four times its area it is decoded no larger than needed to fill the
// picture area.
TEST_F(ScreenFormTest, APictureLargerThanAskedForIsDecodedToFitTheArea) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    cls.Student(0).SetScreenPictureMaker(
        [](int w, int h) { return orvtest::MakeTintedJpeg(2 * w, 2 * h, 200, 40, 40); });
    views->ShowScreenView(anna);
    ASSERT_TRUE(WaitForPictureOf(anna));
    const PictureSize area = Form().ImageArea();
    EXPECT_LT(Form().Picture().width(), 2 * area.width);
    EXPECT_GE(Form().Picture().width(), area.width);
    EXPECT_GE(Form().Picture().height(), area.height);
}

// A picture that declares far more than the area asked for is refused
// before it is decoded; the view says that no picture of the student comes,
// the log names him once with the reason, and the refresh goes on until an
// honest picture replaces the line.
TEST_F(ScreenFormTest, APictureFarLargerThanAskedIsRefusedAndTheViewSaysSo) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    cls.Student(0).SetScreenPictureMaker(
        [](int w, int h) { return orvtest::MakeTintedJpeg(3 * w, 2 * h, 200, 40, 40); });
    LogCapture log;
    views->ShowScreenView(anna);
    ASSERT_TRUE(Pump([&] { return !Form().NoPictureText().isEmpty(); }));
    EXPECT_EQ("Kein Bild von Anna Meier", Form().NoPictureText().toStdString());
    EXPECT_TRUE(Form().Picture().isNull());
    EXPECT_TRUE(log.Contains("SrvSetScreenHandler: [Anna Meier] InitScreen  FAILED (picture too large: declared size"));
    EXPECT_TRUE(log.Contains("is more than 4 times the"));
    EXPECT_TRUE(Form().Timer()->isActive());
    EXPECT_EQ(kDefaultInterval, Form().Timer()->interval());

    // Refused again at the next refresh: the log does not repeat it.
    Form().Timer1Timer();
    ASSERT_TRUE(Pump([&] {
        return Requests(0) == 2 && !Form().Decoding() && Form().Timer()->interval() == kDefaultInterval;
    }));
    const std::string text = log.Text();
    EXPECT_EQ(text.find("InitScreen  FAILED"), text.rfind("InitScreen  FAILED"));
    EXPECT_EQ("Kein Bild von Anna Meier", Form().NoPictureText().toStdString());

    cls.Student(0).SetScreenPictureMaker([](int w, int h) { return orvtest::MakeTintedJpeg(w, h, 40, 200, 40); });
    Form().Timer1Timer();
    ASSERT_TRUE(WaitForPictureOf(anna));
    EXPECT_TRUE(Form().NoPictureText().isEmpty());
}

// A student who does not answer is named in the view once his wait is over,
// as his own text, whatever it holds.
TEST_F(ScreenFormTest, AStudentWhoDoesNotAnswerIsNamedInTheView) {
    CKemUser* anna = AddViewedStudent("<b>Meier</b>", "Anna", "PC01");
    cls.Student(0).SetSilent(true);
    views->ShowScreenView(anna);
    ASSERT_NE(-1, RequestedSize(0, 1).first);
    EXPECT_TRUE(Form().NoPictureText().isEmpty());
    Form().Timer1Timer();  // the wait for her answer is over
    EXPECT_EQ(anna, Form().CurrentUser());
    EXPECT_EQ("Kein Bild von Anna <b>Meier</b>", Form().NoPictureText().toStdString());
}

TEST_F(ScreenFormTest, APictureThatCannotBeDecodedKeepsTheOldOneAndTheCycleRuns) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    views->ShowScreenView(anna);
    ASSERT_TRUE(WaitForPictureOf(anna));
    const qint64 before = Form().Picture().cacheKey();

    LogCapture log;
    cls.Student(0).SetScreenPictureMaker({});
    cls.Student(0).SetScreenPicture(std::string(3000, 'x'));
    Form().Timer1Timer();
    ASSERT_TRUE(Pump([&] { return log.Contains("InitScreen  FAILED"); }));
    EXPECT_TRUE(log.Contains("SrvSetScreenHandler: [Anna Meier] InitScreen  FAILED"));
    EXPECT_EQ(before, Form().Picture().cacheKey());
    // Her own last picture stays in place of the line.
    EXPECT_TRUE(Form().NoPictureText().isEmpty());
    EXPECT_TRUE(Form().isVisible());
    EXPECT_TRUE(Form().Timer()->isActive());
    EXPECT_EQ(kDefaultInterval, Form().Timer()->interval());
}

TEST_F(ScreenFormTest, AGuestWhoLeavesWhileShownIsHeldUntilTheViewLetsHimGo) {
    CKemUser* guest = AddViewedStudent("Gast", "Gerd", "PC09");
    guest->Accepted = true;
    CKemUser* ben = AddViewedStudent("Arndt", "Ben", "PC02");
    views->ShowScreenView(guest);
    ASSERT_TRUE(WaitForPictureOf(guest));

    // His connection ends: the list drops him and its reference.
    cls.Student(0).Reset();
    ASSERT_TRUE(Pump([&] { return cls.List().Count() == 2; }));
    EXPECT_EQ(guest, Form().CurrentUser());
    EXPECT_EQ(kUserNotConnected, Form().CurrentUser()->State.load());
    Form().Timer1Timer();
    ASSERT_TRUE(WaitForPictureOf(ben));
}

TEST_F(ScreenFormTest, ClosingClearsEveryViewFlagAndRefreshesTheList) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    CKemUser* ben = AddViewedStudent("Arndt", "Ben", "PC02");
    views->ShowScreenView(nullptr);
    ASSERT_TRUE(WaitForPictureOf(anna));
    const int refreshesBefore = refreshes;
    views->CloseScreenView();
    EXPECT_FALSE(views->IsScreenViewShown());
    EXPECT_FALSE(anna->ScreenView);
    EXPECT_FALSE(ben->ScreenView);
    EXPECT_FALSE(cls.RowZero()->ScreenView);
    EXPECT_TRUE(anna->ScreenShotBreak);
    EXPECT_EQ(refreshesBefore + 1, refreshes);
    EXPECT_FALSE(Form().Timer()->isActive());
    // A second close of a closed view does nothing.
    views->CloseScreenView();
    EXPECT_EQ(refreshesBefore + 1, refreshes);
}

TEST_F(ScreenFormTest, ReopeningKeepsTheOuterSizeAndTheInterval) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    views->ShowScreenView(anna);
    ASSERT_TRUE(WaitForPictureOf(anna));
    Form().move(40, 30);
    Form().resize(500, 380);
    const QRect outer = Form().frameGeometry();
    EXPECT_EQ(QPoint(40, 30), outer.topLeft());
    Form().miTimeClick(Form().findChild<QAction*>("mi10Sek"));
    views->CloseScreenView();
    EXPECT_EQ(outer.left(), Setting("ScreenShowX"));
    EXPECT_EQ(outer.top(), Setting("ScreenShowY"));
    EXPECT_EQ(outer.width(), Setting("ScreenShowW"));
    EXPECT_EQ(outer.height(), Setting("ScreenShowH"));
    EXPECT_EQ(10000, Setting("ScreenShowInterval"));

    anna->ScreenView = true;
    views->ShowScreenView(anna);
    EXPECT_EQ(outer, Form().frameGeometry());
    EXPECT_EQ(10000, Form().Interval());
    EXPECT_TRUE(Form().findChild<QAction*>("mi10Sek")->isChecked());
}

TEST_F(ScreenFormTest, TheStoredIntervalIsSnappedOnShow) {
    struct Case {
        int stored;
        int interval;
        const char* ticked;
    };
    const Case cases[] = {{0, 50, "miFast"},      {-7, 50, "miFast"},   {2000, 3000, "mi3Sek"},
                          {10001, 3000, "mi3Sek"}, {10000, 10000, "mi10Sek"}, {1000, 1000, "mi1Sek"}};
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    for (const Case& c : cases) {
        XmlWriteInt(IXMLNode(settingsRoot.Config()), "ScreenShowInterval", c.stored);
        anna->ScreenView = true;
        views->ShowScreenView(anna);
        EXPECT_EQ(c.interval, Form().Interval()) << c.stored;
        int ticks = 0;
        for (const IntervalItem& item : kIntervalItems) {
            if (Form().findChild<QAction*>(item.name)->isChecked()) {
                ++ticks;
                EXPECT_STREQ(c.ticked, item.name) << c.stored;
            }
        }
        EXPECT_EQ(1, ticks) << c.stored;
        views->CloseScreenView();
    }
}

TEST_F(ScreenFormTest, MenusCarryTheirTextsAndAnIntervalChoiceRestartsTheCycle) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    views->ShowScreenView(anna);
    ASSERT_TRUE(WaitForPictureOf(anna));
    QStringList top;
    for (QAction* action : Form().menuBar()->actions()) top << action->text();
    EXPECT_EQ((QStringList{"Aktualisierung", "Größe", "Beenden"}), top);
    QStringList popup;
    for (QAction* action : Form().PopupMenu()->actions()) popup << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ((QStringList{"480 x 270", "960 x 540", "1440 x 810", "1920 x 1080", "1024 x 768", "1280 x 1024",
                           "Vollbild", "-", "Beenden"}),
              popup);

    Form().miTimeClick(Form().findChild<QAction*>("miFast"));
    EXPECT_EQ(kIntervalFast, Form().Interval());
    EXPECT_TRUE(Form().Timer()->isActive());
    EXPECT_EQ(kIntervalFast, Form().Timer()->interval());
    // "Schnell" asks again 50 ms after each picture.
    ASSERT_TRUE(Pump([&] { return Requests(0) >= 3; }));

    Form().findChild<QAction*>("Beenden1")->trigger();
    EXPECT_FALSE(views->IsScreenViewShown());
}

TEST_F(ScreenFormTest, DoubleClickTogglesFullScreenAndAsksForTheWholeScreen) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    views->ShowScreenView(anna);
    ASSERT_TRUE(WaitForPictureOf(anna));
    const QRect windowed = Form().frameGeometry();
    Form().Image1DblClick();
    EXPECT_TRUE(Form().IsFullScreen());
    EXPECT_FALSE(Form().menuBar()->isVisible());
    const QSize screen = Form().screen()->geometry().size();
    const std::pair<int, int> asked = RequestedSize(0, 2);
    EXPECT_EQ(screen.width(), asked.first);
    EXPECT_EQ(screen.height(), asked.second);

    Form().Image1DblClick();
    EXPECT_FALSE(Form().IsFullScreen());
    EXPECT_TRUE(Form().menuBar()->isVisible());
    // The widget learns its frame back from the window system's answer.
    QCoreApplication::processEvents();
    EXPECT_EQ(windowed, Form().frameGeometry());

    // Closing in full screen stores the windowed bounds.
    Form().Image1DblClick();
    views->CloseScreenView();
    EXPECT_EQ(windowed.width(), Setting("ScreenShowW"));
    EXPECT_EQ(windowed.height(), Setting("ScreenShowH"));
}

TEST_F(ScreenFormTest, OpeningTheMosaicClosesTheViewAndTakesThePictures) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    views->ShowScreenView(anna);
    ASSERT_TRUE(WaitForPictureOf(anna));
    // As the list does it: the other view closes (clearing every flag), the
    // students are marked again, the mosaic opens.
    views->CloseScreenView();
    anna->ScreenView = true;
    views->ShowMosaic();
    EXPECT_FALSE(views->IsScreenViewShown());
    EXPECT_TRUE(views->IsMosaicShown());
    ASSERT_TRUE(Pump([&] {
        TPanelWin* tile = MosaicForm().Tiles().At(0);
        return tile != nullptr && tile->HasPicture();
    }));
    views->CloseMosaic();
}

}  // namespace
