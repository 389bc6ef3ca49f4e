// Names that look like markup, from the school files and the class folders,
// through every place of the real main window that shows them: the choice
// lists, the list header, the status line with the student list's hints on
// every tab and column, the files tab's select menu, lines and tips. Each
// shows the characters as given and loads nothing, with the first wall
// alone and then with the guard the program runs with.
#include "console/mainwindow/MainWindow.h"

#include "classroom/KemUserList.h"
#include "console/files/FilesTab.h"
#include "console/files/FilesTabController.h"
#include "console/studentlist/StudentListView.h"
#include "console/studentlist/UserListColumns.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "tests/console/MainWindowGuiFixture.h"
#include "tests/support/HostileText.h"
#include "tests/support/Screenshots.h"
#include "ui/MarkupGuard.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>

#include <fstream>
#include <functional>

namespace {

constexpr int kHoverTabs[] = {kTabLocks, kTabDesktop, kTabFiles, kTabSystem};

class MainWindowNamesTest : public orvtest::MainWindowGuiFixture {
protected:
    void TearDown() override {
        RemoveMarkupGuard();
        MainWindowGuiFixture::TearDown();
    }
    QString StatusText() { return orvtest::ShownLabelText(*Child<QLabel>("StatusText")); }

    void HoverAt(QWidget* viewport, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }

    int RowOf(StudentListView& list, const std::string& vorname) {
        for (size_t i = 0; i < list.Rows().size(); ++i) {
            if (list.Rows()[i].user->Vorname == vorname) return static_cast<int>(i);
        }
        return -1;
    }

    void ChooseSchool(const QString& name) {
        auto* lv = Child<QListWidget>("lv");
        const auto found = lv->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        emit lv->itemDoubleClicked(found.front());
    }
};

// The schools and classes are named like markup; each class's header names
// its school and itself, and its student's hints name him.
TEST_F(MainWindowNamesTest, ChoiceListsHeaderAndHintsShowNamesAsGiven) {
    orvtest::ForBothWalls([this](const std::vector<QString>& names) {
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string name = names[i].toStdString();
            AddSchool("s" + std::to_string(i), name, {{name, {{name, "Berg"}}, ""}});
        }
        CreateWindow();
        window->resize(640, 560);
        window->show();
        auto* lv = Child<QListWidget>("lv");
        ASSERT_TRUE(WaitFor([&] { return lv->count() == static_cast<int>(names.size()); }));
        QStringList schools;
        for (int row = 0; row < lv->count(); ++row) schools << lv->item(row)->text();
        for (const QString& name : names) EXPECT_TRUE(schools.contains(name)) << name.toStdString();

        auto* list = Child<StudentListView>("UserList");
        auto* header = Child<QLabel>("listHeaderText");
        for (const QString& name : names) {
            ChooseSchool(name);
            // "..", then the one class.
            ASSERT_EQ(lv->count(), 2);
            EXPECT_EQ(lv->item(1)->text(), name);
            emit lv->itemDoubleClicked(lv->item(1));
            ASSERT_EQ(CurrentPanel()->objectName(), "usrListPanel");
            EXPECT_EQ(orvtest::ShownLabelText(*header), name + QStringLiteral(" - ") + name);

            const int row = RowOf(*list, name.toStdString());
            ASSERT_GT(row, 0) << name.toStdString();
            {
                CAutoCritSec guard(&glbKemUserList->LockSection());
                CKemUser* user = glbKemUserList->GetUser(row);
                user->State = kUserLoggedOn;
                user->Protected = true;
            }
            RefreshUserListForm();
            int naming = 0;
            for (const int tab : kHoverTabs) {
                Child<QTabBar>("TabSet1")->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                for (int column = 0; column < list->Presenter().ColumnCount(); ++column) {
                    HoverAt(list->viewport(), list->CellRect(row, column).center());
                    const std::optional<std::string> hint =
                        list->Presenter().Hint(&list->Rows()[static_cast<size_t>(row)], column);
                    if (!hint) continue;
                    EXPECT_EQ(StatusText(), QStringLiteral("  ") + QString::fromStdString(*hint))
                        << "tab " << tab << " column " << column << ": " << name.toStdString();
                    if (StatusText().contains(name)) ++naming;
                }
            }
            // Most cells of a logged-on student name him.
            EXPECT_GE(naming, 12) << name.toStdString();
            if (&name == &names.front()) {
                Child<QTabBar>("TabSet1")->setCurrentIndex(kTabLocks);
                HoverAt(list->viewport(), list->CellRect(row, 1).center());
                orvtest::SaveScreenshot(*window, "main_window_markup_name");
            }

            boxes().Answer(kIdYes);  // end the session
            window->FindAction("mmBack")->trigger();
            ASSERT_EQ(CurrentPanel()->objectName(), "selPanel");
            emit lv->itemDoubleClicked(lv->item(0));  // "..": the schools again
        }
        window.reset();
    });
}

// Files of the distribute folder named like markup: the select menu's
// items, their tips and the line each adds, with its tip.
TEST_F(MainWindowNamesTest, SelectMenuAndFileLinesShowFileNamesAsGiven) {
    AddSchool("a", "Gym", {{"5a", {}, ""}});
    CreateWindow();
    window->resize(640, 560);
    window->show();
    ASSERT_TRUE(WaitFor([this] { return window->controller().sessionOpen(); }));
    const std::string folder = glbKemXml->GetAusteilenDir();
    orvtest::ForBothWalls([&](const std::vector<QString>& all) {
        std::vector<QString> names;
        for (const QString& name : all) {
            // A file's name holds no "/".
            if (name.contains(QLatin1Char('/'))) continue;
            names.push_back(name);
            std::ofstream(folder + "/" + name.toStdString()) << "x";
        }
        auto* tabs = Child<QTabBar>("TabSet1");
        tabs->setCurrentIndex(kTabLocks);
        tabs->setCurrentIndex(kTabFiles);
        // The files of this run, as after an import into the folder.
        window->filesTab().controller().BuildSelectMenu();
        QCoreApplication::processEvents();
        auto* menu = window->findChild<QMenu*>("mmAuswaehlen");
        ASSERT_NE(menu, nullptr);
        menu->popup(window->mapToGlobal(QPoint(20, 20)));
        QCoreApplication::processEvents();
        auto* lines = Child<QComboBox>("cbAusteilen");
        for (const QString& name : names) {
            QAction* item = nullptr;
            for (QAction* action : menu->actions()) {
                if (orvtest::ShownCaption(action->text()) == name) item = action;
            }
            ASSERT_NE(item, nullptr) << "no item shows " << name.toStdString();
            const QString path = QString::fromStdString(folder) + QLatin1Char('/') + name;
            EXPECT_EQ(orvtest::RenderedText(item->toolTip(), Qt::mightBeRichText(item->toolTip())), path);
            item->trigger();
            EXPECT_EQ(lines->currentText(), QStringLiteral("Datei: ") + path);
            // The teacher chooses the line: it becomes the box's tip.
            emit lines->activated(lines->currentIndex());
            EXPECT_EQ(orvtest::ShownToolTip(*lines, QPoint(5, 5)), lines->currentText());
        }
        menu->close();
        window->filesTab().controller().btnClearAusteilenClick();
        for (const QString& name : names) std::remove((folder + "/" + name.toStdString()).c_str());
    });
}

}  // namespace
