// Qt's own dialogs, as the programs open them, read German.
#include "ui/GermanDialogTexts.h"

#include "tests/support/GuiApplication.h"
#include "tests/support/TempDir.h"
#include "ui/FileDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

namespace {

class GermanDialogTextsTest : public ::testing::Test {
protected:
    void SetUp() override { orvtest::GuiApplication(); }

    // Runs each step on the modal window that is open when the step's turn
    // comes, one step per modal window, from inside their event loops. A
    // step runs queued, outside the timer, so that the timer goes on firing
    // in a loop that the step opens.
    static void Drive(std::vector<std::function<void(QWidget&)>> steps, QTimer& driver) {
        driver.setInterval(10);
        QObject::connect(&driver, &QTimer::timeout, &driver,
                         [&driver, steps = std::move(steps), next = size_t{0}, last = (QWidget*)nullptr]() mutable {
                             QWidget* modal = QApplication::activeModalWidget();
                             if (modal == nullptr || modal == last || next >= steps.size()) return;
                             last = modal;
                             QMetaObject::invokeMethod(&driver, [step = steps[next++], modal] { step(*modal); },
                                                       Qt::QueuedConnection);
                         });
        driver.start();
    }

    static std::vector<std::string> ButtonTexts(QWidget& dialog) {
        std::vector<std::string> texts;
        for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
            texts.push_back(button->text().toStdString());
        return texts;
    }
};

TEST_F(GermanDialogTextsTest, OpenDialogHasGermanButtonsAndLabels) {
    std::vector<std::string> buttons;
    QString lookIn, fileName, fileType;
    QTimer driver;
    Drive({[&](QWidget& modal) {
              auto* dialog = qobject_cast<QFileDialog*>(&modal);
              ASSERT_NE(dialog, nullptr);
              buttons = ButtonTexts(*dialog);
              lookIn = dialog->labelText(QFileDialog::LookIn);
              fileName = dialog->labelText(QFileDialog::FileName);
              fileType = dialog->labelText(QFileDialog::FileType);
              dialog->reject();
          }},
          driver);
    QtFileDialogs dialogs;
    EXPECT_FALSE(dialogs.OpenFile(nullptr, {"PC-Liste laden", "", "", "PC-Liste (*.pcdata)", "", true}));
    EXPECT_EQ(buttons, (std::vector<std::string>{"Ö&ffnen", "Abbrechen"}));
    EXPECT_EQ(lookIn.toStdString(), "Suchen &in:");
    EXPECT_EQ(fileName.toStdString(), "Datei&name:");
    EXPECT_EQ(fileType.toStdString(), "Datei&typ:");
}

// Replacing a file: the dialog's own question has German buttons too.
TEST_F(GermanDialogTextsTest, SaveDialogAndItsReplaceQuestionHaveGermanButtons) {
    orvtest::TempDir dir;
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
    std::sort(questionButtons.begin(), questionButtons.end());
    EXPECT_EQ(questionButtons, (std::vector<std::string>{"&Ja", "&Nein"}));
}

TEST_F(GermanDialogTextsTest, ButtonBoxesOfOurDialogsTakeTheGermanTexts) {
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply |
                             QDialogButtonBox::Help);
    SetGermanButtonTexts(buttons);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text().toStdString(), "OK");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), "Abbrechen");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Apply)->text().toStdString(), "Übernehmen");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Help)->text().toStdString(), "Hilfe");
}

}  // namespace
