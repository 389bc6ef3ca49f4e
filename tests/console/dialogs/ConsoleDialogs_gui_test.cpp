/*
 * Tests ConsoleDialogs built the way the main window builds them: over the data module of a real
 * console context, with a plain widget as owner and scripted file dialogs. ChooseWith again uses a
 * zero-delay timer to reach the chooser while ChooseComputers shows it, and clicks btnOk if the
 * test's action left the chooser open. Other tests cover the login, the Qt file dialogs used by
 * default, and the chooser's lifetime. The chooser goes when the dialogs object goes, and a
 * chooser freed with its owner gives an empty choice and a log entry.
 */
#include "console/dialogs/ConsoleDialogs.h"

#include "console/dialogs/ChoosePcDialog.h"
#include "console/dialogs/LoginForm.h"
#include "console/startup/ConsoleContext.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/DataModule.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingNetResources.h"
#include "tests/support/SchoolFixture.h"
#include "tests/support/ScriptedFileDialogs.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    // Returns the base result so the Show event still reaches the widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        return QObject::eventFilter(watched, event);
    }
};

// The dialogs as the main window makes them: over the context's data module,
// with the window as owner.
class ConsoleDialogsTest : public orvtest::SchoolFixture {
protected:
    void SetUp() override {
        SchoolFixture::SetUp();
        root().MakeFolder("home/Documents");
        ASSERT_TRUE(LoadConfig(true, true));
        ConsoleContextSetup setup;
        setup.netResources = &resources_;
        context_.emplace(std::move(setup));
        auto files = std::make_unique<orvtest::ScriptedFileDialogs>();
        // A raw pointer is kept because ownership moves into dialogs_; it stays valid while
        // dialogs_ lives.
        files_ = files.get();
        dialogs_ = std::make_unique<ConsoleDialogs>(context_->DataModule(), &owner_, std::move(files));
    }
    void TearDown() override {
        // The dialogs go before the context, because they were built over its data module.
        dialogs_.reset();
        context_.reset();
        SchoolFixture::TearDown();
    }

    // Runs the choice; while the chooser is shown, action drives it and then
    // takes the list.
    Names ChooseWith(const std::string& heading, const Names& computers, std::function<void(TfrmChoosePC&)> action) {
        QTimer::singleShot(0, &owner_, [this, action] {
            TfrmChoosePC* chooser = dialogs_->ChoosePC();
            ASSERT_NE(chooser, nullptr);
            EXPECT_TRUE(chooser->isVisible());
            action(*chooser);
            // Clicking btnOk takes the list, so the ticks at that moment become the result.
            if (chooser->isVisible()) chooser->findChild<QPushButton*>("btnOk")->click();
        });
        return dialogs_->ChooseComputers(heading, computers);
    }

    QApplication& app_ = orvtest::GuiApplication();  // before any widget
    orvtest::RecordingNetResources resources_;
    std::optional<ConsoleContext> context_;
    // Declared before dialogs_, so dialogs_ is destroyed first even without TearDown.
    QWidget owner_;
    orvtest::ScriptedFileDialogs* files_ = nullptr;
    std::unique_ptr<ConsoleDialogs> dialogs_;
};

TEST_F(ConsoleDialogsTest, TheChooserBelongsToItsOwner) {
    ASSERT_NE(dialogs_->ChoosePC(), nullptr);
    EXPECT_EQ(dialogs_->ChoosePC()->parentWidget(), &owner_);
}

TEST_F(ConsoleDialogsTest, ChoiceShowsTheChooserUnderTheHeadingAndReturnsTheTickedComputers) {
    QString caption;
    const Names chosen = ChooseWith("Raum 12", {"PC01", "PC02", "PC03"}, [&](TfrmChoosePC& chooser) {
        caption = chooser.windowTitle();
        chooser.findChild<QListWidget*>("LMDCheckListBox1")->item(1)->setCheckState(Qt::Unchecked);
    });
    EXPECT_EQ(caption, QStringLiteral("Raum 12"));
    EXPECT_EQ(chosen, (Names{"PC01", "PC03"}));
}

TEST_F(ConsoleDialogsTest, NothingTickedGivesAnEmptyChoice) {
    const Names chosen = ChooseWith("", {"PC01"}, [](TfrmChoosePC& chooser) { chooser.btnUnmarkPcsClick(); });
    EXPECT_TRUE(chosen.empty());
}

TEST_F(ConsoleDialogsTest, ListFilesStartInTheProgramsDocumentsFolder) {
    ChooseWith("", {"PC01"}, [](TfrmChoosePC& chooser) {
        chooser.findChild<QPushButton*>("btnLoadPcs")->click();
        chooser.findChild<QPushButton*>("btnSavePcs")->click();
    });
    // The program's documents folder under the home/Documents folder made in SetUp.
    const std::string folder = Home() + "/Documents/ORV/Vandel2019";
    ASSERT_EQ(files_->opened.size(), 1u);
    EXPECT_EQ(files_->opened[0].folder, folder);
    ASSERT_EQ(files_->saved.size(), 1u);
    EXPECT_EQ(files_->saved[0].folder, folder);
}

TEST_F(ConsoleDialogsTest, LogInPassesWithoutShowingTheForm) {
    ShowCounter counter;
    dialogs_->LoginForm().installEventFilter(&counter);
    struct Case {
        bool loggedIn;
    };
    const Case cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        // For both values, AskLogin returns true and leaves LoginDone as it was set, without
        // showing the form.
        context_->DataModule().LoginDone = c.loggedIn;
        EXPECT_TRUE(dialogs_->AskLogin());
        EXPECT_EQ(context_->DataModule().LoginDone, c.loggedIn);
    }
    EXPECT_EQ(counter.shows, 0);
}

TEST_F(ConsoleDialogsTest, TheProgramChoosesListFilesWithQtsDialogs) {
    QWidget owner;
    ConsoleDialogs dialogs(context_->DataModule(), &owner);
    // Without a file-dialogs argument, the dialogs use Qt's own file dialogs.
    EXPECT_NE(dynamic_cast<QtFileDialogs*>(&dialogs.FileDialogs()), nullptr);
}

TEST_F(ConsoleDialogsTest, TheChooserGoesWithTheDialogsBeforeItsOwner) {
    ASSERT_EQ(owner_.findChildren<TfrmChoosePC*>().size(), 1);
    dialogs_.reset();
    // Resetting the dialogs removes the chooser from the owner's children.
    EXPECT_TRUE(owner_.findChildren<TfrmChoosePC*>().isEmpty());
}

TEST_F(ConsoleDialogsTest, ChoiceAfterTheOwnerFreedTheChooserIsEmptyAndLogged) {
    auto owner = std::make_unique<QWidget>();
    ConsoleDialogs dialogs(context_->DataModule(), owner.get(), std::make_unique<orvtest::ScriptedFileDialogs>());
    // Freeing the owner also destroys the chooser as its child, so ChoosePC returns null
    // afterwards.
    owner.reset();
    EXPECT_EQ(dialogs.ChoosePC(), nullptr);
    LogCapture log;
    EXPECT_TRUE(dialogs.ChooseComputers("", {"PC01"}).empty());
    EXPECT_TRUE(log.Contains("keine Computerauswahl"));
}

}  // namespace
