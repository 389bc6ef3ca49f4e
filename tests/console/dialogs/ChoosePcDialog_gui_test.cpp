/*
 * Drives the PC chooser through its modal Choose. ChooseWith queues a zero-delay timer that fires
 * once the dialog's event loop runs; the timer lets the test tick rows and click buttons, then
 * rejects the dialog if it is still open. Choose then writes the ticked entries back into the list
 * and returns how many there are. File dialogs answer from queued paths, with no answer meaning
 * cancel, and message boxes are recorded, so loading and saving run without a person.
 */
#include "console/dialogs/ChoosePcDialog.h"

#include "tests/support/GuiApplication.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

using Names = std::vector<std::string>;

class ChoosePcDialogTest : public ::testing::Test {
protected:
    // Runs Choose; while it is shown, action drives it and then closes it.
    int ChooseWith(const std::string& heading, Names& list, std::function<void()> action) {
        // Queued before Choose starts, so it runs only inside the dialog's own modal loop, while
        // the dialog is shown.
        QTimer::singleShot(0, &dialog, [this, action] {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(dialog.isModal());
            action();
            // A rejected dialog still returns the ticked entries, as the closing test below shows.
            if (dialog.isVisible()) dialog.reject();
        });
        return dialog.Choose(heading, list);
    }

    QListWidget* List() { return dialog.findChild<QListWidget*>("LMDCheckListBox1"); }
    QPushButton* Button(const char* name) { return dialog.findChild<QPushButton*>(name); }
    void Click(const char* name) { Button(name)->click(); }
    void Tick(int row, bool ticked) { List()->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked); }
    std::vector<bool> Ticks() {
        std::vector<bool> ticks;
        for (int row = 0; row < List()->count(); ++row) ticks.push_back(List()->item(row)->checkState() == Qt::Checked);
        return ticks;
    }

    // Declared first so the application exists before the dialog member is built.
    QApplication& app = orvtest::GuiApplication();  // before any widget
    orvtest::TempDir dir;
    orvtest::ScriptedFileDialogs files;
    orvtest::RecordingMessageBoxes boxes;
    // The second argument gives the folder that the save dialog starts in, the docs folder under
    // the temporary directory.
    TfrmChoosePC dialog{files, [this] { return dir.Path("docs"); }};
};

TEST_F(ChoosePcDialogTest, ShowsItsTextsAndButtons) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Computerliste"));
    EXPECT_EQ(dialog.findChild<QGroupBox*>()->title(), QString::fromUtf8(" Computer Auswählen "));
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"btnMarkPcs", "Alle auswählen"},     {"btnUnmarkPcs", "Alle abwählen"},
        {"btnLoadPcs", "Liste laden..."},     {"btnSavePcs", "Liste speichern..."},
        {"btnOk", "Liste übernehmen"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(Button(c.name), nullptr) << c.name;
        EXPECT_EQ(Button(c.name)->text(), QString::fromUtf8(c.text));
    }
}

TEST_F(ChoosePcDialogTest, HeadingReplacesTheCaptionUnlessEmptyOrZero) {
    struct Case {
        const char* heading;
        const char* caption;
    };
    // A heading of "0" falls back to the default caption, just as an empty heading does.
    const Case cases[] = {{"Raum 12", "Raum 12"}, {"", "Computerliste"}, {"0", "Computerliste"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Names list{"PC01"};
        QString caption;
        ChooseWith(c.heading, list, [&] { caption = dialog.windowTitle(); });
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    }
}

TEST_F(ChoosePcDialogTest, TakingTheListReturnsTheTickedEntriesInListOrder) {
    Names list{"PC01", "PC02", "PC03"};
    std::vector<bool> shownTicks;
    const int count = ChooseWith("", list, [&] {
        shownTicks = Ticks();
        Tick(1, false);
        Click("btnOk");
    });
    // Every offered entry starts ticked.
    EXPECT_EQ(shownTicks, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list, (Names{"PC01", "PC03"}));
}

TEST_F(ChoosePcDialogTest, ClosingOtherwiseAlsoReturnsTheTickedEntries) {
    Names list{"PC01", "PC02"};
    EXPECT_EQ(ChooseWith("", list, [&] { Tick(0, false); }), 1);
    EXPECT_EQ(list, Names{"PC02"});
}

TEST_F(ChoosePcDialogTest, UntickingAllReturnsNothing) {
    Names list{"PC01", "PC02"};
    EXPECT_EQ(ChooseWith("", list, [&] {
                  Click("btnUnmarkPcs");
                  Click("btnOk");
              }),
              0);
    EXPECT_TRUE(list.empty());
    Names again{"PC01"};
    EXPECT_EQ(ChooseWith("", again, [&] {
                  Click("btnUnmarkPcs");
                  Click("btnMarkPcs");
              }),
              1);
}

TEST_F(ChoosePcDialogTest, SaveWritesTheTickedEntriesAndLoadTicksThemAgain) {
    const std::string path = dir.Path("raum.pcdata");
    // Two answers in turn: the first for the save dialog, the second for the open dialog.
    files.Answer(path);
    files.Answer(path);
    Names list{"PC01", "PC02", "PC03"};
    std::vector<bool> loaded;
    ChooseWith("", list, [&] {
        Tick(1, false);
        Click("btnSavePcs");
        Click("btnMarkPcs");
        Click("btnLoadPcs");
        loaded = Ticks();
    });
    // Only the ticked entries are written, one per line with CRLF, in list order.
    EXPECT_EQ(dir.ReadFile("raum.pcdata"), "PC01\r\nPC03\r\n");
    EXPECT_EQ(loaded, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(files.saved.size(), 1u);
    EXPECT_EQ(files.saved[0].folder, dir.Path("docs"));
    EXPECT_EQ(files.saved[0].fileName, "");
    EXPECT_EQ(files.saved[0].filter, "PC-Liste (*.pcdata)");
    EXPECT_EQ(files.saved[0].defaultSuffix, "pcdata");
    ASSERT_EQ(files.opened.size(), 1u);
    // After the save, the open dialog starts in the folder of the last list file, with its name
    // filled in.
    EXPECT_EQ(files.opened[0].folder, dir.path());
    EXPECT_EQ(files.opened[0].fileName, "raum.pcdata");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ChoosePcDialogTest, LoadTicksEntriesWhateverTheCaseAndIgnoresUnknownNames) {
    // The loaded names replace the ticks: "pc02" ticks PC02 regardless of case, PC01 ends
    // unticked, and "unbekannt" matches nothing.
    dir.WriteFile("a.pcdata", "pc02\r\nunbekannt\r\n");
    files.Answer(dir.Path("a.pcdata"));
    Names list{"PC01", "PC02"};
    ChooseWith("", list, [&] { Click("btnLoadPcs"); });
    EXPECT_EQ(list, Names{"PC02"});
}

TEST_F(ChoosePcDialogTest, UnreadableFileShowsTheErrorAndKeepsTheTicks) {
    files.Answer(dir.Path("missing.pcdata"));
    Names list{"PC01", "PC02"};
    ChooseWith("", list, [&] {
        Tick(0, false);
        Click("btnLoadPcs");
    });
    EXPECT_EQ(list, Names{"PC02"});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Fehler");
    EXPECT_EQ(boxes.Shown()[0].text, "Die Datei konnte nicht gelesen werden.");
    // The file is remembered as the last list file even though reading it failed.
    EXPECT_EQ(dialog.LastListFile(), dir.Path("missing.pcdata"));
}

TEST_F(ChoosePcDialogTest, FailedSaveShowsTheError) {
    // The folder "nowhere" does not exist, so writing the file fails.
    files.Answer(dir.Path("nowhere/raum.pcdata"));
    Names list{"PC01"};
    ChooseWith("", list, [&] { Click("btnSavePcs"); });
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Fehler");
    EXPECT_EQ(boxes.Shown()[0].text, "Die Datei konnte nicht gespeichert werden.");
}

TEST_F(ChoosePcDialogTest, CancelledFileDialogsChangeNothing) {
    Names list{"PC01"};
    ChooseWith("", list, [&] {
        Click("btnLoadPcs");
        Click("btnSavePcs");
    });
    EXPECT_EQ(list, Names{"PC01"});
    // With both dialogs cancelled, no last list file is remembered.
    EXPECT_TRUE(dialog.LastListFile().empty());
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
