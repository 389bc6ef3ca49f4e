/*
 * Tests the room configuration dialog against a fake store, scripted file dialogs and recorded
 * message boxes. ShowAt runs modally, so ShowWith queues the test's action on a zero-delay timer
 * that fires while the dialog is shown. Results are copied out inside the action and checked after
 * ShowAt returns. Children are looked up by object name, so those names are part of what the tests
 * pin down.
 */
#include "console/dialogs/KvRoomConfigDialog.h"

#include "tests/support/FakeRoomConfigStore.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/ScriptedFileDialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

using Names = std::vector<std::string>;

class KvRoomConfigDialogTest : public ::testing::Test {
protected:
    // Each test starts with the fake store attached; the test without the data module replaces it
    // with nullptr.
    void SetUp() override { dialog.SetStore(&store); }

    // ShowAt; while it is shown, action drives the dialog, then it is closed.
    void ShowWith(std::function<void()> action) {
        QTimer::singleShot(0, &dialog, [this, action] {
            EXPECT_TRUE(dialog.isVisible());
            action();
            // Closes the dialog only if the action left it open, so an action that already
            // rejected is not clicked again.
            if (dialog.isVisible()) Button("btnExit")->click();
        });
        dialog.ShowAt(40, 30);
    }

    QPushButton* Button(const char* name) { return dialog.findChild<QPushButton*>(name); }
    QListWidget* List() { return dialog.findChild<QListWidget*>("ListBox1"); }
    QCheckBox* DynGroup() { return dialog.findChild<QCheckBox*>("cbDynGroup"); }
    // Reads the rows from top to bottom, so comparisons also check their order.
    Names Listed() {
        Names names;
        for (int row = 0; row < List()->count(); ++row) names.push_back(List()->item(row)->text().toStdString());
        return names;
    }

    QApplication& app = orvtest::GuiApplication();  // before any widget
    orvtest::FakeRoomConfigStore store;
    orvtest::ScriptedFileDialogs files;
    orvtest::RecordingMessageBoxes boxes;
    // The lambda's folder is where the first import browse starts, as the import test checks.
    TfrmKvRoomConfig dialog{files, [] { return std::string("/opt/orv"); }};
};

TEST_F(KvRoomConfigDialogTest, ShowsItsTexts) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Raumkonfiguration"));
    EXPECT_EQ(dialog.findChild<QLabel*>("Label2")->text(), QStringLiteral("Computername"));
    EXPECT_EQ(dialog.findChild<QGroupBox*>()->title(), QStringLiteral("Teilnehmer (Computer)"));
    EXPECT_EQ(DynGroup()->text(), QStringLiteral("PC's dynamisch auswählen"));
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"btnNeu", "Hinzufügen"}, {"btnDelete", "Löschen"}, {"Button1", "Import..."}, {"btnExit", "Beenden"}};
    for (const Case& c : cases) {
        ASSERT_NE(Button(c.name), nullptr) << c.name;
        EXPECT_EQ(Button(c.name)->text(), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(List()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(KvRoomConfigDialogTest, ShowAtListsTheRoomAtThePlaceGiven) {
    // The empty name is left out, and the two names are listed PC01 before PC02, not in store
    // order.
    store.computers = {{"PC02", ""}, {"", ""}, {"PC01", ""}};
    store.selection = true;
    Names listed;
    bool dynamic = false;
    QPoint at;
    ShowWith([&] {
        listed = Listed();
        dynamic = DynGroup()->isChecked();
        at = dialog.pos();
    });
    EXPECT_EQ(listed, (Names{"PC01", "PC02"}));
    EXPECT_TRUE(dynamic);
    // ShowAt(40, 30) yields the position (30, 40), so its first argument is the vertical one.
    EXPECT_EQ(at, QPoint(30, 40));
    // Showing a ticked choice must not write the selection back.
    EXPECT_EQ(store.selectionWrites, 0);
}

TEST_F(KvRoomConfigDialogTest, WithoutTheDataModuleNothingIsShown) {
    dialog.SetStore(nullptr);
    dialog.findChild<QLineEdit*>("edComputerName")->setText("x");
    // With no store, ShowAt does not show the dialog, yet the name field is still emptied.
    dialog.ShowAt(0, 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("edComputerName")->text().isEmpty());
}

TEST_F(KvRoomConfigDialogTest, AddingListsATrimmedNameOnce) {
    store.computers = {{"PC01", ""}};
    Names listed;
    ShowWith([&] {
        auto* edit = dialog.findChild<QLineEdit*>("edComputerName");
        // The first name is trimmed and added, the empty one is ignored, and pc01 matches PC01
        // regardless of case, so the list stays at two.
        for (const char* name : {"  pc9 ", "", "pc01"}) {
            edit->setText(QString::fromUtf8(name));
            Button("btnNeu")->click();
        }
        listed = Listed();
    });
    EXPECT_EQ(listed, (Names{"PC01", "pc9"}));
    EXPECT_EQ(store.computers.size(), 2u);
}

TEST_F(KvRoomConfigDialogTest, DeletingRemovesTheSelectedComputers) {
    store.computers = {{"PC01", ""}, {"PC02", ""}, {"PC03", ""}};
    Names listed;
    ShowWith([&] {
        // Both selected rows are removed by one click, and the store records each name.
        List()->item(0)->setSelected(true);
        List()->item(2)->setSelected(true);
        Button("btnDelete")->click();
        listed = Listed();
    });
    EXPECT_EQ(listed, Names{"PC02"});
    EXPECT_EQ(store.deleted, (Names{"PC01", "PC03"}));
}

TEST_F(KvRoomConfigDialogTest, TickingTheDynamicChoiceSavesIt) {
    // One tick stores true with exactly one write.
    ShowWith([&] { DynGroup()->click(); });
    EXPECT_TRUE(store.selection);
    EXPECT_EQ(store.selectionWrites, 1);
}

TEST_F(KvRoomConfigDialogTest, ImportAddsTheFilesComputersAndStartsWhereTheLastOneWas) {
    // The fake file yields a count of 2 and two lines. The first Import click gets the path; the
    // second gets no answer, as if cancelled, so it adds nothing and shows no box.
    store.files["/data/raum.csv"] = {2, {"PC05=AA", "PC06=BB"}};
    files.Answer("/data/raum.csv");
    files.Answer(std::nullopt);
    Names listed;
    ShowWith([&] {
        Button("Button1")->click();
        Button("Button1")->click();
        listed = Listed();
    });
    EXPECT_EQ(listed, (Names{"PC05", "PC06"}));
    ASSERT_EQ(files.opened.size(), 2u);
    EXPECT_EQ(files.opened[0].folder, "/opt/orv");
    EXPECT_EQ(files.opened[0].fileName, "");
    EXPECT_EQ(files.opened[0].filter, "CSV-Datei (*.csv);;INI-Datei (*.ini)");
    EXPECT_TRUE(files.opened[0].mustExist);
    // The second browse opens in the folder, and with the file name, of the last file chosen.
    EXPECT_EQ(files.opened[1].folder, "/data");
    EXPECT_EQ(files.opened[1].fileName, "raum.csv");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "2 PC's importiert.");
}

TEST_F(KvRoomConfigDialogTest, ImportOfATextFileCannotBeRead) {
    // No reader takes a .txt file, so the error box is shown, but the path is still remembered as
    // the last import file.
    files.Answer("/data/raum.txt");
    ShowWith([&] { Button("Button1")->click(); });
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Fehler");
    EXPECT_EQ(boxes.Shown()[0].text, "Die Datei konnte nicht gelesen werden.");
    EXPECT_EQ(dialog.LastImportFile(), "/data/raum.txt");
}

TEST_F(KvRoomConfigDialogTest, EscapeClosesTheDialog) {
    // Rejecting closes the dialog, so ShowWith's Beenden click is skipped.
    ShowWith([&] { dialog.reject(); });
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
