// Renders each face of the main window to PNG files in the build folder
// ("mainwindow-screens/"), from a fixture data folder, so that the faces can
// be looked at; the test checks that every picture was written and is not
// blank.
#include "console/mainwindow/MainWindow.h"

#include "tests/console/MainWindowGuiFixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QPixmap>

#include <filesystem>
#include <set>

namespace {

// Each test starts from schools added to the fixture's data folder and saves one picture per face
// for a person to look at.
class MainWindowScreensTest : public orvtest::MainWindowGuiFixture {
protected:
    // Builds the folder under the working directory on each call; create_directories leaves an
    // existing folder as it is, so the second and later pictures reuse it.
    static std::string ScreensDir() {
        const std::filesystem::path dir = std::filesystem::current_path() / "mainwindow-screens";
        std::filesystem::create_directories(dir);
        return dir.string();
    }

    // Pending events are handled first so that layout and painting are done before the window is
    // grabbed.
    void Render(const std::string& name) {
        QCoreApplication::processEvents();
        const QPixmap picture = window->grab();
        const std::string path = ScreensDir() + "/" + name + ".png";
        ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG")) << path;
        const QImage image = picture.toImage();
        // Only every seventh pixel in each direction is sampled. More than three distinct colours
        // counts as a picture with content rather than a blank or single-coloured one.
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 3u) << name;
    }
};

TEST_F(MainWindowScreensTest, EachFaceRendersToAPicture) {
    AddSchool("a", "Gymnasium am See", {{"5a", {{"Anna", "Berg"}, {"Carl", "Adler"}, {"Jörg", "Übel"}}, ""},
                                        {"6b", {}, ""},
                                        {"Informatik Q1", {}, ""}});
    AddSchool("b", "Realschule Nord", {{"7c", {}, ""}});
    CreateWindow("<COMPUTER name=\"PC01\"/><COMPUTER name=\"PC02\"/>");
    window->resize(499, 727);
    window->show();
    auto* lv = window->findChild<QListWidget*>("lv");
    ASSERT_TRUE(WaitFor([&] { return lv->count() == 2; }));
    Render("1-choice-schools");

    emit lv->itemDoubleClicked(lv->item(0));
    // ".." followed by the three classes of the first school.
    ASSERT_EQ(lv->count(), 4);
    Render("2-choice-classes");

    emit lv->itemDoubleClicked(lv->item(1));
    ASSERT_EQ(CurrentPanel()->objectName(), "usrListPanel");
    // Marks one user as logged on so that the class picture shows a logged-on row.
    glbKemUserList->GetUser(1)->State = kUserLoggedOn;
    RefreshUserListForm();
    Render("3-class");
    // The exam picture is taken from the same class after its controller switches to exam mode.
    window->controller().SetExamMode(true);
    Render("4-class-exam");
}

}  // namespace
