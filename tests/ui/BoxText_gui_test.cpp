#include "ui/BoxText.h"

#include "tests/support/GuiApplication.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QStringList>

#include <string>

namespace {

const QChar kEllipsis(0x2026);

class BoxTextTest : public ::testing::Test {
protected:
    void SetUp() override { orvtest::GuiApplication(); }

    QFontMetrics Metrics() const { return QFontMetrics(QApplication::font()); }
    // A row of about so many average characters.
    int Width(int characters) const { return Metrics().averageCharWidth() * characters; }

    static QStringList Rows(const BoxText& text) { return text.shown.split(QLatin1Char('\n')); }
};

TEST_F(BoxTextTest, AShortTextStaysAsItIsWithEveryBreakAsARow) {
    const BoxText text = BoundBoxText("Anna\r\n\r\nAufnehmen?\xE2\x80\xA8gut", Metrics(), {Width(60), 10, 3});
    EXPECT_EQ(text.shown, QStringLiteral("Anna\n\nAufnehmen?\ngut"));
    EXPECT_EQ(text.rows, 4);
    EXPECT_FALSE(text.shortened);
    EXPECT_LE(text.widestRow, Width(60));
}

// Words stay whole where a blank lies in the row's second half; a word
// longer than a row is broken at any character; a line longer than its
// rows ends in "…". No row is wider than the width.
TEST_F(BoxTextTest, ALongLineWrapsAtABlankOrAnywhereAndIsCutWhereItsRowsEnd) {
    const std::string words = "Die Datei konnte nicht gelesen werden, weil sie gerade bearbeitet wird.";
    const BoxText wrapped = BoundBoxText(words, Metrics(), {Width(40), 10, 3});
    EXPECT_FALSE(wrapped.shortened);
    EXPECT_GE(wrapped.rows, 2);
    for (const QString& row : Rows(wrapped)) {
        EXPECT_FALSE(row.startsWith(QLatin1Char(' '))) << row.toStdString();
        EXPECT_LE(Metrics().horizontalAdvance(row), Width(40)) << row.toStdString();
    }
    EXPECT_EQ(Rows(wrapped).join(QLatin1Char(' ')), QString::fromStdString(words));

    const BoxText cut = BoundBoxText(std::string(2000, 'n'), Metrics(), {Width(40), 10, 3});
    EXPECT_TRUE(cut.shortened);
    ASSERT_EQ(cut.rows, 3);
    EXPECT_TRUE(Rows(cut)[2].endsWith(kEllipsis));
    EXPECT_EQ(Rows(cut)[0], Rows(cut)[1]);
    EXPECT_LE(cut.widestRow, Width(40));
}

// A row breaks after a blank, else after a path separator or punctuation,
// and only then inside a word: a row of a path ends with its "/", one of a
// list of words with its comma, and a blank before a word too long for the
// row ends the row rather than the word. Every row fits the width, and the
// rows put together give the line again.
TEST_F(BoxTextTest, ARowBreaksAfterABlankThenAfterAPathSeparatorOrPunctuationThenInAWord) {
    std::string path;
    for (int i = 0; i < 12; ++i) path += "/Verzeichnis" + std::to_string(i);
    std::string commas;
    for (int i = 0; i < 30; ++i) commas += "eins,";
    struct Case {
        const char* name;
        std::string line;
        // What every row but the last ends with.
        QString rowEnd;
        // The first row, when the case fixes it.
        QString first;
    };
    const Case cases[] = {
        {"path", path, QStringLiteral("/"), {}},
        {"blank only at the start, then a path", "Ordner " + path, QStringLiteral("/"), {}},
        {"punctuation", commas, QStringLiteral(","), {}},
        {"backslashes", "C:\\Schulen\\" + std::string(20, 'n') + "\\" + std::string(20, 'k'), QStringLiteral("\\"), {}},
        {"a blank before a long word", "Datei " + std::string(150, 'n'), {}, QStringLiteral("Datei")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoxText bounded = BoundBoxText(c.line, Metrics(), {Width(30), 10, 10});
        const QStringList rows = Rows(bounded);
        ASSERT_GE(rows.size(), 2) << bounded.shown.toStdString();
        EXPECT_FALSE(bounded.shortened);
        for (const QString& row : rows) EXPECT_LE(Metrics().horizontalAdvance(row), Width(30)) << row.toStdString();
        if (!c.first.isEmpty()) {
            EXPECT_EQ(rows.front(), c.first);
        }
        if (c.rowEnd.isEmpty()) continue;
        for (int i = 0; i + 1 < rows.size(); ++i) EXPECT_TRUE(rows[i].endsWith(c.rowEnd)) << rows[i].toStdString();
        EXPECT_EQ(rows.join(QString()), QString::fromStdString(c.line));
    }
}

// The rows of an indented entry of a list keep its indent.
TEST_F(BoxTextTest, ARowAfterTheFirstIsIndentedAsItsLine) {
    const BoxText bounded = BoundBoxText("    " + std::string(100, 'n') + "\r\nAnna", Metrics(), {Width(40), 10, 3});
    const QStringList rows = Rows(bounded);
    ASSERT_GE(rows.size(), 3);
    for (int i = 0; i + 1 < rows.size(); ++i) EXPECT_TRUE(rows[i].startsWith(QStringLiteral("    n"))) << i;
    EXPECT_EQ(rows.back(), QStringLiteral("Anna"));
}

// When the rows run out the start is shown, a row "…", and the last line
// that says something: the question stays visible.
TEST_F(BoxTextTest, TooManyLinesShowTheStartAnEllipsisAndTheLastLine) {
    std::string text;
    for (int i = 1; i <= 300; ++i) text += "Zeile " + std::to_string(i) + "\xE2\x80\xA9";
    text += "Aufnehmen?\r\n\r\n";
    const BoxText bounded = BoundBoxText(text, Metrics(), {Width(60), 12, 3});
    EXPECT_TRUE(bounded.shortened);
    const QStringList rows = Rows(bounded);
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[0], QStringLiteral("Zeile 1"));
    EXPECT_EQ(rows[9], QStringLiteral("Zeile 10"));
    EXPECT_EQ(rows[10], QString(kEllipsis));
    EXPECT_EQ(rows[11], QStringLiteral("Aufnehmen?"));
}

// A character and its accent stay together in a broken row.
TEST_F(BoxTextTest, ABreakNeverPartsACharacterFromItsMarks) {
    std::string word;
    for (int i = 0; i < 200; ++i) word += "e\xCC\x81";  // e and a combining acute accent
    const BoxText bounded = BoundBoxText(word, Metrics(), {Width(20), 10, 3});
    for (const QString& row : Rows(bounded)) EXPECT_NE(row.front().category(), QChar::Mark_NonSpacing);
}

TEST_F(BoxTextTest, LineBreaksForTheDetailsAndForACaption) {
    EXPECT_EQ(WithPlainLineBreaks("a\r\nb\vc\xC2\x85" "d"), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(OnOneLine("Fehler\r\nvon Anna"), QStringLiteral("Fehler von Anna"));
}

}  // namespace
