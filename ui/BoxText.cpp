#include "ui/BoxText.h"

#include "base/NetText.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const QString kEllipsis = QString(QChar(0x2026));
// A row is looked for among this many characters of a line at most, so a
// line of a megabyte costs no more than one of a screen's width; even the
// narrowest characters fill more than a row's width with them.
constexpr qsizetype kRowWindow = 1000;

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString Joined(const std::string& text, char separator) {
    std::string joined;
    joined.reserve(text.size());
    bool first = true;
    for (const std::string_view line : SplitLines(text)) {
        if (!std::exchange(first, false)) joined += separator;
        joined.append(line);
    }
    return FromUtf8(joined);
}

// How many characters of the window's start fit the width, never parting a
// character from its marks: at least one character, however wide.
qsizetype FittingLength(const QString& window, const QFontMetrics& metrics, int width) {
    qsizetype fits = 0;
    qsizetype tooLong = window.size() + 1;
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        if (metrics.horizontalAdvance(window.left(middle)) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    if (fits == window.size()) return fits;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, window);
    graphemes.setPosition(fits);
    if (!graphemes.isAtBoundary()) fits = std::max<qsizetype>(graphemes.toPreviousBoundary(), 0);
    if (fits > 0) return fits;
    graphemes.setPosition(0);
    return std::max<qsizetype>(graphemes.toNextBoundary(), 1);
}

// The last row a line may have: the rest, or its start with "…".
bool AddLastRow(const QString& line, const QFontMetrics& metrics, int width, QStringList& rows) {
    if (line.size() <= kRowWindow && metrics.horizontalAdvance(line) <= width) {
        rows << line;
        return true;
    }
    const QString window = line.left(kRowWindow);
    QString row = metrics.elidedText(window, Qt::ElideRight, width);
    if (!row.endsWith(kEllipsis)) {
        // The window fits whole, yet more of the line follows.
        const int room = width - metrics.horizontalAdvance(kEllipsis);
        row = window.left(FittingLength(window, metrics, room)) + kEllipsis;
    }
    rows << row;
    return false;
}

// The blanks that the line starts with, when they leave room for text.
QString IndentOf(const QString& line, const QFontMetrics& metrics, int width) {
    qsizetype blanks = 0;
    while (blanks < line.size() && line[blanks] == QLatin1Char(' ')) ++blanks;
    const QString indent = line.left(blanks);
    return metrics.horizontalAdvance(indent) * 2 < width ? indent : QString();
}

// Lays the line out in at most allowed rows, broken after a blank in a
// row's second half or else at any character, each row after the first
// indented as the line is (an entry of a list stays apart from the next);
// false when it was cut.
bool AddLine(QString line, int allowed, const QFontMetrics& metrics, int width, QStringList& rows) {
    const QString indent = IndentOf(line, metrics, width);
    for (int row = 1; row < allowed; ++row) {
        const QString window = line.left(kRowWindow);
        const qsizetype fits = FittingLength(window, metrics, width);
        if (fits == line.size()) {
            rows << line;
            return true;
        }
        qsizetype end = fits;
        qsizetype next = fits;
        const qsizetype blank = window.lastIndexOf(QLatin1Char(' '), fits);
        if (blank > fits / 2) {
            end = blank;
            next = blank + 1;
        }
        rows << window.left(end);
        line = indent + line.mid(next);
    }
    return AddLastRow(line, metrics, width, rows);
}

struct Laid {
    QStringList rows;
    size_t linesDone = 0;
    bool cut = false;
};

// The lines from the first on, in at most budget rows.
Laid LayOut(const std::vector<std::string_view>& lines, int budget, const QFontMetrics& metrics,
            const BoxTextLimits& limits) {
    Laid laid;
    for (; laid.linesDone < lines.size(); ++laid.linesDone) {
        const int left = budget - static_cast<int>(laid.rows.size());
        if (left <= 0) break;
        const int allowed = std::min(left, std::max(limits.rowsPerLine, 1));
        if (!AddLine(FromUtf8(lines[laid.linesDone]), allowed, metrics, limits.rowWidth, laid.rows)) laid.cut = true;
    }
    return laid;
}

}  // namespace

BoxText BoundBoxText(const std::string& text, const QFontMetrics& metrics, const BoxTextLimits& limits) {
    const std::vector<std::string_view> lines = SplitLines(text);
    const int budget = std::max(limits.rows, 3);
    Laid laid = LayOut(lines, budget, metrics, limits);
    if (laid.linesDone < lines.size()) {
        // The rows ran out: the start, a row "…", and the last line that
        // says something, on one row.
        laid = LayOut(lines, budget - 2, metrics, limits);
        laid.cut = true;
        laid.rows << kEllipsis;
        size_t end = lines.size();
        while (end > laid.linesDone && lines[end - 1].empty()) --end;
        if (end > laid.linesDone) AddLastRow(FromUtf8(lines[end - 1]), metrics, limits.rowWidth, laid.rows);
    }
    BoxText bounded;
    bounded.shown = laid.rows.join(QLatin1Char('\n'));
    bounded.rows = static_cast<int>(laid.rows.size());
    for (const QString& row : laid.rows) bounded.widestRow = std::max(bounded.widestRow, metrics.horizontalAdvance(row));
    bounded.shortened = laid.cut;
    return bounded;
}

QString WithPlainLineBreaks(const std::string& text) { return Joined(text, '\n'); }

QString OnOneLine(const std::string& text) { return Joined(text, ' '); }
