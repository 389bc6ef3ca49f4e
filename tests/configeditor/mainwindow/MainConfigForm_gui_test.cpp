// The editor's real window on the offscreen platform, driven through its
// widgets: the deferred start, "Beenden" and the close button, typing and
// the Enter keys, the buttons, help, and screenshots of the three pages.

#include "configeditor/mainwindow/MainConfigForm.h"

#include "configeditor/mainwindow/ConfigTexts.h"
#include "configeditor/startup/EditorApplication.h"
#include "base/StringFunctions.h"
#include "configeditor/startup/FileVersion.h"
#include "platform/ProgramPath.h"
#include "schooldata/ConfigFiles.h"
#include "tests/configeditor/EditorFixture.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/FakeOpener.h"
#include "tests/support/HostileText.h"
#include "tests/support/ShownTitle.h"
#include "tests/support/Screenshots.h"
#include "ui/QtMessageBoxPresenter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <QFile>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

// Fontconfig keeps its configuration until the process ends and Qt never
// frees it; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using orvtest::ClassSpec;

// Each test builds the real TMainConfigForm and works it through its widgets and signals. Question
// boxes go to the fixture's recorder unless a test installs its own presenter. The GUI application
// object is made before the fixture's own SetUp. TearDown destroys the window first, then clears
// the markup guard and the test executable path, so the F1 test's path does not reach later tests.
class MainConfigFormTest : public orvtest::EditorFixture {
protected:
    void SetUp() override {
        orvtest::GuiApplication();
        EditorFixture::SetUp();
    }
    void TearDown() override {
        window.reset();
        RemoveMarkupGuard();
        plat::SetExecutablePathForTesting("");
        EditorFixture::TearDown();
    }

    // The window shown, and its deferred start-up run.
    void Show() {
        // The start timer must still be running right after show(), which shows the start-up is
        // deferred. Once it stops, the schools page is expected to be current.
        window = std::make_unique<TMainConfigForm>();
        window->show();
        window->activateWindow();
        QTimer* start = Child<QTimer>("TimerStart");
        ASSERT_TRUE(start->isActive());
        ASSERT_TRUE(WaitFor([&] { return !start->isActive(); })) << "the deferred start did not run";
        EXPECT_EQ(Current(), Child<QWidget>("tabSchulen"));
    }

    // Ample for a loaded sanitizer run.
    static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // Handles events for a fixed time with no condition. It is used where a test has nothing
    // specific to wait for.
    static void Pump(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Uses EXPECT because gtest's ASSERT cannot appear in a function that returns a value. A
    // missing widget is reported by its name and the result of findChild is returned.
    template <typename T>
    T* Child(const char* name) const {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Takes the first QStackedWidget in the window, which is the page control.
    QWidget* Current() const { return window->findChild<QStackedWidget*>()->currentWidget(); }
    QListWidget* Schools() const { return Child<QListWidget>("SchulenListBox"); }

    // Keys as the user types them, one event each.
    static void TypeInto(QWidget* widget, const QString& text) {
        // Sends only key presses, each with key code 0 and a single character as its text, so the
        // widget inserts exactly that text. sendEvent delivers each one before it returns.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
        }
    }
    // Sends a press and then a release, for keys such as Return that act on the press.
    static void Key(QWidget* widget, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }
    // Asserts that the button is enabled first, because QAbstractButton::click does nothing on a
    // disabled button and the test would otherwise go on silently.
    void Click(const char* button) {
        QPushButton* widget = Child<QPushButton>(button);
        ASSERT_TRUE(widget->isEnabled()) << button;
        widget->click();
    }
    // Exactly one exact match is required, so a duplicate or missing entry fails here rather than
    // later.
    void Choose(QListWidget* list, const QString& text) {
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.front());
    }
    QWidget* Focused() const { return QApplication::focusWidget(); }

    void Save(const std::string& name) {
        Pump(50);  // the layout follows a new header text by a posted request
        orvtest::SaveScreenshot(*window, name);
    }

    std::unique_ptr<TMainConfigForm> window;
};

// The caption combines the version text with the schools folder. The window has a minimum size of
// 440 x 400, a yellowish background, and three pages. The loaded school's name is already in the
// name field.
TEST_F(MainConfigFormTest, WindowHasItsSizeCaptionMenuAndThreeHiddenTabPages) {
    AddSchool("a", "Gymnasium", {});
    Show();
    EXPECT_EQ(window->windowTitle().toStdString(), "JOL Konfiguration " + glbVersionText + " - " + SchulenDir());
    EXPECT_EQ(window->minimumSize(), QSize(440, 400));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(window->findChild<QStackedWidget*>("MainPageControl")->count(), 3);
    EXPECT_EQ(Child<QAction>("Beenden1")->text(), QStringLiteral("Beenden"));
    EXPECT_EQ(Child<QAction>("miInhalt")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(Child<QLineEdit>("edSchulName")->toolTip().toStdString(), kHintSchulName);
    EXPECT_EQ(Child<QPushButton>("btnSchuleDelete")->toolTip().toStdString(), kHintSchuleLoeschen);
    EXPECT_EQ(Child<QLineEdit>("edSchulName")->text(), QStringLiteral("Gymnasium"));
}

// A desktop's title bar shows each caption as the editor gives it, with
// nothing of the program's title appended; a box without a caption shows
// the program's title.
TEST_F(MainConfigFormTest, CaptionsReadOnTheDesktopAsTheEditorGivesThem) {
    // Each caption is read from a built box as the desktop shows it. A box given an empty caption
    // must show the program's title instead.
    ConfigureEditorApplication();
    Show();
    EXPECT_EQ(orvtest::ShownTitle(*window).toStdString(),
              "JOL Konfiguration " + glbVersionText + " - " + SchulenDir());
    struct Case {
        const char* caption;
        const char* shown;
    };
    const Case cases[] = {{kConfirmCaption, kConfirmCaption}, {"", kApplicationTitle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        std::unique_ptr<QMessageBox> box = QtMessageBoxPresenter::BuildBox({c.caption, "x", kQuestionBoxFlags});
        box->show();
        EXPECT_EQ(orvtest::ShownTitle(*box).toStdString(), c.shown);
        box->hide();
    }
}

// If the start ran again after the restore, the window would go back to the schools page. Staying
// on the classes page after the 800 ms pump shows it ran only once.
TEST_F(MainConfigFormTest, DeferredStartRunsOnceAlsoAfterMinimiseAndRestore) {
    AddSchool("a", "Gymnasium", {{"5a", {}, ""}});
    Show();
    Click("btnSchuleBearbeiten");
    ASSERT_EQ(Current(), Child<QWidget>("tabKlassen"));
    window->showMinimized();
    Pump(50);
    window->showNormal();
    Pump(800);  // longer than the start's delay
    EXPECT_EQ(Current(), Child<QWidget>("tabKlassen"));
}

// The first "Beenden" has no answer queued, so the question is not answered yes and the window
// stays visible. After a queued yes it hides. The boxes are cleared so the close-button check sees
// only what close() itself asks, which is nothing.
TEST_F(MainConfigFormTest, BeendenAsksWhileTheCloseButtonDoesNot) {
    Show();
    Child<QAction>("Beenden1")->trigger();
    ASSERT_EQ(boxes().Shown().size(), 1u);
    EXPECT_EQ(boxes().Shown()[0].text, kQuitQuestion);
    EXPECT_EQ(boxes().Shown()[0].caption, kConfirmCaption);
    EXPECT_TRUE(window->isVisible());
    boxes().Answer(kIdYes);
    Child<QAction>("Beenden1")->trigger();
    EXPECT_FALSE(window->isVisible());

    boxes().Clear();
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes().Shown().empty());
}

// Loading a school fills its fields without counting as an edit, so "Neu" stays disabled and
// "Bearbeiten" enabled. One typed key flips both. Cancel restores the stored name and disables
// "Neu" again. Typing in the memo alone is enough to enable "Speichern".
TEST_F(MainConfigFormTest, TypingEditsThePageAndShowingAnEntryDoesNot) {
    AddSchool("a", "Gymnasium", {}, "        <Info>Notiz</Info>\r\n");
    Show();
    EXPECT_EQ(Child<QPlainTextEdit>("MemoSchule")->toPlainText(), QStringLiteral("Notiz"));
    EXPECT_FALSE(Child<QPushButton>("btnSchuleNew")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("btnSchuleBearbeiten")->isEnabled());
    TypeInto(Child<QLineEdit>("edSchulName"), QStringLiteral("X"));
    EXPECT_TRUE(Child<QPushButton>("btnSchuleNew")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("btnSchuleSave")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("btnSchuleCancel")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("btnSchuleBearbeiten")->isEnabled());
    Click("btnSchuleCancel");
    EXPECT_EQ(Child<QLineEdit>("edSchulName")->text(), QStringLiteral("Gymnasium"));
    EXPECT_FALSE(Child<QPushButton>("btnSchuleNew")->isEnabled());
    TypeInto(Child<QPlainTextEdit>("MemoSchule"), QStringLiteral("!"));
    EXPECT_TRUE(Child<QPushButton>("btnSchuleSave")->isEnabled());
}

// Return in a name field adds the entry without any box. The text is selected again and focus
// stays in the field, ready for the next entry. On the students page, Return in the last-name
// field only moves focus to the first name; Return there adds the student and returns focus to the
// last name. The class "7/8" gets the folder "7_8", while the header shows "7/8" as given.
TEST_F(MainConfigFormTest, EnterKeysAddSchoolsClassesAndStudentsAndMoveTheFocus) {
    AddSchool("a", "Gymnasium", {});
    Show();
    QLineEdit* schoolName = Child<QLineEdit>("edSchulName");
    schoolName->setFocus();
    // Selecting all first makes the typed name replace "Gymnasium" instead of being added to it.
    schoolName->selectAll();
    TypeInto(schoolName, QStringLiteral("Realschule Süd"));
    Key(schoolName, Qt::Key_Return);
    EXPECT_EQ(Schools()->currentItem()->text(), QStringLiteral("Realschule Süd"));
    EXPECT_TRUE(boxes().Shown().empty());
    EXPECT_EQ(Focused(), schoolName);
    EXPECT_EQ(schoolName->selectedText(), QStringLiteral("Realschule Süd"));

    Click("btnSchuleBearbeiten");
    QLineEdit* className = Child<QLineEdit>("edKlassenName");
    className->setFocus();
    TypeInto(className, QStringLiteral("7/8"));
    Key(className, Qt::Key_Return);
    EXPECT_EQ(Child<QListWidget>("KlassenListBox")->count(), 1);
    EXPECT_EQ(Focused(), className);
    EXPECT_TRUE(std::filesystem::is_directory(SchulenDir() + "/Realschule Süd/7_8/Einsammeln"));

    Click("btnKlasseBearbeiten");
    ASSERT_EQ(Current(), Child<QWidget>("tabSchueler"));
    QLineEdit* name = Child<QLineEdit>("edSchuelerName");
    QLineEdit* vorname = Child<QLineEdit>("edSchuelerVorname");
    name->setFocus();
    TypeInto(name, QStringLiteral("Meier"));
    Key(name, Qt::Key_Return);
    EXPECT_EQ(Focused(), vorname);
    EXPECT_EQ(Child<QListWidget>("lbSchueler")->count(), 0);
    TypeInto(vorname, QStringLiteral("Jörg"));
    Key(vorname, Qt::Key_Return);
    ASSERT_EQ(Child<QListWidget>("lbSchueler")->count(), 1);
    EXPECT_EQ(Child<QListWidget>("lbSchueler")->item(0)->text(), QStringLiteral("Meier, Jörg"));
    EXPECT_EQ(Focused(), name);
    EXPECT_EQ(Child<QLabel>("tabSchuelerHeader")->text().toStdString(),
              "<FONT SIZE=\"+2\"><B>Schüler verwalten</B> <FONT COLOR=\"BLUE\"><B>Realschule Süd - 7/8</B></FONT></FONT>");
}

// A single click only shows the entry. The double click is made by emitting the list's signal, and
// it opens the classes page with its first class "5a" shown, including its memo. "Zurück" returns
// with the same school still selected.
TEST_F(MainConfigFormTest, ListClicksShowTheEntryAndDoubleClicksOpenThePageBelow) {
    AddSchool("a", "Gymnasium", {{"5a", {}, "            <Info>Raum 12</Info>\r\n"}, {"6b", {}, ""}});
    AddSchool("b", "Realschule", {});
    Show();
    Choose(Schools(), QStringLiteral("Realschule"));
    EXPECT_EQ(Child<QLineEdit>("edSchulName")->text(), QStringLiteral("Realschule"));
    Choose(Schools(), QStringLiteral("Gymnasium"));
    emit Schools()->itemDoubleClicked(Schools()->currentItem());
    ASSERT_EQ(Current(), Child<QWidget>("tabKlassen"));
    EXPECT_EQ(Child<QPlainTextEdit>("MemoKlasse")->toPlainText(), QStringLiteral("Raum 12"));
    Choose(Child<QListWidget>("KlassenListBox"), QStringLiteral("6b"));
    EXPECT_EQ(Child<QLineEdit>("edKlassenName")->text(), QStringLiteral("6b"));
    Click("btnKlasseBack");
    EXPECT_EQ(Current(), Child<QWidget>("tabSchulen"));
    EXPECT_EQ(Schools()->currentItem()->text(), QStringLiteral("Gymnasium"));
}

// FakeOpener records each open request. The help file is looked for next to the executable, with
// ".pdf" appended to its path. Once the file is removed, F1 opens nothing more, and the box names
// the full path that was tried.
TEST_F(MainConfigFormTest, F1OpensTheProgramsPdfOrNamesWhereItWasLookedFor) {
    orvtest::FakeOpener opener;
    root().WriteFile("prog/OrvVandelK.pdf", "%PDF");
    plat::SetExecutablePathForTesting(root().Path("prog/OrvVandelK"));
    Show();
    Child<QAction>("miInhalt")->trigger();
    EXPECT_EQ(opener.WaitForCalls(1), std::vector<std::vector<std::string>>{{root().Path("prog/OrvVandelK.pdf")}});
    EXPECT_TRUE(boxes().Shown().empty());
    std::filesystem::remove(root().Path("prog/OrvVandelK.pdf"));
    Child<QAction>("miInhalt")->trigger();
    EXPECT_EQ(opener.Calls().size(), 1u);
    ASSERT_EQ(boxes().Shown().size(), 1u);
    EXPECT_EQ(boxes().Shown()[0].text, "Die Hilfedatei wurde nicht gefunden:\r\n" + root().Path("prog/OrvVandelK.pdf"));
}

// At the window's smallest size every button shows its whole caption and
// lies inside the window, the buttons going on in a second row where one is
// too narrow; at the first size they stand in one row.
TEST_F(MainConfigFormTest, EveryButtonShowsItsWholeCaptionAtTheSmallestSize) {
    // Each page is checked at the minimum size and at 579 x 463. Every button must be at least as
    // large as its size hint and lie wholly inside the window.
    AddSchool("a", "Gymnasium am Rhein", {{"5a", {{"Anna", "Meier"}}, ""}});
    Show();
    struct Case {
        const char* page;
        const char* next;  // the button that opens the page below; nullptr: none
    };
    const Case cases[] = {{"tabSchulen", "btnSchuleBearbeiten"},
                          {"tabKlassen", "btnKlasseBearbeiten"},
                          {"tabSchueler", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_EQ(Current(), Child<QWidget>(c.page));
        // The set of distinct button tops counts the rows. At 579 x 463 there must be exactly one
        // row.
        for (const QSize size : {window->minimumSize(), QSize(579, 463)}) {
            window->resize(size);
            Pump(50);
            ASSERT_EQ(window->size(), size);
            const QList<QPushButton*> buttons = Current()->findChildren<QPushButton*>();
            ASSERT_FALSE(buttons.isEmpty());
            std::set<int> rows;
            for (QPushButton* button : buttons) {
                SCOPED_TRACE(button->text().toStdString());
                EXPECT_GE(button->width(), button->sizeHint().width());
                EXPECT_GE(button->height(), button->sizeHint().height());
                const QRect inWindow(button->mapTo(window.get(), QPoint(0, 0)), button->size());
                EXPECT_TRUE(window->rect().contains(inWindow));
                rows.insert(button->y());
            }
            if (size == QSize(579, 463)) {
                EXPECT_EQ(rows.size(), 1u);
            }
        }
        // The screenshot is taken at the minimum size. The wider size is set again before the
        // button that opens the next page is clicked.
        window->resize(window->minimumSize());
        Save(std::string("editor_smallest_") + c.page);
        window->resize(579, 463);
        Pump(50);
        if (c.next)
            Click(c.next);
    }
}

// Each screenshot must exist as a file once the three pages have been shown.
TEST_F(MainConfigFormTest, ScreenshotsOfTheThreePages) {
    AddSchool("a", "Gymnasium am Rhein",
              {{"5a", {{"Anna", "Meier"}, {"Jörg", "Özdemir"}, {"Lena", "Schmidt"}}, "            <Info>Klassenlehrerin: Frau Weber</Info>\r\n"},
               {"Kurs Latein", {}, ""}, {"7/8", {}, ""}});
    AddSchool("b", "Grundschule Süd", {});
    AddSchool("c", "Realschule Nord", {});
    Show();
    Choose(Schools(), QStringLiteral("Gymnasium am Rhein"));
    Save("editor_schools");
    Click("btnSchuleBearbeiten");
    Save("editor_classes");
    Click("btnKlasseBearbeiten");
    Choose(Child<QListWidget>("lbSchueler"), QStringLiteral("Özdemir, Jörg"));
    Save("editor_students");
    for (const char* name : {"editor_schools", "editor_classes", "editor_students"})
        EXPECT_TRUE(QFile::exists(orvtest::ScreenshotPath(name))) << name;
}

// Deleting a school says how many files go with its folder, every class's
// collected and returned work among them, and a hasty Enter keeps them: the
// box's default button is "Nein".
TEST_F(MainConfigFormTest, DeletingASchoolSaysHowManyFilesGoAndEnterKeepsThem) {
    // The first delete has no answer queued, so it is not answered yes, and the work files stay.
    AddSchool("a", "Gymnasium", {{"5a", {}, ""}, {"6b", {}, ""}});
    AddSchool("b", "Realschule", {});
    root().WriteFile("data/Schulen/a/5a/Einsammeln/Aufsatz_(Meier,Anna).txt", "Abgabe");
    root().WriteFile("data/Schulen/a/5a/Zurueckgeben/Aufsatz_(Meier,Anna).txt", "korrigiert");
    root().WriteFile("data/Schulen/a/6b/Einsammeln/Bild_(Roth,Tim).png", "Abgabe");
    Show();
    Choose(Schools(), QStringLiteral("Gymnasium"));
    Click("btnSchuleDelete");
    ASSERT_EQ(boxes().Shown().size(), 1u);
    // The three pieces of work and the school's own file.
    EXPECT_EQ(boxes().Shown()[0].text, "Die Schule <Gymnasium> löschen?\r\nDabei werden 4 Dateien aus dem Verzeichnis <" +
                                           SchulenDir() + "/a> gelöscht.");
    EXPECT_EQ(boxes().Shown()[0].caption, kConfirmCaption);
    EXPECT_TRUE(std::filesystem::exists(SchulenDir() + "/a/5a/Einsammeln/Aufsatz_(Meier,Anna).txt"));

    // The box the teacher sees, answered with Enter.
    QtMessageBoxPresenter presenter;
    QString defaultButton;
    bool enterChoseNo = false;
    presenter.SetExecFunction([&](QMessageBox& box) {
        box.show();
        orvtest::SaveScreenshot(box, "editor_delete_school_question");
        // The default button's text is compared with its "&" mnemonic marker removed.
        defaultButton = box.defaultButton() ? box.defaultButton()->text().remove(QLatin1Char('&')) : QString();
        Key(&box, Qt::Key_Return);
        // A Return that pressed no button leaves clickedButton null, and that counts as not
        // choosing "Nein".
        enterChoseNo = box.clickedButton() != nullptr && box.clickedButton() == box.button(QMessageBox::No);
        box.hide();
    });
    // SetMessageBoxPresenter returns the presenter it replaces, so the recorder can be put back
    // before yes is queued for the real deletion.
    MessageBoxPresenter* recording = SetMessageBoxPresenter(&presenter);
    Click("btnSchuleDelete");
    SetMessageBoxPresenter(recording);
    EXPECT_EQ(defaultButton, QStringLiteral("Nein"));
    EXPECT_TRUE(enterChoseNo);
    EXPECT_EQ(root().ReadFile("data/Schulen/a/5a/Zurueckgeben/Aufsatz_(Meier,Anna).txt"), "korrigiert");
    EXPECT_EQ(Schools()->count(), 2);

    boxes().Answer(kIdYes);
    Click("btnSchuleDelete");
    EXPECT_FALSE(std::filesystem::exists(SchulenDir() + "/a"));
    EXPECT_EQ(Schools()->count(), 1);
}

// A school whose folder is a link is not deleted through it, and the box
// says why, as the class page does for a class folder.
TEST_F(MainConfigFormTest, ASchoolWhoseFolderIsALinkIsRefusedWithTheReason) {
    // The school folder is a directory link to "draussen", outside the schools folder. A yes is
    // queued so the question is passed and the refusal is reached. Afterwards the work behind the
    // link, the link itself, and the list must all be unchanged.
    root().WriteFile("draussen/Schule.xml", orvtest::MakeSchoolFileBytes("Verlinkt", {{"5a", {}, ""}}));
    root().WriteFile("draussen/5a/Einsammeln/arbeit.txt", "Abgabe");
    std::filesystem::create_directory_symlink(root().Path("draussen"), SchulenDir() + "/link");
    Show();
    Choose(Schools(), QStringLiteral("Verlinkt"));
    boxes().Answer(kIdYes);
    Click("btnSchuleDelete");
    ASSERT_EQ(boxes().Shown().size(), 2u);
    EXPECT_EQ(boxes().Shown()[0].text, "Die Schule <Verlinkt> löschen?");
    EXPECT_EQ(boxes().Shown()[1].caption, kErrorCaption);
    EXPECT_EQ(boxes().Shown()[1].text, "Die Schule <Verlinkt> konnte nicht gelöscht werden.\r\n"
                                       "Der Weg zum Verzeichnis führt über eine symbolische Verknüpfung.");
    EXPECT_EQ(root().ReadFile("draussen/5a/Einsammeln/arbeit.txt"), "Abgabe");
    EXPECT_TRUE(std::filesystem::is_symlink(SchulenDir() + "/link"));
    EXPECT_EQ(Schools()->count(), 1);
}

// Each school, its one class and its one student carry a name that looks
// like markup: the lists, the edits and memos and the headers of the class
// and student pages show it as given and load nothing, with the first wall
// alone and then with the guard the editor runs with.
TEST_F(MainConfigFormTest, ListsEditsAndHeadersShowNamesThatLookLikeMarkupAsGiven) {
    // ForBothWalls runs the body once for each wall, with its list of names. The window is dropped
    // at the end of each run so the next run shows a fresh one. The info is written through
    // EscapeHtml, but the memo must show the plain name.
    orvtest::ForBothWalls([this](const std::vector<QString>& names) {
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string name = names[i].toStdString();
            const std::string info = "<Info>" + EscapeHtml(name) + "</Info>";
            // The char 's' added to a std::string gives folder names "s0", "s1", and so on.
            AddSchool('s' + std::to_string(i), name, {{name, {{name, name}}, info}}, "        " + info + "\r\n");
        }
        Show();
        auto shown = [this](const char* label) { return orvtest::ShownLabelText(*Child<QLabel>(label)); };
        auto edit = [this](const char* name) { return Child<QLineEdit>(name)->text(); };
        auto memo = [this](const char* name) { return Child<QPlainTextEdit>(name)->toPlainText(); };
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            Choose(Schools(), name);
            EXPECT_EQ(edit("edSchulName"), name);
            EXPECT_EQ(memo("MemoSchule"), name);
            Click("btnSchuleBearbeiten");
            EXPECT_EQ(shown("tabKlassenHeader"), QStringLiteral("Klassen/Kurse verwalten ") + name);
            Choose(Child<QListWidget>("KlassenListBox"), name);
            EXPECT_EQ(edit("edKlassenName"), name);
            EXPECT_EQ(memo("MemoKlasse"), name);
            Click("btnKlasseBearbeiten");
            EXPECT_EQ(shown("tabSchuelerHeader"), QString::fromUtf8("Schüler verwalten ") + name + " - " + name);
            Choose(Child<QListWidget>("lbSchueler"), name + QStringLiteral(", ") + name);
            EXPECT_EQ(edit("edSchuelerName"), name);
            EXPECT_EQ(edit("edSchuelerVorname"), name);
            window->grab();  // paints the page as the teacher sees it
            Click("btnSchuelerBack");
            Click("btnKlasseBack");
        }
        window.reset();
    });
}

}  // namespace
