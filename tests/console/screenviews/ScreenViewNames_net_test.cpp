// Students who log on with names that look like markup, over the real
// server: the mosaic's tiles (their tips and the names drawn above the
// pictures) and the single-screen view's caption show the names as the
// students sent them and load nothing, with the first wall alone and then
// with the guard the console runs with.
#include "console/screenviews/MosaicForm.h"
#include "console/screenviews/MosaicTiles.h"
#include "console/screenviews/ScreenForm.h"
#include "tests/console/screenviews/ScreenViewsFixture.h"
#include "tests/support/HostileText.h"
#include "tests/support/ShownTitle.h"

namespace {

using orvtest::ScreenViewsFixture;

class ScreenViewNamesTest : public ScreenViewsFixture {
protected:
    void TearDown() override {
        RemoveMarkupGuard();
        ScreenViewsFixture::TearDown();
    }
};

TEST_F(ScreenViewNamesTest, TilesAndCaptionShowTheNamesStudentsSent) {
    int logons = 0;
    orvtest::ForBothWalls([&](const std::vector<QString>& names) {
        std::vector<CKemUser*> users;
        for (const QString& name : names)
            users.push_back(AddViewedStudent("Berg", name.toStdString(), "PC" + std::to_string(++logons)));
        for (CKemUser* user : users) ASSERT_NE(user, nullptr);

        views->ShowMosaic();
        ASSERT_TRUE(views->IsMosaicShown());
        CPanelWinList& tiles = MosaicForm().Tiles();
        ASSERT_EQ(tiles.Count(), static_cast<int>(users.size()));
        QStringList tips;
        for (int i = 0; i < tiles.Count(); ++i) {
            TPanelWin* tile = tiles.At(i);
            tile->grab();  // draws the name above the picture
            tips << orvtest::ShownToolTip(*tile, tile->rect().center());
        }
        for (const QString& name : names)
            EXPECT_TRUE(tips.contains(QStringLiteral("Berg, ") + name)) << name.toStdString();
        views->CloseMosaic();

        for (size_t i = 0; i < users.size(); ++i) {
            // As the Desktop tab's click marks the one student.
            users[i]->ScreenView = true;
            views->ShowScreenView(users[i]);
            ASSERT_TRUE(Pump([&] { return ScreenForm().CurrentUser() == users[i] && !ScreenForm().Picture().isNull(); }));
            const PictureSize area = ScreenForm().ImageArea();
            EXPECT_EQ(orvtest::ShownTitle(ScreenForm()),
                      QStringLiteral("Desktop von ") + names[i] + QStringLiteral(" Berg (%1 x %2)").arg(area.width).arg(area.height));
            views->CloseScreenView();
        }
    });
}

}  // namespace
