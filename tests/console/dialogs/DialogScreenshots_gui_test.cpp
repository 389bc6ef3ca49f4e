// Renders each small dialog to a PNG file under "screenshots/" beside the test
// program, for reviewers to look at; the test checks only that the files were
// written.
#include "console/dialogs/ChoosePcDialog.h"
#include "console/dialogs/KvRoomConfigDialog.h"
#include "console/dialogs/LoginForm.h"
#include "ui/QtMessageBoxPresenter.h"
#include "ui/WaitWindow.h"

#include "tests/support/FakeRoomConfigStore.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTimer>

namespace {

class DialogScreenshots : public ::testing::Test {
protected:
    static void Save(QWidget& widget, const char* name) { orvtest::SaveScreenshot(widget, name); }

    // Declared before the other members so it is initialised first, ahead of the dialogs that the
    // members and tests create.
    QApplication& app = orvtest::GuiApplication();  // before any widget
    orvtest::ScriptedFileDialogs files;
};

TEST_F(DialogScreenshots, WaitWindow) {
    auto window = ShowWaitWindow(0, 1, "Dateien austeilen", "Die Dateien werden an %d Schüler verteilt.", 24);
    // Guards the dereference in Save in case no window was returned.
    ASSERT_TRUE(window);
    Save(*window, "wait_window");
}

TEST_F(DialogScreenshots, ComputerChooser) {
    TfrmChoosePC dialog(files, [] { return std::string("/tmp"); });
    std::vector<std::string> list{"PC01", "PC02", "PC03", "LEHRER-PC", "Büro"};
    // Choose runs modally, so the screenshot is taken from a zero-delay timer that fires inside
    // its loop. It unticks the second entry so both check states appear, then rejects so that
    // Choose returns.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.findChild<QListWidget*>()->item(1)->setCheckState(Qt::Unchecked);
        Save(dialog, "computer_chooser");
        dialog.reject();
    });
    dialog.Choose("Raum 12 (dynamisch)", list);
}

TEST_F(DialogScreenshots, RoomConfiguration) {
    orvtest::FakeRoomConfigStore store;
    // Three computers and a ticked dynamic choice give the dialog content to render.
    store.computers = {{"PC01", ""}, {"PC02", ""}, {"PC03", ""}};
    store.selection = true;
    TfrmKvRoomConfig dialog(files, [] { return std::string("/tmp"); });
    dialog.SetStore(&store);
    // Same timer pattern as above, because ShowAt also blocks until the dialog closes.
    QTimer::singleShot(0, &dialog, [&] {
        Save(dialog, "room_configuration");
        dialog.reject();
    });
    dialog.ShowAt(0, 0);
}

TEST_F(DialogScreenshots, LoginForm) {
    TLoginForm form;
    // Made visible directly instead of run modally, so it can be captured without a timer; it is
    // hidden again afterwards.
    form.setVisible(true);
    Save(form, "login_form");
    form.hide();
}

TEST_F(DialogScreenshots, MessageBoxes) {
    struct Case {
        const char* name;
        MessageBoxRequest request;
    };
    const Case cases[] = {
        {"question_box", {"Bestätigung", "Wollen Sie die aktuelle Sitzung beenden?", kQuestionBoxFlags}},
        {"error_box", {"Fehler", "Die Datei konnte nicht gelesen werden.", kMbOk}},
        {"info_box", {"Information", "3 PC's importiert.", kInfoBoxFlags}},
    };
    for (const Case& c : cases) {
        auto box = QtMessageBoxPresenter::BuildBox(c.request);
        // Each box is made non-modal and shown without exec, so it renders with no click needed
        // and the loop goes on to the next case.
        box->setWindowModality(Qt::NonModal);
        box->show();
        Save(*box, c.name);
    }
}

}  // namespace
