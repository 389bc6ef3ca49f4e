// Names that look like markup, from the school files, through every place of
// the editor's real window that shows them: the lists, the edits and memos,
// and the headers of the class and student pages. Each shows the characters
// as given and loads nothing, with the first wall alone and then with the
// guard the program runs with.
#include "configeditor/mainwindow/MainConfigForm.h"

#include "base/StringFunctions.h"
#include "tests/configeditor/EditorFixture.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/HostileText.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <functional>
#include <memory>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

class MainConfigFormNamesTest : public orvtest::EditorFixture {
protected:
    void SetUp() override {
        orvtest::GuiApplication();
        EditorFixture::SetUp();
    }
    void TearDown() override {
        window.reset();
        RemoveMarkupGuard();
        EditorFixture::TearDown();
    }

    void Show() {
        window = std::make_unique<TMainConfigForm>();
        window->show();
        QTimer* start = window->findChild<QTimer*>("TimerStart");
        ASSERT_NE(start, nullptr);
        QElapsedTimer clock;
        clock.start();
        while (start->isActive() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(start->isActive()) << "the deferred start did not run";
    }

    template <typename T>
    T* Child(const char* name) const {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    QString Shown(const char* label) const { return orvtest::ShownLabelText(*Child<QLabel>(label)); }
    QString Edit(const char* edit) const { return Child<QLineEdit>(edit)->text(); }
    QString Memo(const char* memo) const { return Child<QPlainTextEdit>(memo)->toPlainText(); }

    void Choose(const char* list, const QString& text) {
        const auto found = Child<QListWidget>(list)->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << list << ": " << text.toStdString();
        Child<QListWidget>(list)->setCurrentItem(found.front());
    }
    void Click(const char* button) { Child<QPushButton>(button)->click(); }

    std::unique_ptr<TMainConfigForm> window;
};

// Each school, its one class and its one student carry the same name.
TEST_F(MainConfigFormNamesTest, ListsEditsAndHeadersShowNamesAsGiven) {
    orvtest::ForBothWalls([this](const std::vector<QString>& names) {
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string name = names[i].toStdString();
            AddSchool("s" + std::to_string(i), name, {{name, {{name, name}}, "<Info>" + EscapeHtml(name) + "</Info>"}},
                      "        <Info>" + EscapeHtml(name) + "</Info>\r\n");
        }
        Show();
        for (const QString& name : names) {
            const std::string trace = name.toStdString();
            Choose("SchulenListBox", name);
            EXPECT_EQ(Edit("edSchulName"), name) << trace;
            EXPECT_EQ(Memo("MemoSchule"), name) << trace;
            Click("btnSchuleBearbeiten");
            EXPECT_EQ(Shown("tabKlassenHeader"), QStringLiteral("Klassen/Kurse verwalten ") + name);
            Choose("KlassenListBox", name);
            EXPECT_EQ(Edit("edKlassenName"), name) << trace;
            EXPECT_EQ(Memo("MemoKlasse"), name) << trace;
            Click("btnKlasseBearbeiten");
            EXPECT_EQ(Shown("tabSchuelerHeader"), QString::fromUtf8("Schüler verwalten ") + name + " - " + name);
            Choose("lbSchueler", name + QStringLiteral(", ") + name);
            EXPECT_EQ(Edit("edSchuelerName"), name) << trace;
            EXPECT_EQ(Edit("edSchuelerVorname"), name) << trace;
            // Paint every page once as the teacher sees it.
            window->grab();
            Click("btnSchuelerBack");
            Click("btnKlasseBack");
        }
        window.reset();
    });
}

}  // namespace
