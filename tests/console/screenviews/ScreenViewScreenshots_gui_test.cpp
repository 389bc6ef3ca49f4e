// Renders the two screen views with pictures that simulated students sent
// over loopback, to PNG files under "screenshots/" beside the test program,
// for reviewers to look at. The offscreen platform draws no window frame,
// so each file shows the window's caption in a bar above the window.

#include "tests/console/screenviews/ScreenViewsFixture.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>

namespace {

using orvtest::ScreenViewsFixture;

class ScreenViewScreenshots : public ScreenViewsFixture {
protected:
    static void Save(QWidget& window, const char* name) {
        const QPixmap content = window.grab();
        constexpr int kBar = 26;
        QImage image(content.width(), content.height() + kBar, QImage::Format_RGB32);
        image.fill(QColor(60, 64, 72));
        QPainter painter(&image);
        painter.setPen(Qt::white);
        painter.drawText(QRect(8, 0, content.width() - 16, kBar), Qt::AlignVCenter | Qt::AlignLeft,
                         window.windowTitle());
        painter.drawPixmap(0, kBar, content);
        painter.end();
        orvtest::SaveScreenshot(QPixmap::fromImage(image), name);
    }
};

TEST_F(ScreenViewScreenshots, ScreenView) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    views->ShowScreenView(anna);
    TScreenForm& form = ScreenForm();
    ASSERT_TRUE(Pump([&] { return !form.Picture().isNull(); }));
    form.SetImageSize(640, 400);
    form.Timer1Timer();  // asks again at the new size
    ASSERT_TRUE(Pump([&] { return form.Picture().size() == QSize(640, 400); }));
    EXPECT_EQ("Desktop von Anna Meier (640 x 400)", form.windowTitle().toStdString());
    Save(form, "screen_view");
}

// A student whose PC does not answer: the view names him in place of the
// picture.
TEST_F(ScreenViewScreenshots, ScreenViewWithoutAPicture) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    cls.Student(0).SetSilent(true);
    views->ShowScreenView(anna);
    TScreenForm& form = ScreenForm();
    form.SetImageSize(480, 270);
    form.Timer1Timer();  // the wait for her answer is over
    ASSERT_EQ("Kein Bild von Anna Meier", form.NoPictureText().toStdString());
    Save(form, "screen_view_no_picture");
}

// A slide show that has moved on from Anna to Ben, whose PC does not
// answer: while he is waited for, the area is empty under his name; once
// his wait is over it says that no picture of his comes.
TEST_F(ScreenViewScreenshots, SlideShowOnAStudentWithoutAPicture) {
    CKemUser* anna = AddViewedStudent("Meier", "Anna", "PC01");
    CKemUser* ben = AddViewedStudent("Arndt", "Ben", "PC02");
    cls.Student(1).SetSilent(true);
    views->ShowScreenView(nullptr);
    TScreenForm& form = ScreenForm();
    ASSERT_TRUE(Pump([&] { return !form.Picture().isNull(); }));
    form.miSizeClick(form.findChild<QAction*>("N480x270"));  // asks Anna again at this size
    ASSERT_TRUE(Pump([&] { return form.CurrentUser() == anna && form.Picture().size() == QSize(480, 270); }));
    Save(form, "slide_show_1_anna");
    form.Timer1Timer();  // Anna's interval is over: on to Ben
    ASSERT_EQ(ben, form.AwaitedStudent());
    EXPECT_TRUE(form.Picture().isNull());
    EXPECT_EQ("Desktop von Ben Arndt (480 x 270)", form.windowTitle().toStdString());
    Save(form, "slide_show_2_ben_waited_for");
    form.Timer1Timer();  // his wait is over
    ASSERT_EQ("Kein Bild von Ben Arndt", form.NoPictureText().toStdString());
    Save(form, "slide_show_3_ben_no_picture");
}

TEST_F(ScreenViewScreenshots, MosaicWithSixTilesAndItsZoom) {
    const char* names[][2] = {{"Meier", "Anna"}, {"Arndt", "Ben"}, {"Zorn", "Cem"},
                              {"Yilmaz", "Derya"}, {"Fischer", "Emil"}, {"Kowalski", "Fenja"}};
    for (int i = 0; i < 6; ++i) ASSERT_NE(nullptr, AddViewedStudent(names[i][0], names[i][1], "PC0" + std::to_string(i)));
    cls.Student(3).SetSilent(true);  // Derya's PC does not answer
    views->ShowMosaic();
    TfrmMosaik& mosaic = MosaicForm();
    CPanelWinList& tiles = mosaic.Tiles();
    ASSERT_EQ(6, tiles.Count());
    ASSERT_TRUE(Pump([&] { return tiles.At(2)->HasPicture() && tiles.At(0)->HasPicture(); }));
    mosaic.Timer1Timer();  // Derya's wait is over
    ASSERT_TRUE(Pump([&] {
        for (int i : {0, 1, 2, 4, 5}) {
            if (tiles.At(i)->Decoded().isNull()) return false;
        }
        return true;
    }));
    EXPECT_FALSE(tiles.At(3)->HasPicture());
    EXPECT_EQ("Kein Bild von Derya Yilmaz", tiles.At(3)->NoPictureText().toStdString());
    Save(mosaic, "mosaic");

    TPanelWin* zoomed = tiles.At(1);
    const QPointF at(10, 10);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, zoomed->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(zoomed, &click);
    ASSERT_EQ(zoomed, tiles.Zoomed());
    // The next cycle asks the zoomed tile at its new size.
    const QSize area(RectWidth(zoomed->PictureRect()), RectHeight(zoomed->PictureRect()));
    ASSERT_TRUE(Pump(
        [&] {
            mosaic.grab();
            return zoomed->Decoded().size() == area;
        },
        15000));
    Save(mosaic, "mosaic_zoomed");
}

}  // namespace
