#include "ui/BoxRows.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

const QString kEllipsis = QString(QChar(0x2026));
// A row is looked for among this many characters of a line at most, so a
// line of a megabyte costs no more than one of a screen's width; even the
// narrowest characters fill more than a row's width with them.
constexpr qsizetype kRowWindow = 1000;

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

// A row may end after a path separator or after punctuation that closes
// something (a full stop, a comma, a dash, a closing bracket), never after
// one that opens.
bool EndsARow(QChar c) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\')) return true;
    switch (c.category()) {
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other: return true;
    default: return false;
    }
}

struct RowEnd {
    qsizetype end = 0;   // the row is the window's characters before this
    qsizetype next = 0;  // the line goes on from here
};

// The last blank of the window at a place after from and at most at fits
// (a blank just past the row ends it too).
qsizetype LastBlank(const QString& window, qsizetype from, qsizetype fits) {
    const qsizetype blank = window.lastIndexOf(QLatin1Char(' '), fits);
    return blank > from ? blank : -1;
}

// The end of the last separator or punctuation mark within the fitting
// characters, when it lies after from and no mark of a character follows.
qsizetype LastPunctuationEnd(const QString& window, qsizetype from, qsizetype fits) {
    for (qsizetype end = fits; end > from; --end) {
        if (!EndsARow(window[end - 1])) continue;
        if (end < window.size() && (window[end].isMark() || window[end].isLowSurrogate())) continue;
        return end;
    }
    return -1;
}

// Where the row ends: after a blank, else after a path separator or
// punctuation, each looked for in the row's second half first, so that
// rows stay full, then anywhere after the indent; only then inside a word.
RowEnd ChooseRowEnd(const QString& window, qsizetype fits, qsizetype indent) {
    const qsizetype half = fits / 2;
    if (const qsizetype blank = LastBlank(window, std::max(half, indent), fits); blank >= 0) return {blank, blank + 1};
    if (const qsizetype end = LastPunctuationEnd(window, std::max(half, indent), fits); end >= 0) return {end, end};
    if (const qsizetype blank = LastBlank(window, indent, fits); blank >= 0) return {blank, blank + 1};
    if (const qsizetype end = LastPunctuationEnd(window, indent, fits); end >= 0) return {end, end};
    return {fits, fits};
}

// The blanks that the line starts with, when they leave room for text.
QString IndentOf(const QString& line, const QFontMetrics& metrics, int width) {
    qsizetype blanks = 0;
    while (blanks < line.size() && line[blanks] == QLatin1Char(' ')) ++blanks;
    const QString indent = line.left(blanks);
    return metrics.horizontalAdvance(indent) * 2 < width ? indent : QString();
}

}  // namespace

QString BoxLineText(std::string_view line) {
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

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

bool AddLineRows(QString line, int allowed, const QFontMetrics& metrics, int width, QStringList& rows) {
    const QString indent = IndentOf(line, metrics, width);
    for (int row = 1; row < allowed; ++row) {
        const QString window = line.left(kRowWindow);
        const qsizetype fits = FittingLength(window, metrics, width);
        if (fits == line.size()) {
            rows << line;
            return true;
        }
        const RowEnd end = ChooseRowEnd(window, fits, indent.size());
        rows << window.left(end.end);
        line = indent + line.mid(end.next);
    }
    return AddLastRow(line, metrics, width, rows);
}
