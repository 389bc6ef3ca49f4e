// The console's application settings, seen on its real windows.
#include "console/startup/ConsoleApplication.h"

#include "console/dialogs/KlausurOptionsDialog.h"
#include "tests/console/MainWindowGuiFixture.h"
#include "tests/support/ShownTitle.h"
#include "ui/QtMessageBoxPresenter.h"

#include <gtest/gtest.h>

#include <QMessageBox>

#include <memory>
#include <string>

namespace {

class ConsoleApplicationGuiTest : public orvtest::MainWindowGuiFixture {};

// A desktop's title bar shows each caption as the console gives it, with
// nothing of the program's title appended.
TEST_F(ConsoleApplicationGuiTest, CaptionsReadOnTheDesktopAsTheConsoleGivesThem) {
    ConfigureConsoleApplication();
    AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}});
    CreateWindow();
    window->show();
    ASSERT_TRUE(WaitFor([&] { return CurrentPanel()->objectName() == "usrListPanel"; }));
    EXPECT_EQ(orvtest::ShownTitle(*window).toStdString(), "ORV-Vandel 2019 - " + DataDir() + "  0 von 1");

    std::unique_ptr<QMessageBox> box = QtMessageBoxPresenter::BuildBox({"Fehler", "x", kErrorBoxFlags});
    box->show();
    EXPECT_EQ(orvtest::ShownTitle(*box).toStdString(), "Fehler");
    box->hide();

    TfrmKlausurOptions exam(window.get());
    exam.show();
    EXPECT_EQ(orvtest::ShownTitle(exam).toStdString(), "Klausurmodus Aktionen");
    exam.hide();
}

// A box without a caption of its own is titled with the program's title.
TEST_F(ConsoleApplicationGuiTest, BoxWithoutCaptionShowsTheProgramsTitle) {
    ConfigureConsoleApplication();
    std::unique_ptr<QMessageBox> box = QtMessageBoxPresenter::BuildBox({"", "Fehler im Programm", kErrorBoxFlags});
    box->show();
    EXPECT_EQ(orvtest::ShownTitle(*box).toStdString(), "ORV-Vandel 2019 Lehrer");
    box->hide();
}

}  // namespace
