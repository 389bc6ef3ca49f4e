// Qt's own dialogs, as the programs open them, read German.
#include "ui/GermanDialogTexts.h"

#include "tests/support/GuiApplication.h"
#include "tests/support/HostileText.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"
#include "ui/FileDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <QTreeView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture for tests that open real modal dialogs. A test first arms Drive with one step per
// expected modal window, then makes the blocking dialog call. It checks what the steps recorded
// only after that call returns.
class GermanDialogTextsTest : public ::testing::Test {
protected:
    void SetUp() override { orvtest::GuiApplication(); }

    // Runs each step on the modal window that is open when the step's turn
    // comes, one step per modal window, from inside their event loops. A
    // step runs queued, outside the timer, so that the timer goes on firing
    // in a loop that the step opens.
    static void Drive(std::vector<std::function<void(QWidget&)>> steps, QTimer& driver) {
        // Polls every 10 ms. The lambda owns the steps, the index of the next one and the last
        // modal window handled. Once every step has run, each timeout returns at once until the
        // QTimer, a local of the test, is destroyed.
        driver.setInterval(10);
        QObject::connect(&driver, &QTimer::timeout, &driver,
                         [&driver, steps = std::move(steps), next = size_t{0}, last = (QWidget*)nullptr]() mutable {
                             QWidget* modal = QApplication::activeModalWidget();
                             // Skips when no modal window is open, when the active one was already
                             // given a step, or when all steps have run. Example from the save
                             // test: the file dialog gets step 0. Its Save click opens the replace
                             // question in a nested loop, where the timer fires again; the box
                             // differs from last and gets step 1.
                             if (modal == nullptr || modal == last || next >= steps.size()) return;
                             last = modal;
                             // The step is copied into the queued call and next advances before it
                             // runs, so a timeout inside a loop that the step opens moves on to
                             // the following step.
                             QMetaObject::invokeMethod(&driver, [step = steps[next++], modal] { step(*modal); },
                                                       Qt::QueuedConnection);
                         });
        driver.start();
    }

    // Pumps events until done() or the time-out, ample for a loaded
    // sanitizer run, has passed (the dialog reads its folder on a thread of
    // its own).
    static bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 30000) return false;
            // Gives up after 30 seconds and returns false, so a dialog whose model never fills
            // fails the ASSERT instead of hanging the run. Each round processes events for at most
            // 20 ms.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    static std::vector<std::string> ButtonTexts(QWidget& dialog) {
        std::vector<std::string> texts;
        // Texts keep the order buttons() gives them and their "&" key marks, and are compared as
        // they are. Only the first button box found is read.
        for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
            texts.push_back(button->text().toStdString());
        return texts;
    }
};

// One step reads the open dialog's button and label texts and rejects it. The expectations are
// checked once OpenFile has returned.
TEST_F(GermanDialogTextsTest, OpenDialogHasGermanButtonsAndLabels) {
    std::vector<std::string> buttons;
    QString lookIn, fileName, fileType;
    QTimer driver;
    Drive({[&](QWidget& modal) {
              auto* dialog = qobject_cast<QFileDialog*>(&modal);
              ASSERT_NE(dialog, nullptr);
              buttons = ButtonTexts(*dialog);
              // labelText gives the text with its key mark, so "Datei&name:" keeps its "&" here,
              // while the next test compares shown captions.
              lookIn = dialog->labelText(QFileDialog::LookIn);
              fileName = dialog->labelText(QFileDialog::FileName);
              fileType = dialog->labelText(QFileDialog::FileType);
              dialog->reject();
          }},
          driver);
    QtFileDialogs dialogs;
    // The step rejects the dialog, and the test expects false back.
    EXPECT_FALSE(dialogs.OpenFile(nullptr, {"PC-Liste laden", "", "", "PC-Liste (*.pcdata)", "", true}));
    EXPECT_EQ(buttons, (std::vector<std::string>{"Ö&ffnen", "Abbrechen"}));
    EXPECT_EQ(lookIn.toStdString(), "Suchen in:");
    EXPECT_EQ(fileName.toStdString(), "Datei&name:");
    EXPECT_EQ(fileType.toStdString(), "Dateityp:");
}

// Every text the teacher reads in Qt's own dialogs: German, and no "&" that
// a label without a field shows as it is.
TEST_F(GermanDialogTextsTest, FolderAndFileDialogsShowOnlyGermanTexts) {
    // Without the translation the test stops here; the streamed text names the package that
    // provides it.
    ASSERT_TRUE(UseGermanQtTexts(*QCoreApplication::instance())) << "Qt's German translation (qt6-translations-l10n)";
    // One subfolder and one .pcdata file make the type column list only "Verzeichnis" in the
    // folder dialog. In the file dialog it lists a text file type plus "Verzeichnis".
    orvtest::TempDir dir;
    dir.MakeFolder("Austeilen");
    dir.WriteFile("liste.pcdata", "PC1\n");
    // One record per dialog, filled by the same step. shown[0] is the folder dialog and shown[1]
    // the file dialog, in the order the two calls below open them.
    struct Shown {
        std::vector<std::string> labels, headers, tips, types, places, fileTypes;
    };
    std::vector<Shown> shown;
    auto look = [&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        dialog->resize(640, 400);
        auto* details = dialog->findChild<QToolButton*>("detailModeButton");
        ASSERT_NE(details, nullptr);
        // Detail mode brings up the tree view, whose header and type column are read below.
        details->click();
        auto* tree = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(tree, nullptr);
        // Rows appear only once the dialog's folder read, done on its own thread, has delivered
        // entries.
        ASSERT_TRUE(WaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) > 0; }));
        Shown texts;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // Hidden and empty labels are skipped, so only text the teacher sees is compared.
            if (!label->isVisibleTo(dialog) || label->text().isEmpty()) continue;
            // A label with a field shows "&" as the mark of its key.
            const QString text = label->buddy() != nullptr ? orvtest::ShownCaption(label->text()) : label->text();
            texts.labels.push_back(text.toStdString());
        }
        const QAbstractItemModel* model = tree->model();
        for (int column = 0; column < model->columnCount(); ++column)
            texts.headers.push_back(model->headerData(column, Qt::Horizontal).toString().toStdString());
        for (const char* name : {"backButton", "forwardButton", "toParentButton", "newFolderButton", "listModeButton",
                                 "detailModeButton"})
            texts.tips.push_back(dialog->findChild<QToolButton*>(name)->toolTip().toStdString());
        for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row)
            texts.types.push_back(model->index(row, 2, tree->rootIndex()).data().toString().toStdString());
        std::sort(texts.types.begin(), texts.types.end());
        auto* sidebar = dialog->findChild<QListView*>("sidebar");
        ASSERT_NE(sidebar, nullptr);
        texts.places.push_back(sidebar->model()->index(0, 0).data().toString().toStdString());
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        for (int i = 0; i < types->count(); ++i) texts.fileTypes.push_back(types->itemText(i).toStdString());
        shown.push_back(texts);
        // After its push the folder dialog leaves shown.size() at 1, which picks its screenshot
        // name.
        orvtest::SaveScreenshot(*dialog, shown.size() == 1 ? "qt_folder_dialog" : "qt_file_dialog");
        dialog->reject();
    };
    QTimer driver;
    // The same step serves both dialogs; each blocking call below opens one of them.
    Drive({look, look}, driver);
    QtFileDialogs dialogs;
    EXPECT_FALSE(dialogs.ChooseFolder(nullptr, {"Verzeichnis auswählen", "Bitte das Verzeichnis auswählen", dir.path()}));
    EXPECT_FALSE(dialogs.OpenFile(nullptr, {"PC-Liste laden", dir.path(), "", "PC-Liste (*.pcdata)", "", true}));
    // Fails if a dialog never became the active modal window, since a step runs only for such a
    // window.
    ASSERT_EQ(shown.size(), 2u);

    using Texts = std::vector<std::string>;
    const Texts headers{"Name", "Größe", "Typ", "Änderungsdatum"};
    const Texts tips{"Zurück", "Vorwärts", "Übergeordnetes Verzeichnis", "Neuen Ordner erstellen", "Liste", "Details"};
    EXPECT_EQ(shown[0].labels, (Texts{"Bitte das Verzeichnis auswählen", "Verzeichnis:", "Dateityp:"}));
    EXPECT_EQ(shown[1].labels, (Texts{"Suchen in:", "Dateiname:", "Dateityp:"}));
    EXPECT_EQ(shown[0].fileTypes, (Texts{"Verzeichnisse"}));
    EXPECT_EQ(shown[1].fileTypes, (Texts{"PC-Liste (*.pcdata)"}));
    for (const Shown& texts : shown) {
        EXPECT_EQ(texts.headers, headers);
        EXPECT_EQ(texts.tips, tips);
        EXPECT_EQ(texts.places, (Texts{"Computer"}));
    }
    EXPECT_EQ(shown[0].types, (Texts{"Verzeichnis"}));
    EXPECT_EQ(shown[1].types, (Texts{"Einfaches Textdokument", "Verzeichnis"}));
}

// Replacing a file: the dialog's own question has German buttons too.
TEST_F(GermanDialogTextsTest, SaveDialogAndItsReplaceQuestionHaveGermanButtons) {
    orvtest::TempDir dir;
    // The file already exists, so typing its name in the save dialog brings up the replace
    // question.
    dir.WriteFile("klasse.pcdata", "PC1\n");
    std::vector<std::string> dialogButtons;
    std::vector<std::string> questionButtons;
    QTimer driver;
    Drive({[&](QWidget& modal) {
               auto* dialog = qobject_cast<QFileDialog*>(&modal);
               ASSERT_NE(dialog, nullptr);
               dialogButtons = ButtonTexts(*dialog);
               // The teacher types the name of a file that is there.
               auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
               ASSERT_NE(name, nullptr);
               name->setText("klasse.pcdata");
               // Opens the question in a loop of its own; the next step answers it.
               dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
               // Runs after click() returns, once step 1 has answered No. No leaves the save
               // dialog open; rejecting it ends SaveFile, which the test expects to return false.
               dialog->reject();
           },
           [&](QWidget& modal) {
               auto* box = qobject_cast<QMessageBox*>(&modal);
               ASSERT_NE(box, nullptr);
               for (QAbstractButton* button : box->buttons()) questionButtons.push_back(button->text().toStdString());
               box->button(QMessageBox::No)->click();
           }},
          driver);
    QtFileDialogs dialogs;
    EXPECT_FALSE(dialogs.SaveFile(nullptr, {"PC-Liste speichern", dir.path(), "", "PC-Liste (*.pcdata)", "pcdata"}));
    EXPECT_EQ(dialogButtons, (std::vector<std::string>{"&Speichern", "Abbrechen"}));
    // Sorted because the order of the question's buttons is not compared; "&Ja" sorts before
    // "&Nein".
    std::sort(questionButtons.begin(), questionButtons.end());
    EXPECT_EQ(questionButtons, (std::vector<std::string>{"&Ja", "&Nein"}));
}

TEST_F(GermanDialogTextsTest, ButtonBoxesOfOurDialogsTakeTheGermanTexts) {
    // A button box of the program's own, not one inside a Qt dialog. OK keeps the same text in
    // German.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply |
                             QDialogButtonBox::Help);
    SetGermanButtonTexts(buttons);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text().toStdString(), "OK");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), "Abbrechen");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Apply)->text().toStdString(), "Übernehmen");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Help)->text().toStdString(), "Hilfe");
}

}  // namespace
