#include "ui/QtMessageBoxPresenter.h"

#include "classroom/MainThreadInvoker.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

class QtMessageBoxPresenterTest : public ::testing::Test {
protected:
    void SetUp() override { orvtest::GuiApplication(); }
};

// Installs the presenter for one test and puts the previous one back.
class Installed {
public:
    explicit Installed(MessageBoxPresenter& presenter) : previous_(SetMessageBoxPresenter(&presenter)) {}
    ~Installed() { SetMessageBoxPresenter(previous_); }

private:
    MessageBoxPresenter* previous_;
};

std::function<void(QMessageBox&)> Click(QMessageBox::StandardButton button) {
    return [button](QMessageBox& box) {
        ASSERT_NE(box.button(button), nullptr);
        box.button(button)->click();
    };
}

TEST_F(QtMessageBoxPresenterTest, BoxesTakeButtonsIconAndTopMostFromTheFlags) {
    struct Case {
        unsigned flags;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        bool onTop;
    };
    const Case cases[] = {
        {kQuestionBoxFlags, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, true},
        {kErrorBoxFlags, QMessageBox::Ok, QMessageBox::Critical, false},
        {kErrorBoxTopMostFlags, QMessageBox::Ok, QMessageBox::Critical, true},
        {kInfoBoxFlags, QMessageBox::Ok, QMessageBox::Information, false},
        {kInfoBoxTopMostFlags, QMessageBox::Ok, QMessageBox::Information, true},
        {kMbOk, QMessageBox::Ok, QMessageBox::NoIcon, false},
        {0x30, QMessageBox::Ok, QMessageBox::Warning, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto box = QtMessageBoxPresenter::BuildBox({"Fehler", "x", c.flags});
        EXPECT_EQ(box->standardButtons(), c.buttons);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.onTop);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    }
}

// The buttons read as on a German desktop ("&" marks the key of the button).
TEST_F(QtMessageBoxPresenterTest, ButtonsCarryGermanTexts) {
    struct Case {
        unsigned flags;
        std::vector<std::pair<QMessageBox::StandardButton, const char*>> buttons;
    };
    const Case cases[] = {
        {kQuestionBoxFlags, {{QMessageBox::Yes, "&Ja"}, {QMessageBox::No, "&Nein"}}},
        {kErrorBoxFlags, {{QMessageBox::Ok, "OK"}}},
        {kInfoBoxTopMostFlags, {{QMessageBox::Ok, "OK"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto box = QtMessageBoxPresenter::BuildBox({"Frage", "x", c.flags});
        for (const auto& [button, text] : c.buttons) {
            ASSERT_NE(box->button(button), nullptr);
            EXPECT_EQ(box->button(button)->text().toStdString(), text);
        }
    }
}

// A question whose "Ja" deletes has "Nein" as its default, so that a hasty
// Enter keeps the data; every other question keeps "Ja".
TEST_F(QtMessageBoxPresenterTest, DefaultButtonFollowsTheFlags) {
    struct Case {
        unsigned flags;
        QMessageBox::StandardButton defaultButton;
    };
    const Case cases[] = {
        {kQuestionBoxFlags, QMessageBox::Yes},
        {kQuestionBoxFlags | kMbDefButton2, QMessageBox::No},
        {kErrorBoxFlags, QMessageBox::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto box = QtMessageBoxPresenter::BuildBox({"Bestätigung", "x", c.flags});
        EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton));
    }
    QtMessageBoxPresenter presenter;
    QAbstractButton* chosen = nullptr;
    presenter.SetExecFunction([&](QMessageBox& box) {
        chosen = box.defaultButton();
        chosen->click();
    });
    Installed installed(presenter);
    EXPECT_FALSE(ConfirmDeleteBox("Klasse/Kurs <5a> löschen?"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(ConfirmBox("Änderungen speichern ?"));
}

// A name or path without blanks, as long as a folder name may be, neither
// pushes the box off the screen nor loses a character.
TEST_F(QtMessageBoxPresenterTest, LongWordsWrapSoThatTheBoxFitsTheScreen) {
    const std::string path = "/srv/daten/Schulen/" + std::string(255, 'n') + "/" + std::string(200, 'k');
    const std::string text = "Das Verzeichnis <" + path + "> kann nicht angelegt werden.\r\nDer Name ist zu lang.";
    auto box = QtMessageBoxPresenter::BuildBox({"Fehler", text, kErrorBoxFlags});
    box->show();
    QCoreApplication::processEvents();
    const QRect screen = box->screen()->availableGeometry();
    EXPECT_LE(box->frameGeometry().width(), screen.width());
    EXPECT_LE(box->frameGeometry().height(), screen.height());
    QString shown = box->text();
    shown.remove(QChar(0x200B));
    EXPECT_EQ(shown, QString::fromStdString("Das Verzeichnis <" + path + "> kann nicht angelegt werden.\nDer Name ist zu lang."));
    orvtest::SaveScreenshot(*box, "box_long_path");
    box->hide();
}

TEST_F(QtMessageBoxPresenterTest, TextIsShownAsPlainTextWithItsLineBreaks) {
    auto box = QtMessageBoxPresenter::BuildBox(
        {"Bestätigung", "Schüler <b>Anna</b> nicht gefunden.\r\nAufnehmen?", kQuestionBoxFlags});
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), QString::fromUtf8("Schüler <b>Anna</b> nicht gefunden.\nAufnehmen?"));
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Bestätigung"));
}

TEST_F(QtMessageBoxPresenterTest, EmptyCaptionShowsTheApplicationName) {
    const QString before = QApplication::applicationName();
    QApplication::setApplicationName(QStringLiteral("OrvVandelL"));
    auto box = QtMessageBoxPresenter::BuildBox({"", "Fehler im Programm", kErrorBoxFlags});
    EXPECT_EQ(box->windowTitle(), QStringLiteral("OrvVandelL"));
    QApplication::setApplicationName(before);
}

TEST_F(QtMessageBoxPresenterTest, SharedBoxesReturnTheButtonChosen) {
    struct Case {
        const char* name;
        QMessageBox::StandardButton click;  // NoButton: closed without a choice
        bool confirmed;
    };
    const Case cases[] = {
        {"yes", QMessageBox::Yes, true},
        {"no", QMessageBox::No, false},
        {"closed", QMessageBox::NoButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtMessageBoxPresenter presenter;
        QString caption;
        presenter.SetExecFunction([&](QMessageBox& box) {
            caption = box.windowTitle();
            if (c.click != QMessageBox::NoButton) Click(c.click)(box);
        });
        Installed installed(presenter);
        EXPECT_EQ(ConfirmBox("Wollen Sie die aktuelle Sitzung beenden?"), c.confirmed);
        EXPECT_EQ(caption, QString::fromUtf8("Bestätigung"));
    }
}

TEST_F(QtMessageBoxPresenterTest, ErrorAndInfoBoxesCarryTheirCaptions) {
    QtMessageBoxPresenter presenter;
    QStringList captions;
    presenter.SetExecFunction([&](QMessageBox& box) {
        captions << box.windowTitle();
        Click(QMessageBox::Ok)(box);
    });
    Installed installed(presenter);
    ErrorBox("a");
    InfoBox("b", true);
    EXPECT_EQ(PlainMessageBox("Warnung", "c"), kIdOk);
    EXPECT_EQ(captions, (QStringList{"Fehler", "Info", "Warnung"}));
}

TEST_F(QtMessageBoxPresenterTest, RealModalBoxIsAnsweredByItsButton) {
    QtMessageBoxPresenter presenter;
    Installed installed(presenter);
    // The answer must come from a timer: it runs inside the box's own loop.
    bool found = false;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        found = true;
        box->button(QMessageBox::Yes)->click();
    });
    driver.start();
    EXPECT_TRUE(QuestionBox("Frage", "Weiter?"));
    EXPECT_TRUE(found);
}

TEST_F(QtMessageBoxPresenterTest, BoxFromAnotherThreadIsShownOnTheMainThread) {
    CMainThreadInvoker invoker;
    QtMessageBoxPresenter presenter([&](std::function<void()> task) { return invoker.Invoke(std::move(task)); });
    std::atomic<bool> shownOnMain{false};
    presenter.SetExecFunction([&](QMessageBox& box) {
        shownOnMain = QThread::currentThread() == QApplication::instance()->thread();
        Click(QMessageBox::Yes)(box);
    });
    Installed installed(presenter);
    std::atomic<bool> done{false};
    bool answer = false;
    std::thread worker([&] {
        answer = QuestionBox("Frage", "Aufnehmen?");
        done = true;
    });
    EXPECT_TRUE(invoker.PumpUntil([&] { return done.load(); }, 20s));
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_TRUE(shownOnMain);
}

TEST_F(QtMessageBoxPresenterTest, BoxFromAnotherThreadWhileClosingGetsItsDefaultAnswer) {
    CMainThreadInvoker invoker;
    invoker.SetClosing(true);
    QtMessageBoxPresenter presenter([&](std::function<void()> task) { return invoker.Invoke(std::move(task)); });
    int shown = 0;
    presenter.SetExecFunction([&](QMessageBox& box) {
        ++shown;
        Click(QMessageBox::Yes)(box);
    });
    int question = -1;
    int error = -1;
    std::thread worker([&] {
        question = presenter.ShowMessageBox({"Frage", "Aufnehmen?", kQuestionBoxFlags});
        error = presenter.ShowMessageBox({"Fehler", "Übertragung", kErrorBoxFlags});
    });
    worker.join();
    EXPECT_EQ(question, kIdNo);
    EXPECT_EQ(error, kIdCancel);
    EXPECT_EQ(shown, 0);
}

TEST_F(QtMessageBoxPresenterTest, BoxFromAnotherThreadWithoutAnInvokerIsNotShown) {
    QtMessageBoxPresenter presenter;
    int shown = 0;
    presenter.SetExecFunction([&](QMessageBox&) { ++shown; });
    int result = -1;
    std::thread worker([&] { result = presenter.ShowMessageBox({"Frage", "?", kQuestionBoxFlags}); });
    worker.join();
    EXPECT_EQ(result, kIdNo);
    EXPECT_EQ(shown, 0);
}

}  // namespace
