// The options dialog and the WebWeaver and TIME for kids items as the
// running console offers them: the main window's menus, their names,
// captions and visibility, and what each runs.
#include "console/mainwindow/MainWindowCommands.h"

#include "console/mainwindow/MainWindow.h"
#include "console/webweaver/SchoolPlatform.h"
#include "console/webweaver/WebWeaverConnectDialog.h"
#include "tests/console/MainWindowGuiFixture.h"
#include "tests/console/webweaver/ModalDriver.h"
#include "tests/support/FakeOpener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

namespace {

// Each test first opens the class face through OpenClassFace, then looks up menu items by object
// name.
class SchoolPlatformMenusTest : public orvtest::MainWindowGuiFixture {
protected:
    // One school with one class using both platforms: the class opens at once.
    void OpenClassFace() {
        // The class's configuration turns on both platforms and gives a WebWeaver server and user
        // and a filter server. The filter server is written in capitals, yet the page opened later
        // is all lower case.
        AddSchool("a", "Gym",
                  {{"5a", {{"Anna", "Berg"}},
                    "            <Config><UseWebWeaver>1</UseWebWeaver><UseTfK>1</UseTfK><WebWeaver>"
                    "<Server>ww.schule.de</Server><User>anna</User></WebWeaver><TfK><Server>Filter.Schule.de"
                    "</Server></TfK></Config>\r\n"}});
        CreateWindow();
        window->show();
        // WaitFor polls until the user list panel is current, which shows the class opened with no
        // further input.
        ASSERT_TRUE(WaitFor([&] { return CurrentPanel()->objectName() == "usrListPanel"; }));
    }

    // Looks through FindAction first, then falls back to any child QAction with that object name.
    QAction* Item(const char* name) const {
        QAction* action = window->FindAction(name);
        return action ? action : window->findChild<QAction*>(name);
    }
};

TEST_F(SchoolPlatformMenusTest, ItemsCarryTheirNamesAndCaptions) {
    OpenClassFace();
    // The files tab, where the WebWeaver menu shows (a hidden one is disabled too).
    window->findChild<QTabBar*>()->setCurrentIndex(2);
    const std::pair<const char*, const char*> items[] = {
        {"miWebWeaver", "WebWeaver"},
        {"miWebWeaverImportAusteilen", "Import Austeilen..."},
        {"miWebWeaverImportZurueckgeben", "Import Zurückgeben..."},
        {"miWebWeaverExportEinsammeln", "Export Einsammeln..."},
        {"ZumServergehen1", "WebWeaver starten"},
        {"miTfK", "TIME for kids"},
        {"miTfKSchulfilterPlus", "Schulfilter Plus"},
        {"miCommSy", "&CommSy"},
        {"menuOptions", "&Einstellungen..."},
    };
    // Every item has its caption, and all but miCommSy are enabled.
    for (const auto& [name, caption] : items) {
        ASSERT_NE(Item(name), nullptr) << name;
        EXPECT_EQ(Item(name)->text(), QString::fromUtf8(caption)) << name;
        // Every item works; only CommSy's stay hidden, and do nothing.
        if (std::string_view(name) != "miCommSy") {
            EXPECT_TRUE(Item(name)->isEnabled()) << name;
        }
    }
    auto* commSy = window->findChild<QMenu*>("miCommSy");
    ASSERT_NE(commSy, nullptr);
    // The hidden CommSy menu still holds its three actions.
    EXPECT_EQ(commSy->actions().size(), 3);
}

TEST_F(SchoolPlatformMenusTest, WebWeaverShowsOnTheFilesTabTimeForKidsAlwaysCommSyNever) {
    OpenClassFace();
    window->findChild<QTabBar*>()->setCurrentIndex(0);
    EXPECT_FALSE(Item("miWebWeaver")->isVisible());
    EXPECT_TRUE(Item("miTfK")->isVisible());
    EXPECT_FALSE(Item("miCommSy")->isVisible());
    window->findChild<QTabBar*>()->setCurrentIndex(2);
    EXPECT_TRUE(Item("miWebWeaver")->isVisible());
    EXPECT_FALSE(Item("miCommSy")->isVisible());
}

TEST_F(SchoolPlatformMenusTest, PageItemsOpenTheClassesPages) {
    OpenClassFace();
    orvtest::FakeOpener opener;
    Item("ZumServergehen1")->trigger();
    opener.WaitForCalls(1);
    Item("miTfKSchulfilterPlus")->trigger();
    EXPECT_EQ(opener.WaitForCalls(2, [] { QCoreApplication::processEvents(); }),
              (std::vector<std::vector<std::string>>{{"https://ww.schule.de"}, {"http://filter.schule.de"}}));
    // "WebWeaver starten" opens the page without showing the connect dialog.
    EXPECT_FALSE(window->commands().platform().connectDialog().isVisible());
}

// Both imports show the connect dialog filled with the class's server and user. Cancelling it
// shows no message box.
TEST_F(SchoolPlatformMenusTest, StoreItemsAskForThePasswordOfTheClassesStore) {
    OpenClassFace();
    std::vector<std::string> shown;
    for (const char* name : {"miWebWeaverImportAusteilen", "miWebWeaverImportZurueckgeben"}) {
        orvtest::WhenWindowShows("frmWebWeaverConnect", [&shown](QWidget* dialog) {
            shown.push_back(dialog->findChild<QLineEdit*>("edSrv")->text().toStdString() + " " +
                            dialog->findChild<QLineEdit*>("edUsr")->text().toStdString());
            dialog->findChild<QPushButton*>("btnCancel")->click();
        });
        Item(name)->trigger();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"ww.schule.de anna", "ww.schule.de anna"}));
    EXPECT_TRUE(boxes().Shown().empty());
    // Nothing was collected: the export stops before the store.
    Item("miWebWeaverExportEinsammeln")->trigger();
    ASSERT_EQ(boxes().Shown().size(), 1u);
    EXPECT_EQ(boxes().Shown()[0].text, "Es wurden noch keine Dateien eingesammelt.");
}

// After a file is written into the distribute folder, calling the rebuild hook directly adds an
// action named after it to the mmAuswaehlen menu.
TEST_F(SchoolPlatformMenusTest, ImportIntoTheDistributeFolderRebuildsTheFilesTabsSelectMenu) {
    OpenClassFace();
    window->findChild<QTabBar*>()->setCurrentIndex(2);
    const std::filesystem::path folder = glbKemXml->GetAusteilenDir();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Blatt aus dem Speicher.txt") << "b";
    const auto& rebuild = window->commands().platform().commands().hooks().rebuildSelectMenu;
    ASSERT_TRUE(rebuild);
    rebuild();
    std::vector<std::string> texts;
    for (QAction* action : window->findChild<QMenu*>("mmAuswaehlen")->findChildren<QAction*>())
        texts.push_back(action->text().toStdString());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Blatt aus dem Speicher.txt"), texts.end());
}

// The options form shows the class's WebWeaver server. Ticking cbAutoAskName and pressing OK
// updates both the menu check and the class's stored setting.
TEST_F(SchoolPlatformMenusTest, EinstellungenOpensTheOptionsOfTheClass) {
    OpenClassFace();
    bool sawClassValues = false;
    orvtest::WhenWindowShows("OptionsForm", [&sawClassValues](QWidget* form) {
        sawClassValues = form->findChild<QLineEdit*>("edWebWeaverSrv")->text() == "ww.schule.de";
        form->findChild<QCheckBox*>("cbAutoAskName")->setChecked(true);
        form->findChild<QPushButton*>("btnOk")->click();
    });
    Item("menuOptions")->trigger();
    EXPECT_TRUE(sawClassValues);
    // The step after the dialog shows the class's new choice.
    EXPECT_TRUE(Item("mmMitNamenAnmelden")->isChecked());
    EXPECT_TRUE(glbKemXml->GetClassAutoAskName());
}

}  // namespace
