// Outside text reaches the screen as the characters it holds, through each
// of the ways a widget can show it.
#include "ui/PlainText.h"

#include "ui/MarkupGuard.h"

#include "tests/support/GuiApplication.h"
#include "tests/support/HostileText.h"
#include "tests/support/ShownTitle.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <functional>
#include <string>

namespace {

// Every test starts with the application set up and the markup guard removed, so what is checked
// is what the PlainText functions do on their own.
class PlainTextTest : public ::testing::Test {
protected:
    // The first wall alone: no guard behind it.
    void SetUp() override {
        orvtest::GuiApplication();
        RemoveMarkupGuard();
    }

    // One pass over pending events, so the size change from adjustSize and a new title are handled
    // before the shown text is read.
    static void Settle() { QCoreApplication::processEvents(); }

    // The watch's names and a few that only the plain text keeps intact.
    static std::vector<QString> Names(const orvtest::ResourceWatch& watch) {
        std::vector<QString> names = watch.Names();
        // A double blank, a line break, Qt's "[*]" title placeholder, a percent sign and "&&", the
        // escape for "&" in action texts: the title and caption ways must keep them as written.
        names.push_back(QStringLiteral("Anna  Maria"));
        names.push_back(QStringLiteral("Zeile 1\nZeile 2"));
        names.push_back(QStringLiteral("[*][*] 50 % &&"));
        return names;
    }
};

// Each name goes through each of the five ways and must come back unchanged from what the widget
// shows, and afterwards the watch must count no loads.
TEST_F(PlainTextTest, EveryWayShowsTheCharactersAsGivenAndLoadsNothing) {
    orvtest::ResourceWatch watch;
    struct Case {
        const char* way;
        std::function<QString(const QString&)> show;
    };
    QWidget window;
    window.resize(200, 100);
    QLabel label(&window);
    QMenu menu;
    // An action with empty text; the menu caption case sets its text each time.
    QAction* action = menu.addAction(QString());
    window.show();
    const Case cases[] = {
        {"label", [&](const QString& name) {
             SetPlainText(label, name);
             label.adjustSize();
             Settle();
             return orvtest::ShownLabelText(label);
         }},
        {"tool tip", [&](const QString& name) {
             window.setToolTip(PlainToolTip(name));
             return orvtest::ShownToolTip(window, QPoint(10, 10));
         }},
        {"markup", [&](const QString& name) {
             // The escaped name sits between real font and bold tags, and the label must show only
             // the name, so EscapedMarkup must keep the name's characters from being read as
             // markup.
             SetMarkup(label, QStringLiteral("<font size=\"+2\"><b>") + EscapedMarkup(name) +
                                  QStringLiteral("</b></font>"));
             label.adjustSize();
             Settle();
             return orvtest::ShownLabelText(label);
         }},
        {"window title", [&](const QString& name) {
             SetPlainWindowTitle(window, name);
             Settle();
             return orvtest::ShownTitle(window);
         }},
        {"menu caption", [&](const QString& name) {
             action->setText(PlainCaption(name));
             return orvtest::ShownCaption(action->text());
         }},
    };
    for (const QString& name : Names(watch)) {
        for (const Case& c : cases) {
            // Markup lays blanks and line breaks out as markup does: only
            // the characters of one line count there.
            if (std::string(c.way) == "markup" && (name.contains(QStringLiteral("  ")) || name.contains('\n')))
                continue;
            // A caption is one line.
            if ((std::string(c.way) == "menu caption" || std::string(c.way) == "window title") && name.contains('\n'))
                continue;
            EXPECT_EQ(c.show(name), name) << c.way << ": " << name.toStdString();
        }
    }
    EXPECT_EQ(watch.Loads(), 0);
}

TEST_F(PlainTextTest, AnEmptyToolTipShowsNoTip) {
    // An empty text must stay empty after PlainToolTip, since Qt shows no tip for an empty tool
    // tip.
    EXPECT_TRUE(PlainToolTip(QString()).isEmpty());
}

// Markup whose image names the watch's path is not rendered: the label falls back to plain text,
// shows the whole markup string and loads nothing.
TEST_F(PlainTextTest, MarkupThatNamesAResourceIsShownAsPlainText) {
    orvtest::ResourceWatch watch;
    QLabel label;
    const QString markup = QString::fromStdString("<b>5a</b><img src=\"" + watch.FifoPath() + "\">");
    SetMarkup(label, markup);
    label.show();
    Settle();
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(orvtest::ShownLabelText(label), markup);
    EXPECT_EQ(watch.Loads(), 0);

    // The same label takes rich text again for markup that names nothing, so the fallback is
    // decided per call and does not stick.
    SetMarkup(label, QStringLiteral("<b>5a</b>"));
    EXPECT_EQ(label.textFormat(), Qt::RichText);
    EXPECT_EQ(orvtest::ShownLabelText(label), QStringLiteral("5a"));
}

}  // namespace
