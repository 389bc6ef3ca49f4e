// The folder chooser "Auswählen" as a real dialog over temporary folders:
// where it opens, the status bar path, "Neu" with good and bad names, the
// result of Ok and Abbrechen, and a remote source.
#include "console/files/SelectDirDialog.h"

#include "tests/support/GuiApplication.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <map>

// LeakSanitizer calls this hook for extra suppressions, so leaks reported from inside
// libfontconfig do not fail the GUI tests.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using orvtest::TempDir;

class SelectDirDialogTest : public ::testing::Test {
protected:
    SelectDirDialogTest() {
        dir.MakeFolder("Schule/Klasse 5a/Austeilen");
        dir.MakeFolder("Schule/Klasse 5a/Einsammeln");
        dir.MakeFolder("Schule/Klasse 6b");
    }

    // Runs Execute and, once the dialog shows, does what the test asks and
    // then presses the button.
    bool Run(TfrmSelectDir& dialog, bool allowNew, const std::function<void()>& inside, const char* button) {
        // A zero-delay single shot fires only once Execute's event loop runs, so inside() sees the
        // dialog already shown. inside and button are copied into the lambda rather than taken by
        // reference.
        QTimer::singleShot(0, &dialog, [&, inside, button] {
            if (inside) inside();
            dialog.findChild<QPushButton*>(button)->click();
        });
        // Execute returns true when btnOk closes the dialog and false for btnCancel, as the tests
        // below expect.
        return dialog.Execute(allowNew);
    }

    std::string StatusText(TfrmSelectDir& dialog) {
        // The status bar label "StatusPanel0" shows the folder the tree is on.
        return dialog.findChild<QLabel*>("StatusPanel0")->text().toStdString();
    }

    QApplication& app = orvtest::GuiApplication();
    TempDir dir;
    LocalFolderSource source;
    orvtest::RecordingMessageBoxes boxes;
};

TEST_F(SelectDirDialogTest, OpensAtTheFolderAndReturnsTheChoiceWithOk) {
    TfrmSelectDir dialog(source);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Auswählen");
    dialog.FDirectory = dir.Path("Schule/Klasse 5a");
    std::string shown;
    bool newVisible = true;
    EXPECT_TRUE(Run(dialog, false, [&] {
        shown = StatusText(dialog);
        newVisible = dialog.findChild<QPushButton*>("btnNew")->isVisible();
        // SetFolder moves the selection while the dialog is open, and Ok then writes that folder
        // back into FDirectory.
        dialog.SetFolder(dir.Path("Schule/Klasse 5a/Einsammeln"));
    }, "btnOk"));
    EXPECT_EQ(shown, dir.Path("Schule/Klasse 5a"));
    // With allowNew false, btnNew is hidden, so isVisible() reports false even though the dialog
    // itself is shown.
    EXPECT_FALSE(newVisible);
    EXPECT_EQ(dialog.FDirectory, dir.Path("Schule/Klasse 5a/Einsammeln"));
}

TEST_F(SelectDirDialogTest, CancelKeepsTheStartAndAVanishedFolderOpensAtItsNearestParent) {
    TfrmSelectDir dialog(source);
    // "Klasse 7c" does not exist, so the dialog opens at "Schule", the nearest existing parent.
    // Cancel then leaves FDirectory at that opening folder, not at "Klasse 6b" where SetFolder
    // moved the tree.
    dialog.FDirectory = dir.Path("Schule/Klasse 7c/Austeilen");
    EXPECT_FALSE(Run(dialog, true, [&] { dialog.SetFolder(dir.Path("Schule/Klasse 6b")); }, "btnCancel"));
    EXPECT_EQ(dialog.FDirectory, dir.Path("Schule"));

    // When no part of the path exists, the walk up ends at the root "/".
    dialog.FDirectory = "/gibt/es/nicht";
    EXPECT_FALSE(Run(dialog, true, {}, "btnCancel"));
    EXPECT_EQ(dialog.FDirectory, "/");
}

TEST_F(SelectDirDialogTest, NewFolderIsMadeInTheCurrentFolderAndBadNamesAreRefused) {
    // Six clicks face five answers. The first "Neuer Ordner" makes the folder, and the repeat
    // finds it existing and shows no error. "..", "a/b" and "." each show one error box. The sixth
    // click gets nullopt, as if the asker were cancelled, and does nothing.
    std::vector<std::string> answers = {"Neuer Ordner", "Neuer Ordner", "..", "a/b", "."};
    std::vector<std::string> asked;
    TfrmSelectDir dialog(source, nullptr, [&](QWidget*, const std::string& caption, const std::string& prompt,
                                              const std::string& value) -> std::optional<std::string> {
        asked.push_back(caption + "|" + prompt + "|" + value);
        if (answers.empty()) return std::nullopt;
        std::string answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    dialog.FDirectory = dir.Path("Schule/Klasse 6b");
    int children = -1;
    EXPECT_TRUE(Run(dialog, true, [&] {
        for (int i = 0; i < 6; ++i) dialog.btnNewClick();
        // One child under the current item shows that asking twice for the same name added a
        // single tree entry.
        children = dialog.findChild<QTreeWidget*>("DirectoryListBox")->currentItem()->childCount();
    }, "btnOk"));
    // The asker is called with caption, prompt and a default value, joined here with "|".
    EXPECT_EQ(asked.front(), "Neues Verzeichnis eingeben|Name|Neuer Ordner");
    EXPECT_EQ(asked.size(), 6u);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("Schule/Klasse 6b/Neuer Ordner")));
    EXPECT_EQ(children, 1);
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : boxes.Shown()) {
        EXPECT_EQ(box.caption, "Fehler");
        texts.push_back(box.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Das Verzeichnis '..' konnte nicht angelegt werden",
                                               "Das Verzeichnis 'a/b' konnte nicht angelegt werden",
                                               "Das Verzeichnis '.' konnte nicht angelegt werden"}));
    // No refused name leaves a folder behind outside the current folder.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("Schule/a")));
}

TEST_F(SelectDirDialogTest, AFolderNameThatIsNoUtf8IsChosenAsTheDiskSpellsIt) {
    // Linux names are bytes: "Blätter" and "Äpfel" in Latin-1.
    dir.MakeFolder("Schule/Bl\xE4tter/\xC4pfel");
    TfrmSelectDir dialog(source);
    dialog.FDirectory = dir.Path("Schule");
    int children = -1;
    EXPECT_TRUE(Run(dialog, false, [&] {
        auto* tree = dialog.findChild<QTreeWidget*>("DirectoryListBox");
        QTreeWidgetItem* leaves = nullptr;
        for (int i = 0; i < tree->currentItem()->childCount(); ++i) {
            // The undecodable name is found by its ASCII prefix, because its displayed text is not
            // the disk's bytes.
            if (tree->currentItem()->child(i)->text(0).startsWith("Bl")) leaves = tree->currentItem()->child(i);
        }
        ASSERT_NE(leaves, nullptr);
        // Emitting itemClicked is how the test opens the node, which lists its subfolders into the
        // tree.
        emit tree->itemClicked(leaves, 0);
        children = leaves->childCount();
        ASSERT_EQ(children, 1);
        emit tree->itemClicked(leaves->child(0), 0);
    }, "btnOk"));
    EXPECT_EQ(children, 1);
    // FDirectory keeps the folder's original bytes, so the path exists on disk, as the next line
    // checks.
    EXPECT_EQ(dialog.FDirectory, dir.Path("Schule/Bl\xE4tter/\xC4pfel"));
    EXPECT_TRUE(std::filesystem::is_directory(dialog.FDirectory));

    // Opened at that folder again, the tree finds it by its bytes.
    EXPECT_TRUE(Run(dialog, false, {}, "btnOk"));
    EXPECT_EQ(dialog.FDirectory, dir.Path("Schule/Bl\xE4tter/\xC4pfel"));
}

// A store's folders, relative to its top ("").
class FakeRemoteFolders : public IFolderSource {
public:
    // An empty root makes every folder path relative to the store's top, joined without a leading
    // slash.
    std::string Root() const override { return ""; }
    bool ListFolders(const std::string& folder, std::vector<std::string>& names) override {
        auto found = tree.find(folder);
        if (found == tree.end()) return false;
        names = found->second;
        return true;
    }
    FolderCreation MakeFolder(const std::string& folder, const std::string& name) override {
        // operator[] creates the parent's list if needed, and the second line gives the new folder
        // an empty entry so it can be listed itself. This fake never reports Exists or Failed.
        tree[folder].push_back(name);
        tree[folder.empty() ? name : folder + "/" + name];
        return FolderCreation::Made;
    }
    // Maps a folder path to its subfolder names; a path missing from the map fails ListFolders.
    std::map<std::string, std::vector<std::string>> tree{
        {"", {"Klassen"}}, {"Klassen", {"5a", "6b"}}, {"Klassen/5a", {}}, {"Klassen/6b", {}}};
};

TEST_F(SelectDirDialogTest, BrowsesARemoteStoreThroughItsSource) {
    FakeRemoteFolders remote;
    TfrmSelectDir dialog(remote, nullptr, [](QWidget*, auto&, auto&, auto&) { return std::optional<std::string>("Export"); });
    // Backslashes separate parts like slashes. "Alt" is not in the store, so the dialog opens at
    // "Klassen/5a", and "Export" is made there.
    dialog.FDirectory = "Klassen\\5a\\Alt";
    EXPECT_TRUE(Run(dialog, true, [&] { dialog.btnNewClick(); }, "btnOk"));
    EXPECT_EQ(dialog.FDirectory, "Klassen/5a");
    EXPECT_EQ(remote.tree["Klassen/5a"], std::vector<std::string>{"Export"});
}

TEST_F(SelectDirDialogTest, Screenshot) {
    TfrmSelectDir dialog(source);
    dialog.FDirectory = dir.Path("Schule/Klasse 5a/Austeilen");
    // Only the picture matters here, so Execute's result is not checked.
    Run(dialog, true, [&] { orvtest::SaveScreenshot(dialog, "select_dir"); }, "btnCancel");
}

}  // namespace
