// The main window's menu items run their commands, offscreen.
#include "console/mainwindow/MainWindowCommands.h"

#include "console/dialogs/KvRoomConfigDialog.h"
#include "console/mainwindow/MainCommandTexts.h"
#include "console/mainwindow/MainWindow.h"
#include "console/studentlist/UserListColumns.h"
#include "console/webweaver/SchoolPlatform.h"
#include "console/startup/Splash.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/XmlTools.h"
#include "tests/console/MainWindowGuiFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class MainWindowCommandsGuiTest : public orvtest::MainWindowGuiFixture {
protected:
    // One school with one class: the class opens at once.
    void OpenClassFace() {
        AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}});
        CreateWindow();
        window->show();
        ASSERT_TRUE(WaitFor([&] { return CurrentPanel()->objectName() == "usrListPanel"; }));
    }

    QAction* Item(const char* name) {
        QAction* action = window->FindAction(name);
        return action ? action : window->findChild<QAction*>(name);
    }

    std::vector<std::string> Checked(const std::vector<const char*>& names) {
        std::vector<std::string> out;
        for (const char* name : names)
            if (Item(name)->isChecked()) out.push_back(name);
        return out;
    }
};

TEST_F(MainWindowCommandsGuiTest, NameItemsTickOneAndTheTickSurvivesTheNextRefresh) {
    OpenClassFace();
    Item("mmSureName")->trigger();
    EXPECT_EQ(Checked({"mmFullName", "mmShortName", "mmSureName"}), std::vector<std::string>{"mmSureName"});
    EXPECT_EQ(XmlReadInt(GetConfigNode(), "SchowNames", -1), 2);
    window->RefreshUserList();
    EXPECT_TRUE(Item("mmSureName")->isChecked());
}

TEST_F(MainWindowCommandsGuiTest, CheckableItemsFlipOncePerClick) {
    OpenClassFace();
    Item("mmKleineSymbole")->trigger();
    EXPECT_TRUE(Item("mmKleineSymbole")->isChecked());
    EXPECT_TRUE(XmlReadBool(GetConfigNode(), "SmallUserIcons", false));
    EXPECT_EQ(window->controller().state().iconSize, 24);

    const bool before = Item("mmMitNamenAnmelden")->isChecked();
    Item("mmMitNamenAnmelden")->trigger();
    EXPECT_EQ(Item("mmMitNamenAnmelden")->isChecked(), !before);
    EXPECT_EQ(glbKemXml->GetClassAutoAskName(), !before);
}

TEST_F(MainWindowCommandsGuiTest, ViewStyleItemsChangeTheChoiceList) {
    AddSchool("a", "Gym", {{"5a", {}, ""}, {"6b", {}, ""}});
    CreateWindow();
    auto* lv = Child<QListWidget>("lv");
    // The stored style at construction: none, so medium icons.
    EXPECT_TRUE(Item("miSymMittel")->isChecked());
    EXPECT_EQ(lv->iconSize(), QSize(32, 32));
    Item("miSymGross")->trigger();
    EXPECT_EQ(lv->iconSize(), QSize(48, 48));
    EXPECT_EQ(XmlReadInt(GetConfigNode(), "ClassStyle", -1), 2);
    Item("miShowListe")->trigger();
    EXPECT_EQ(lv->viewMode(), QListView::ListMode);
    EXPECT_EQ(Checked({"miSymKlein", "miSymMittel", "miSymGross", "miShowListe"}),
              std::vector<std::string>{"miShowListe"});
}

TEST_F(MainWindowCommandsGuiTest, ClassListAndRoomItemsRunTheirCommands) {
    OpenClassFace();
    boxes().Answer(kIdNo);
    Item("AlleHinzufgen1")->trigger();
    boxes().Answer(kIdNo);
    Item("miDelAllUser")->trigger();
    const auto shown = boxes().Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Möchten Sie wirklich alle neuen Schüler der Klasse/Kurs hinzufügen?");
    EXPECT_EQ(shown[1].text, "Möchten Sie wirklich alle Schüler aus der Klasse/Kurs entfernen?");

    // The room dialog opens ten pixels inside the window's corner.
    QPoint place(-1, -1);
    QTimer::singleShot(0, window.get(), [&] {
        auto* dialog = dynamic_cast<TfrmKvRoomConfig*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWidget(), window.get());
        place = dialog->pos();
        dialog->reject();
    });
    Item("pmRoomConfig")->trigger();
    const QRect frame = window->frameGeometry();
    EXPECT_EQ(place, QPoint(frame.x() + 10, frame.y() + 10));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowCommandsGuiTest, InfoShowsTheSplashWithTheModeWordUntilItGoes) {
    OpenClassFace();
    QString modeWord;
    bool shown = false;
    QTimer::singleShot(50, window.get(), [&] {
        ASSERT_NE(frmSplash, nullptr);
        shown = frmSplash->isVisible();
        modeWord = frmSplash->lblLine2->text();
        // Closed early; the wait of five seconds ends with it (Splash's own
        // test shows that a wait ends with its splash).
        CloseSplash();
    });
    Item("Info3")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(modeWord.contains("Lehrer")) << modeWord.toStdString();
    EXPECT_EQ(frmSplash, nullptr);
}

// Every item of the window's menus and pop-up menus either runs a command
// of the program or is disabled: none is silent. A menu is enabled exactly
// when it holds items.
TEST_F(MainWindowCommandsGuiTest, EveryItemRunsACommandOrIsDisabled) {
    OpenClassFace();
    // The item that the exam mode had is hidden for good.
    EXPECT_FALSE(Item("mmKlausurmodus")->isVisible());
    std::vector<std::string> silent;
    std::vector<std::string> disabled;
    for (QAction* action : window->findChildren<QAction*>()) {
        const std::string name = action->objectName().toStdString();
        if (action->isSeparator() || name == "mmKlausurmodus") continue;
        // The other face's items too: a hidden item reads as disabled.
        action->setVisible(true);
        if (QMenu* menu = action->menu()) {
            const QList<QAction*> items = menu->actions();
            const bool hasItems = std::any_of(items.begin(), items.end(), [](QAction* a) { return !a->isSeparator(); });
            EXPECT_EQ(action->isEnabled(), hasItems) << name;
            if (!action->isEnabled()) disabled.push_back(name);
            continue;
        }
        // Taken apart at the end of the test: true when the item ran a
        // command of the window or of its command set.
        const bool connected = QObject::disconnect(action, &QAction::triggered, window.get(), nullptr) |
                               QObject::disconnect(action, &QAction::triggered, &window->commands(), nullptr) |
                               QObject::disconnect(action, &QAction::triggered, &window->commands().platform(), nullptr);
        if (!action->isEnabled())
            disabled.push_back(name);
        else if (!connected)
            silent.push_back(name);
    }
    EXPECT_EQ(silent, std::vector<std::string>{});
    std::sort(disabled.begin(), disabled.end());
    EXPECT_EQ(disabled, (std::vector<std::string>{"miCommSyExportEinsammeln", "miCommSyImportAusteilen",
                                                  "miCommSyImportZurueckgeben", "mmAuswaehlen", "mmMinimieren"}));
}

// The files tab shows its transfer controls and builds its select menu.
TEST_F(MainWindowCommandsGuiTest, TransferControlsOfTheFilesTabWorkInItsTab) {
    OpenClassFace();
    EXPECT_FALSE(Item("mmAuswaehlen")->isEnabled());
    Child<QTabBar>("TabSet1")->setCurrentIndex(kTabFiles);
    for (const char* name : {"cbFileAction", "cbAusteilen", "btnClearAusteilen", "btnTransfer"}) {
        SCOPED_TRACE(name);
        auto* control = Child<QWidget>(name);
        EXPECT_TRUE(control->isVisible());
        EXPECT_TRUE(control->isEnabled());
    }
    EXPECT_TRUE(Item("mmAuswaehlen")->isVisible());
    EXPECT_TRUE(Item("mmAuswaehlen")->isEnabled());
}

TEST_F(MainWindowCommandsGuiTest, PopupMenusCarryThePowerAndHelpItems) {
    OpenClassFace();
    auto* form = Child<QMenu>("jolPopupMenu");
    auto* bar = Child<QMenu>("KvPopupMenu");
    for (const char* name : {"MenuItem15", "MenuItem17", "MenuItem18"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(Item(name), nullptr);
        EXPECT_TRUE(form->actions().contains(Item(name)));
        EXPECT_TRUE(bar->actions().contains(Item(name)));
    }
    EXPECT_EQ(Item("MenuItem15")->text(), "PC's Einschalten (WoL)");
    EXPECT_TRUE(form->actions().contains(Item("MenuItem20")));
    EXPECT_TRUE(bar->actions().contains(Item("pmKvHelp")));
    EXPECT_EQ(Item("miHelp")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(Item("miAddAllUser")->text(), QString::fromUtf8("Alle übernehmen"));
}

TEST_F(MainWindowCommandsGuiTest, ARightClickOnTheWindowShowsItsPopupMenu) {
    OpenClassFace();
    auto* form = Child<QMenu>("jolPopupMenu");
    // The header has no menu of its own: the click reaches the window.
    auto* header = Child<QLabel>("listHeaderText");
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), header->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(header, &click);
    ASSERT_TRUE(WaitFor([&] { return form->isVisible(); }));
    // One class only: its return item ends the program.
    EXPECT_EQ(Item("KvZurueck2")->text(), "Beenden");
    form->close();
}

}  // namespace
