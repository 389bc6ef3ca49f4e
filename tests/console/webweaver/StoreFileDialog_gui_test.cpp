// The store's open dialog through its real window, offscreen, over the
// in-memory store: the listing, moving between folders, choosing several
// files, cancelling, and a screenshot for review.
#include "console/webweaver/StoreFileDialog.h"

#include "tests/console/webweaver/ModalDriver.h"
#include "tests/support/FakeStore.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/Screenshots.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

// The sanitizer runtime asks this hook for default suppressions. Leaks reported inside
// libfontconfig are ignored, so they do not fail the GUI run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// The store's root for anna. The dialog lists paths relative to this address.
const std::string kRoot = WebWeaverStoreAddress("ww.schule.de", "anna", "");

// The store names are percent-encoded ("Blatt%201.txt", "L%C3%B6sung.pdf") and the dialog shows
// them decoded. SetUp stops the test if the session cannot be opened, before any dialog is built.
class StoreFileDialogTest : public testing::Test {
protected:
    void SetUp() override {
        store_.AddAccount(kRoot, "anna", "pw");
        for (const char* folder : {"/Material", "/Material/Bilder", "/abgaben"}) store_.AddFolder(kRoot + folder);
        store_.AddFile(kRoot + "/zettel.txt", "z");
        store_.AddFile(kRoot + "/Blatt%201.txt", "b");
        store_.AddFile(kRoot + "/Material/L%C3%B6sung.pdf", "l");
        store_.AddFile(kRoot + "/Material/Bilder/a.png", "a");
        ASSERT_TRUE(store_.Open(kRoot, "anna", "pw", session_).Ok());
        dialog_ = std::make_unique<TStoreFileDialog>(*session_, "Dateien austeilen");
    }

    // Looks the list up by its object name each time, so it finds the dialog's current widget.
    QListWidget* List() const { return dialog_->findChild<QListWidget*>("lvFiles"); }

    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (int row = 0; row < List()->count(); ++row) texts.push_back(List()->item(row)->text().toStdString());
        return texts;
    }

    // Emits the list's double-click signal for the one item with exactly this text, without
    // simulating a mouse. It fails if no item or more than one matches.
    void DoubleClick(const char* text) const {
        const auto found = List()->findItems(QString::fromUtf8(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        emit List()->itemDoubleClicked(found[0]);
    }

    // Adds to the selection without clearing it, so several calls select several items.
    void Select(const char* text) const {
        const auto found = List()->findItems(QString::fromUtf8(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        found[0]->setSelected(true);
    }

    QApplication& app_ = orvtest::GuiApplication();  // before any widget
    orvtest::FakeStore store_;
    std::unique_ptr<IStoreSession> session_;
    std::unique_ptr<TStoreFileDialog> dialog_;
};

// Choose() runs the dialog modally, and the callback drives it once the window shows. Folders come
// before files, each group in an order that ignores case ("abgaben" before "Material"). Inside a
// folder ".." comes first. A selection of a folder and a file returns only the file, as a slash
// path below the root. The next Choose starts again at the root.
TEST_F(StoreFileDialogTest, ListsFoldersFirstMovesBetweenThemAndReturnsTheChosenFiles) {
    orvtest::WhenWindowShows("frmStoreFiles", [this](QWidget*) {
        EXPECT_EQ(dialog_->windowTitle(), "Dateien austeilen");
        EXPECT_EQ(Shown(), (std::vector<std::string>{"abgaben", "Material", "Blatt 1.txt", "zettel.txt"}));
        DoubleClick("Material");
        EXPECT_EQ(dialog_->CurrentFolder(), "Material");
        EXPECT_EQ(dialog_->findChild<QLabel*>("lbFolder")->text(), "/Material");
        EXPECT_EQ(Shown(), (std::vector<std::string>{"..", "Bilder", "Lösung.pdf"}));
        DoubleClick("..");
        EXPECT_EQ(dialog_->CurrentFolder(), "");
        // "Öffnen" on a folder opens it.
        Select("Material");
        dialog_->findChild<QPushButton*>("btnOpen")->click();
        EXPECT_EQ(dialog_->CurrentFolder(), "Material");
        Select("Bilder");
        Select("Lösung.pdf");
        dialog_->findChild<QPushButton*>("btnOpen")->click();
    });
    EXPECT_EQ(dialog_->Choose(), std::vector<std::string>{"Material/Lösung.pdf"});

    orvtest::WhenWindowShows("frmStoreFiles", [this](QWidget*) {
        EXPECT_EQ(dialog_->CurrentFolder(), "");
        Select("Blatt 1.txt");
        Select("zettel.txt");
        dialog_->findChild<QPushButton*>("btnOpen")->click();
    });
    EXPECT_EQ(dialog_->Choose(), (std::vector<std::string>{"Blatt 1.txt", "zettel.txt"}));
}

// The folder is item 1, after "abgaben". Its two rows are ".." and the file. The chosen path keeps
// the store's raw bytes, not a UTF-8 conversion, and the download with that path succeeds, so the
// name leads back to the same store entry.
TEST_F(StoreFileDialogTest, ANameThatIsNoUtf8IsChosenAsTheStoreSpellsIt) {
    // A server that spells names in Latin-1: "Blätter" with the byte E4.
    store_.AddFolder(kRoot + "/Bl%E4tter");
    store_.AddFile(kRoot + "/Bl%E4tter/%C4pfel.txt", "a");
    orvtest::WhenWindowShows("frmStoreFiles", [this](QWidget*) {
        emit List()->itemDoubleClicked(List()->item(1));  // after "abgaben"
        ASSERT_EQ(dialog_->CurrentFolder(), "Bl\xE4tter");
        ASSERT_EQ(List()->count(), 2);
        List()->item(1)->setSelected(true);
        dialog_->findChild<QPushButton*>("btnOpen")->click();
    });
    const std::vector<std::string> chosen = dialog_->Choose();
    EXPECT_EQ(chosen, std::vector<std::string>{"Bl\xE4tter/\xC4pfel.txt"});
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(session_->Download(chosen[0], testing::TempDir() + "/apfel.txt").Ok());
}

// OpenFolder on a folder the store does not have returns false and leaves only "..". Cancel
// returns an empty list even with a file selected.
TEST_F(StoreFileDialogTest, CancelChoosesNothingAndAFolderThatIsGoneListsEmpty) {
    orvtest::WhenWindowShows("frmStoreFiles", [this](QWidget*) {
        Select("zettel.txt");
        EXPECT_FALSE(dialog_->OpenFolder("weg"));
        EXPECT_EQ(Shown(), std::vector<std::string>{".."});
        dialog_->findChild<QPushButton*>("btnCancel")->click();
    });
    EXPECT_TRUE(dialog_->Choose().empty());
}

// reject() closes the modal dialog so Choose() returns after the screenshot is saved.
TEST_F(StoreFileDialogTest, Screenshot) {
    orvtest::WhenWindowShows("frmStoreFiles", [this](QWidget* window) {
        Select("Blatt 1.txt");
        orvtest::SaveScreenshot(*window, "store_files");
        dialog_->reject();
    });
    dialog_->Choose();
}

// The store holds the listing's answer until the cancel or its own long
// time: the listing must end by the click, while the store still holds it.
TEST_F(StoreFileDialogTest, ASlowListingOffersAbbrechenInAWaitWindowOfItsOwn) {
    // The runner is tied to the store's cancellation, so the wait window's Abbrechen cancels the
    // listing that hangs on "abgaben". The listing returns false, the store's hang ends as
    // Cancelled, the wait window is closed, and the cancel does not carry over to the next
    // listing.
    store_.Hang("abgaben");
    TStoreFileDialog dialog(*session_, "Dateien austeilen", nullptr, StoreCallRunner(store_.Cancellation()));
    bool offered = false;
    orvtest::WhenCancelOffered("WebWeaver", [&](QWidget*, QPushButton* cancel) {
        offered = true;
        cancel->click();
    });
    EXPECT_FALSE(dialog.OpenFolder("abgaben"));
    ASSERT_TRUE(offered) << "Abbrechen was never offered";
    EXPECT_EQ(store_.HangEnds(), std::vector<StoreError>{StoreError::Cancelled});
    EXPECT_EQ(orvtest::VisibleWindow("frmWaitMsgWindow"), nullptr);
    // The next listing runs again.
    EXPECT_TRUE(dialog.OpenFolder("Material"));
}

}  // namespace
