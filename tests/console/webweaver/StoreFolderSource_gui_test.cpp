// The store's folders in the folder chooser of the files tab: the source
// over the in-memory store (listing, making a folder), and the console's
// folder choice through the real chooser window, with a screenshot for
// review.
#include "console/webweaver/StoreFolderSource.h"

#include "console/files/SelectDirDialog.h"
#include "console/webweaver/QtStoreChoosers.h"
#include "tests/console/webweaver/ModalDriver.h"
#include "tests/support/FakeStore.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/Screenshots.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

// Ignores leaks reported inside libfontconfig for this GUI test binary.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

const std::string kRoot = WebWeaverStoreAddress("ww.schule.de", "anna", "");

// The folders differ only in case and spacing ("material", "Material 2"), so the test can check
// the sort order. The one file checks that files are left out.
class StoreFolderSourceTest : public testing::Test {
protected:
    void SetUp() override {
        store_.AddAccount(kRoot, "anna", "pw");
        for (const char* folder : {"/material", "/Material%202", "/Material%202/Bilder", "/Abgaben"})
            store_.AddFolder(kRoot + folder);
        store_.AddFile(kRoot + "/zettel.txt", "z");
        ASSERT_TRUE(store_.Open(kRoot, "anna", "pw", session_).Ok());
    }

    orvtest::FakeStore store_;
    std::unique_ptr<IStoreSession> session_;
};

// The root is the empty path. Listing gives folder names only, decoded and in an order that
// ignores case. A failed listing returns false and empties the vector it fills, even after an
// earlier listing had put "Bilder" in it.
TEST_F(StoreFolderSourceTest, ListsOnlyFoldersInNameOrder) {
    StoreFolderSource source(*session_, {});
    EXPECT_EQ(source.Root(), "");
    std::vector<std::string> names;
    ASSERT_TRUE(source.ListFolders("", names));
    EXPECT_EQ(names, (std::vector<std::string>{"Abgaben", "material", "Material 2"}));
    ASSERT_TRUE(source.ListFolders("Material 2", names));
    EXPECT_EQ(names, std::vector<std::string>{"Bilder"});
    EXPECT_FALSE(source.ListFolders("weg", names));
    EXPECT_TRUE(names.empty());
}

// The parent "" is the root, and the name is percent-encoded into the store ("Woche 1" becomes
// Woche%201). A second make of the same name reports Exists. Empty, ".", "..", a name with a
// separator, a missing parent and the name of an existing file each give Failed.
TEST_F(StoreFolderSourceTest, MakesAFolderOnceAndRefusesBadNames) {
    StoreFolderSource source(*session_, {});
    EXPECT_EQ(source.MakeFolder("Material 2", "Woche 1"), FolderCreation::Made);
    EXPECT_TRUE(store_.HasFolder(kRoot + "/Material%202/Woche%201"));
    EXPECT_EQ(source.MakeFolder("Material 2", "Woche 1"), FolderCreation::Exists);
    EXPECT_EQ(source.MakeFolder("", "Neu"), FolderCreation::Made);
    EXPECT_TRUE(store_.HasFolder(kRoot + "/Neu"));
    for (const char* bad : {"", ".", "..", "a/b", "a\\b"}) {
        EXPECT_EQ(source.MakeFolder("", bad), FolderCreation::Failed) << bad;
    }
    EXPECT_EQ(source.MakeFolder("weg", "Neu"), FolderCreation::Failed);
    EXPECT_EQ(source.MakeFolder("", "zettel.txt"), FolderCreation::Failed);
}

// app_ is declared before choosers_, so the application exists before the choosers are made.
class StoreFolderChoiceTest : public StoreFolderSourceTest {
protected:
    QApplication& app_ = orvtest::GuiApplication();  // before any widget
    QtStoreChoosers choosers_{BackgroundRunner{}};
};

// The start "Material 2\\weg\\tiefer" uses backslashes and missing folders, and the chooser opens
// at "Material 2", the deepest part that exists. The tree's top item holds the root's folders, and
// the button for a new folder is shown. OK returns the chosen folder as a slash path below the
// root; Cancel returns nullopt.
TEST_F(StoreFolderChoiceTest, ChoiceOpensAtTheNearestExistingFolderAndReturnsThePathBelowTheRoot) {
    std::string opened;
    std::vector<std::string> shown;
    orvtest::WhenWindowShows("frmSelectDir", [&](QWidget* window) {
        auto* chooser = dynamic_cast<TfrmSelectDir*>(window);
        ASSERT_NE(chooser, nullptr);
        opened = chooser->CurrentFolder();
        const QTreeWidgetItem* top = chooser->findChild<QTreeWidget*>("DirectoryListBox")->topLevelItem(0);
        for (int i = 0; i < top->childCount(); ++i) shown.push_back(top->child(i)->text(0).toStdString());
        EXPECT_TRUE(chooser->findChild<QPushButton*>("btnNew")->isVisible());
        chooser->SetFolder("Material 2/Bilder");
        orvtest::SaveScreenshot(window->grab(), "store_folder_chooser");
        chooser->findChild<QPushButton*>("btnOk")->click();
    });
    EXPECT_EQ(choosers_.ChooseFolder(nullptr, *session_, "Material 2\\weg\\tiefer"),
              std::optional<std::string>("Material 2/Bilder"));
    EXPECT_EQ(opened, "Material 2");
    EXPECT_EQ(shown, (std::vector<std::string>{"Abgaben", "material", "Material 2"}));

    orvtest::WhenWindowShows("frmSelectDir", [](QWidget* window) {
        window->findChild<QPushButton*>("btnCancel")->click();
    });
    EXPECT_EQ(choosers_.ChooseFolder(nullptr, *session_, ""), std::nullopt);
}

}  // namespace
