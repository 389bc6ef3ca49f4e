#include "ui/BoxText.h"

#include "tests/support/GuiApplication.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringList>

#include <string>
#include <vector>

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

// A transfer's end as its box lists it (schooldata/BoxListing.h): a
// heading, then per student his name and his files, each entry beginning
// "    Datei <student>-<file> " and filled up to its length.
BoxListing StudentsListing(int students, int files, size_t entryLength) {
    BoxListing listing;
    listing.AddHeading("Beim Einsammeln umbenannt:");
    for (int student = 1; student <= students; ++student) {
        listing.AddGroup("Schüler " + std::to_string(student));
        for (int file = 1; file <= files; ++file) {
            std::string entry = "    Datei " + std::to_string(student) + "-" + std::to_string(file) + " ";
            entry += std::string(entryLength > entry.size() ? entryLength - entry.size() : 0, 'x');
            listing.AddEntry(entry);
        }
    }
    return listing;
}

// Per student, the numbers of his files that the rows show.
std::vector<std::vector<int>> ShownFiles(const QStringList& rows, int students) {
    std::vector<std::vector<int>> shown(static_cast<size_t>(students));
    static const QRegularExpression start(QStringLiteral("^    Datei (\\d+)-(\\d+)( |$)"));
    for (const QString& row : rows) {
        const QRegularExpressionMatch match = start.match(row);
        if (match.hasMatch()) shown[match.captured(1).toUInt() - 1].push_back(match.captured(2).toInt());
    }
    return shown;
}

std::string MoreLine(size_t count) { return "... und " + std::to_string(count) + " weitere (siehe Details)"; }

// A listing cut for the box's rows names what it leaves out truly: the
// count is the entries not shown; every student is named before any
// entries take the rows, and the rows are shared out among them in whole
// entries, each student's from his first on.
TEST_F(BoxTextTest, ACutListingCountsWhatItLeavesOutAndNamesEveryStudent) {
    struct Case {
        const char* name;
        int rows;
        size_t entryLength;  // characters
        int studentsNamed;
    };
    const Case cases[] = {
        {"short entries", 25, 20, 3},
        {"entries of two rows", 16, 90, 3},
        {"entries cut after three rows", 16, 400, 3},
        {"room for one entry", 7, 20, 3},
        {"room for no entry", 6, 20, 3},
        {"room for two names", 5, 20, 2},
    };
    constexpr int kStudents = 3;
    constexpr int kFiles = 25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoxListing listing = StudentsListing(kStudents, kFiles, c.entryLength);
        const BoxText bounded = BoundBoxText(listing.Text(), Metrics(), {Width(60), c.rows, 3}, listing.Kinds());
        const QStringList rows = Rows(bounded);
        EXPECT_TRUE(bounded.shortened);
        EXPECT_LE(rows.size(), c.rows) << bounded.shown.toStdString();
        EXPECT_EQ(rows.front(), QStringLiteral("Beim Einsammeln umbenannt:"));
        size_t shown = 0;
        const std::vector<std::vector<int>> files = ShownFiles(rows, kStudents);
        for (int student = 1; student <= kStudents; ++student) {
            const bool named = rows.contains(QString::fromUtf8("Schüler %1").arg(student));
            EXPECT_EQ(named, student <= c.studentsNamed) << student;
            const std::vector<int>& own = files[static_cast<size_t>(student - 1)];
            // Whole entries from the first on, as many as the others, or
            // one more than those after him.
            for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(own[i], static_cast<int>(i) + 1) << student;
            if (student > 1) {
                const size_t before = files[static_cast<size_t>(student - 2)].size();
                EXPECT_TRUE(before == own.size() || (before == own.size() + 1)) << student;
            }
            shown += own.size();
        }
        EXPECT_LT(shown, static_cast<size_t>(kStudents * kFiles));
        EXPECT_EQ(rows.back().toStdString(), MoreLine(kStudents * kFiles - shown)) << bounded.shown.toStdString();
        EXPECT_TRUE(rows[rows.size() - 2].isEmpty());
    }
}

// A listing that has room is shown as it is, without a count; the text
// before and after the list stays whole when it is cut, the count before
// what follows the list; a list without room beside its surroundings is
// cut as any text.
TEST_F(BoxTextTest, AListingKeepsTheTextAroundItAndIsCutOnlyWhereItHasNoRoom) {
    const BoxListing few = StudentsListing(2, 2, 20);
    const BoxText whole = BoundBoxText(few.Text(), Metrics(), {Width(60), 25, 3}, few.Kinds());
    EXPECT_FALSE(whole.shortened);
    EXPECT_EQ(whole.shown, WithPlainLineBreaks(few.Text()));

    BoxListing files;
    files.AddText("Die Datei(en) konnten nicht zum Senden vorbereitet werden.");
    files.AddText("");
    for (int i = 0; i < 40; ++i) files.AddEntry("/home/lehrer/Austeilen/Datei" + std::to_string(i) + ".txt");
    files.AddText("");
    files.AddText("... und 3 weitere (zu viele, nicht einzeln aufgeführt)");
    const BoxText cut = BoundBoxText(files.Text(), Metrics(), {Width(80), 12, 3}, files.Kinds());
    const QStringList rows = Rows(cut);
    ASSERT_EQ(rows.size(), 12) << cut.shown.toStdString();
    EXPECT_EQ(rows[0], QStringLiteral("Die Datei(en) konnten nicht zum Senden vorbereitet werden."));
    EXPECT_TRUE(rows[1].isEmpty());
    for (int i = 2; i < 9; ++i) EXPECT_EQ(rows[i], QStringLiteral("/home/lehrer/Austeilen/Datei%1.txt").arg(i - 2));
    EXPECT_TRUE(rows[9].isEmpty());
    EXPECT_EQ(rows[10].toStdString(), MoreLine(40 - 7));
    EXPECT_EQ(rows[11], QString::fromUtf8("... und 3 weitere (zu viele, nicht einzeln aufgeführt)"));
    EXPECT_TRUE(cut.shortened);

    const BoxText plain = BoundBoxText(files.Text(), Metrics(), {Width(80), 3, 3}, files.Kinds());
    EXPECT_EQ(Rows(plain), (QStringList{QStringLiteral("Die Datei(en) konnten nicht zum Senden vorbereitet werden."),
                                        QString(QChar(0x2026)),
                                        QString::fromUtf8("... und 3 weitere (zu viele, nicht einzeln aufgeführt)")}));
}

TEST_F(BoxTextTest, LineBreaksForTheDetailsAndForACaption) {
    EXPECT_EQ(WithPlainLineBreaks("a\r\nb\vc\xC2\x85" "d"), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(OnOneLine("Fehler\r\nvon Anna"), QStringLiteral("Fehler von Anna"));
}

}  // namespace
