// The main window's menu items run their commands, offscreen.
#include "console/mainwindow/MainWindowCommands.h"

#include "console/dialogs/KvRoomConfigDialog.h"
#include "console/mainwindow/MainWindow.h"
#include "console/startup/Splash.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/XmlTools.h"
#include "tests/console/MainWindowGuiFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>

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
        // Closed early; the wait of five seconds ends with it.
        CloseSplash();
    });
    QElapsedTimer clock;
    clock.start();
    Item("Info3")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(modeWord.contains("Lehrer")) << modeWord.toStdString();
    EXPECT_EQ(frmSplash, nullptr);
    EXPECT_LT(clock.elapsed(), 4000);
}

// Items whose windows the program does not have yet are disabled, not
// silent.
TEST_F(MainWindowCommandsGuiTest, ItemsOfWindowsThatDoNotExistAreDisabled) {
    OpenClassFace();
    for (const char* name : {"menuOptions", "mmMinimieren"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Item(name)->isEnabled());
    }
    for (const char* name : {"Raumeinstellungen1", "Info3", "miHelp", "AlleNeustarten1", "mmKleineSymbole"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Item(name)->isEnabled());
    }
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

}  // namespace
