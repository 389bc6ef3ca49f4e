/*
 * Checks the presenter that turns a request of caption, text, flags and optional details into a
 * QMessageBox, and the shared box functions that go through whichever presenter
 * SetMessageBoxPresenter installed. BuildBox maps the flags to buttons, icon, default button and
 * staying on top, and shows the text as plain text with every kind of line break made a '\n'. Long
 * texts are cut with "…" and kept whole in the details. SetExecFunction lets a test read the box
 * and click a button in place of the modal run; without it the box runs its own loop and a timer
 * answers it. A call from another thread is shown on the main thread through the given invoker, or
 * answered with a default when the invoker is closing or there is none.
 */
#include "ui/QtMessageBoxPresenter.h"

#include "classroom/MainThreadInvoker.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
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
    // SetMessageBoxPresenter returns the presenter it replaced; the destructor puts that one back,
    // also when a failed ASSERT leaves the test early.
    explicit Installed(MessageBoxPresenter& presenter) : previous_(SetMessageBoxPresenter(&presenter)) {}
    ~Installed() { SetMessageBoxPresenter(previous_); }

private:
    MessageBoxPresenter* previous_;
};

// Returns an exec function that clicks the given standard button; if the box lacks it, the ASSERT
// fails the test and only leaves the lambda.
std::function<void(QMessageBox&)> Click(QMessageBox::StandardButton button) {
    return [button](QMessageBox& box) {
        ASSERT_NE(box.button(button), nullptr);
        box.button(button)->click();
    };
}

// Each flag set fixes the standard buttons, the icon and the stay-on-top hint, while every box is
// application modal whatever the flags.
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
        // The exact text is compared, "&" included, so a text that drops or moves the key mark
        // fails.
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
    // Adding kMbDefButton2 to the question flags moves the default from Yes to No; a box with only
    // OK has OK as its default.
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
    // The exec function clicks whatever button is the default, as a hasty Enter would, so each
    // helper's answer shows its default.
    presenter.SetExecFunction([&](QMessageBox& box) {
        chosen = box.defaultButton();
        chosen->click();
    });
    Installed installed(presenter);
    // False means No was the default of the delete question, while ConfirmBox below answers true
    // with Yes as its default.
    EXPECT_FALSE(ConfirmDeleteBox("Klasse/Kurs <5a> löschen?"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(ConfirmBox("Änderungen speichern ?"));
}

// The box, shown, fits the available area of its screen.
void ExpectInsideTheScreen(QMessageBox& box) {
    // The frame, title bar included, must lie in the screen's available area, and the minimum
    // height must not exceed it, so the layout cannot demand a box taller than the screen.
    const QRect screen = box.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(box.frameGeometry())) << box.frameGeometry().width() << "x"
                                                      << box.frameGeometry().height();
    EXPECT_LE(box.minimumHeight(), screen.height());
}

// A name or path without blanks, as long as a folder name may be, does not
// push the box off the screen: it is wrapped after a blank or a "/", inside
// the name only where neither is left, cut with "…" where its rows run
// out, and whole in the details.
TEST_F(QtMessageBoxPresenterTest, ALongWordIsWrappedCutAndWholeInTheDetails) {
    // A path with no blanks: a folder name of 255 characters and after it a name of 200.
    const std::string path = "/srv/daten/Schulen/" + std::string(255, 'n') + "/" + std::string(200, 'k');
    const std::string text = "Das Verzeichnis <" + path + "> kann nicht angelegt werden.\r\nDer Name ist zu lang.";
    auto box = QtMessageBoxPresenter::BuildBox({"Fehler", text, kErrorBoxFlags});
    box->show();
    QCoreApplication::processEvents();
    ExpectInsideTheScreen(*box);
    // The box's text holds its wrapping as '\n' characters, so splitting on them gives the rows as
    // shown.
    const QStringList rows = box->text().split(QLatin1Char('\n'));
    ASSERT_GE(rows.size(), 3);
    // The rows break after the blank or a "/" before they break inside the
    // folder's long name.
    EXPECT_TRUE(rows.front() == QStringLiteral("Das Verzeichnis") || rows.front().endsWith(QLatin1Char('/')))
        << rows.front().toStdString();
    // The row where the path begins must end at "/Schulen/", so the break came at the last "/"
    // before the 255-character name.
    const qsizetype pathRow = rows.indexOf(QRegularExpression(QStringLiteral(".*</srv/daten/Schulen/.*")));
    ASSERT_GE(pathRow, 0) << box->text().toStdString();
    EXPECT_TRUE(rows[pathRow].endsWith(QStringLiteral("/Schulen/"))) << rows[pathRow].toStdString();
    // The row before the last ends with "…" where the rows ran out; the last row is the sentence
    // after the text's own line break, kept whole.
    EXPECT_TRUE(rows[rows.size() - 2].endsWith(QChar(0x2026)));
    EXPECT_EQ(rows.back(), QStringLiteral("Der Name ist zu lang."));
    // The details hold the full text with "\r\n" made '\n', neither wrapped nor cut.
    EXPECT_EQ(box->detailedText(), QString::fromStdString("Das Verzeichnis <" + path + "> kann nicht angelegt werden.\nDer Name ist zu lang."));
    orvtest::SaveScreenshot(*box, "box_long_path");
    box->hide();
}

// Every kind of line break breaks the line on screen, and a text of
// hundreds of lines of any kind shows its start, "…" and its last line,
// the question, in a box inside the screen; the details hold it whole.
TEST_F(QtMessageBoxPresenterTest, EveryKindOfLineBreakCountsForTheDisplay) {
    // CR LF, CR, LF, vertical tab, form feed, and in UTF-8 the next-line character U+0085 and the
    // line and paragraph separators U+2028 and U+2029.
    const char* const breaks[] = {"\r\n", "\r", "\n", "\v", "\f", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    for (const char* brk : breaks) {
        SCOPED_TRACE(testing::PrintToString(std::string(brk)));
        // With one break the text is two rows and nothing is cut, so the box gets no details.
        auto two = QtMessageBoxPresenter::BuildBox({"Frage", std::string("Anna") + brk + "Aufnehmen?", kQuestionBoxFlags});
        EXPECT_EQ(two->text(), QStringLiteral("Anna\nAufnehmen?"));
        EXPECT_TRUE(two->detailedText().isEmpty());

        std::string text;
        // 300 numbered lines and the question make 301 lines; the box shows at most 25 rows: the
        // first line, a row holding only "…", and the question last, while all 301 stay in the
        // details.
        for (int i = 1; i <= 300; ++i) text += "Zeile " + std::to_string(i) + brk;
        text += "Aufnehmen?";
        auto box = QtMessageBoxPresenter::BuildBox({"Frage", text, kQuestionBoxFlags});
        const QStringList rows = box->text().split(QLatin1Char('\n'));
        EXPECT_LE(rows.size(), 25);
        EXPECT_EQ(rows.front(), QStringLiteral("Zeile 1"));
        EXPECT_EQ(rows[rows.size() - 2], QString(QChar(0x2026)));
        EXPECT_EQ(rows.back(), QStringLiteral("Aufnehmen?"));
        EXPECT_EQ(box->detailedText().split(QLatin1Char('\n')).size(), 301);
        box->show();
        QCoreApplication::processEvents();
        ExpectInsideTheScreen(*box);
        box->hide();
    }
}

// Details given by the caller stay as they are, in an area of bounded
// height that scrolls: opened, the box still fits the screen.
TEST_F(QtMessageBoxPresenterTest, GivenDetailsStayAndTheBoxFitsWithThemOpen) {
    std::string details;
    for (int i = 1; i <= 500; ++i) details += "Datei " + std::to_string(i) + ".txt\r\n";
    auto box = QtMessageBoxPresenter::BuildBox({"Info", "Nicht übertragen:\r\n... und 480 weitere (siehe Details)",
                                                kInfoBoxFlags, details});
    // The "\r\n" in the text becomes '\n', and the given details keep their order with the same
    // change.
    EXPECT_EQ(box->text(), QString::fromUtf8("Nicht übertragen:\n... und 480 weitere (siehe Details)"));
    EXPECT_TRUE(box->detailedText().startsWith(QStringLiteral("Datei 1.txt\nDatei 2.txt\n")));
    box->show();
    // The button with ActionRole is QMessageBox's show-details button; clicking it opens the
    // details before the fit is checked.
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();
    QCoreApplication::processEvents();
    ExpectInsideTheScreen(*box);
    box->hide();
}

TEST_F(QtMessageBoxPresenterTest, TextIsShownAsPlainTextWithItsLineBreaks) {
    auto box = QtMessageBoxPresenter::BuildBox(
        {"Bestätigung", "Schüler <b>Anna</b> nicht gefunden.\r\nAufnehmen?", kQuestionBoxFlags});
    // The tags stay characters because the text format is plain, and "\r\n" becomes '\n'.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), QString::fromUtf8("Schüler <b>Anna</b> nicht gefunden.\nAufnehmen?"));
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Bestätigung"));
}

TEST_F(QtMessageBoxPresenterTest, EmptyCaptionShowsTheApplicationName) {
    const QString before = QApplication::applicationName();
    QApplication::setApplicationName(QStringLiteral("OrvVandelL"));
    // An empty caption takes the application name; the test sets a known name first and puts the
    // old one back.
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
            // For NoButton nothing is clicked and the exec function returns, as when the box is
            // closed without a choice; ConfirmBox then answers false.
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
    // PlainMessageBox takes the caption given and returns kIdOk when OK is clicked; ErrorBox and
    // InfoBox set "Fehler" and "Info" themselves.
    EXPECT_EQ(PlainMessageBox("Warnung", "c"), kIdOk);
    EXPECT_EQ(captions, (QStringList{"Fehler", "Info", "Warnung"}));
}

TEST_F(QtMessageBoxPresenterTest, RealModalBoxIsAnsweredByItsButton) {
    QtMessageBoxPresenter presenter;
    Installed installed(presenter);
    // The answer must come from a timer: it runs inside the box's own loop.
    bool found = false;
    // Every 10 ms the timer looks for the active modal widget; until the box is open there is none
    // and the tick does nothing.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        found = true;
        // Clicking Yes ends the box's loop, so QuestionBox returns true; the timer stops when it
        // leaves scope at the end of the test.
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
        // Records whether the box ran on the application's thread rather than the worker's.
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
    // The main thread pumps the invoker, running the worker's box, until the worker is done or 20
    // seconds pass; the answer is read only after the join.
    EXPECT_TRUE(invoker.PumpUntil([&] { return done.load(); }, 20s));
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_TRUE(shownOnMain);
}

TEST_F(QtMessageBoxPresenterTest, BoxFromAnotherThreadWhileClosingGetsItsDefaultAnswer) {
    CMainThreadInvoker invoker;
    // With the invoker closing no box is shown: the question gets kIdNo and the error kIdCancel.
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
    // Built without an invoker, the presenter shows no box asked for from another thread, and the
    // question gets kIdNo.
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
