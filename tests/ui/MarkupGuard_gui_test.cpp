// No text's markup makes a widget load anything, also where a place that
// shows outside text was missed.
#include "ui/MarkupGuard.h"

#include "tests/support/GuiApplication.h"
#include "tests/support/HostileText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <string>

namespace {

// Each test that installs the guard relies on TearDown to remove it, so the unguarded label test
// sees Qt's own behaviour in any test order.
class MarkupGuardTest : public ::testing::Test {
protected:
    void SetUp() override { orvtest::GuiApplication(); }
    void TearDown() override { RemoveMarkupGuard(); }

    // Processes the pending events once, after which the checks read what was shown and what was
    // loaded.
    static void Settle() { QCoreApplication::processEvents(); }
};

TEST_F(MarkupGuardTest, FindsMarkupThatWouldLoadSomething) {
    struct Case {
        const char* markup;
        bool names;
    };
    // Images, background attributes, background-image styles, linked stylesheets and @import
    // count, also with the path written as character references. Links, fonts, escaped markup, a
    // bare "&" and empty text do not.
    const Case cases[] = {
        {"<img src=\"&#47;dev&#47;zero\">", true},
        {"Max <img width=\"9\" height=\"9\" src=\"/dev/zero\">", true},
        {"<img src=\"qrc:/x.png\">", true},
        {"<table background=\"/dev/zero\"><tr><td>x</td></tr></table>", true},
        {"<p style=\"background-image: url(/dev/zero)\">x</p>", true},
        {"<link rel=\"stylesheet\" type=\"text/css\" href=\"/dev/zero\"><p>x</p>", true},
        {"<style>@import url(/dev/zero);</style><p>x</p>", true},
        {"<b>x</b>", false},
        {"<a href=\"file:///dev/zero\">x</a>", false},
        {"<font size=\"+2\"><b>Schule &amp; Klasse</b></font>", false},
        {"&lt;img src=&quot;/dev/zero&quot;&gt;", false},
        {"Tom & Jerry", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const uint64_t refused = RefusedMarkupCount();
        EXPECT_EQ(MarkupNamesResources(QString::fromUtf8(c.markup)), c.names) << c.markup;
        // Each call that finds a resource adds exactly one to the refused count, and the others
        // add none.
        EXPECT_EQ(RefusedMarkupCount() - refused, c.names ? 1u : 0u) << c.markup;
    }
}

// The danger and the watch are real: a label left to guess reads the FIFO
// that its text names.
TEST_F(MarkupGuardTest, WithoutTheGuardALabelThatGuessesLoadsWhatItsImageNames) {
    orvtest::ResourceWatch watch;
    QLabel label;
    label.setText(QString::fromStdString("<img src=\"" + orvtest::EntityPath(watch.FifoPath()) + "\">"));
    label.show();
    Settle();
    // A positive count proves the watch sees reads, which gives the zero counts of the guarded
    // tests their meaning.
    EXPECT_GT(watch.Loads(), 0);
}

TEST_F(MarkupGuardTest, LabelsAndBoxesThatGuessShowTheirTextAsGivenAndLoadNothing) {
    InstallMarkupGuard(*QCoreApplication::instance());
    orvtest::ResourceWatch watch;
    // Every name the watch offers, plus DevZeroName(), is tried on a fresh label and a fresh
    // message box.
    std::vector<QString> names = watch.Names();
    names.push_back(orvtest::DevZeroName());
    for (const QString& name : names) {
        QLabel label;
        label.setText(name);
        label.adjustSize();
        label.show();
        Settle();
        // The guard switches a label left to guess to plain text, so its markup shows character
        // for character.
        EXPECT_EQ(label.textFormat(), Qt::PlainText) << name.toStdString();
        EXPECT_EQ(orvtest::ShownLabelText(label), name);

        QMessageBox box;
        box.setText(name);
        box.show();
        Settle();
        // A QMessageBox shows its text in a child label with this object name.
        auto* boxLabel = box.findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(boxLabel, nullptr);
        EXPECT_EQ(orvtest::ShownLabelText(*boxLabel), name);
    }
    EXPECT_EQ(watch.Loads(), 0);
}

TEST_F(MarkupGuardTest, ToolTipsThatNameResourcesShowTheirCharacters) {
    InstallMarkupGuard(*QCoreApplication::instance());
    orvtest::ResourceWatch watch;
    QWidget window;
    window.resize(300, 200);
    QListWidget list(&window);
    // The list fills the top 100 pixels of the 300x200 window, so (150, 150) lies on the window
    // itself, below the list.
    list.setGeometry(0, 0, 300, 100);
    auto* item = new QListWidgetItem(QStringLiteral("PC1"), &list);
    QMenu menu;
    // Without this the menu shows no tooltips for its actions.
    menu.setToolTipsVisible(true);
    QAction* action = menu.addAction(QStringLiteral("Datei"));
    window.show();
    menu.popup(QPoint(0, 0));
    Settle();
    std::vector<QString> names = watch.Names();
    names.push_back(orvtest::DevZeroName());
    for (const QString& name : names) {
        // Whether the guard counts this name as naming a resource decides whether the three
        // tooltips are compared.
        const bool loads = MarkupNamesResources(name);
        window.setToolTip(name);
        item->setToolTip(name);
        action->setToolTip(name);
        const QString fromWidget = orvtest::ShownToolTip(window, QPoint(150, 150));
        const QString fromItem = orvtest::ShownToolTip(*list.viewport(), list.visualItemRect(item).center());
        const QString fromMenu = orvtest::ShownToolTip(menu, menu.actionGeometry(action).center());
        // What names nothing is Qt's to show; what names something shows as it is.
        if (loads) {
            EXPECT_EQ(fromWidget, name);
            EXPECT_EQ(fromItem, name);
            EXPECT_EQ(fromMenu, name);
        }
    }
    menu.hide();
    // Zero after every tooltip was shown means none of the three places loaded any name.
    EXPECT_EQ(watch.Loads(), 0);
}

// The program's own markup keeps its format.
TEST_F(MarkupGuardTest, LabelsThatChoseTheirFormatKeepIt) {
    InstallMarkupGuard(*QCoreApplication::instance());
    QLabel rich;
    // The format is set before the text, so this label never guesses.
    rich.setTextFormat(Qt::RichText);
    rich.setText(QStringLiteral("<b>Klausurmodus</b>"));
    rich.show();
    Settle();
    EXPECT_EQ(rich.textFormat(), Qt::RichText);
    // Rich text still renders here: the tags are gone from what is shown.
    EXPECT_EQ(orvtest::ShownLabelText(rich), QStringLiteral("Klausurmodus"));
}

}  // namespace
