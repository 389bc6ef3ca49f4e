/*
 * Bounds a text for a box in up to three tries. LayOut lays its lines out from the first within
 * the row budget. When lines are left over and there is one kind per line, BoxListingLayout cuts
 * between entries; otherwise LayOutCut shows the start, a row "…" and the last non-empty line.
 * Every try ends in Bounded, which joins the rows and measures the widest.
 */
#include "ui/BoxText.h"

#include "base/NetText.h"
#include "ui/BoxListingLayout.h"
#include "ui/BoxRows.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

const QString kEllipsis = QString(QChar(0x2026));

// Joins the text's lines with separator, whatever break each ended in, and passes the joined
// string through BoxLineText.
QString Joined(const std::string& text, char separator) {
    std::string joined;
    joined.reserve(text.size());
    bool first = true;
    for (const std::string_view line : SplitLines(text)) {
        if (!std::exchange(first, false)) joined += separator;
        joined.append(line);
    }
    return BoxLineText(joined);
}

struct Laid {
    QStringList rows;
    // Lines handled so far, possibly shortened; below the line count when the budget ran out
    // first.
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
        // A line gets rowsPerLine rows (at least 1) but never more than are left: with rowsPerLine
        // 3 and 2 rows left it gets 2, and a line cut this way still counts as done.
        const int allowed = std::min(left, std::max(limits.rowsPerLine, 1));
        if (!AddLineRows(BoxLineText(lines[laid.linesDone]), allowed, metrics, limits.rowWidth, laid.rows))
            laid.cut = true;
    }
    return laid;
}

// The start, a row "…", and the last line that says something, on one row.
Laid LayOutCut(const std::vector<std::string_view>& lines, int budget, const QFontMetrics& metrics,
               const BoxTextLimits& limits) {
    // Two rows are kept back for the "…" row and the last line: a budget of 10 leaves 8 for the
    // start.
    Laid laid = LayOut(lines, budget - 2, metrics, limits);
    laid.cut = true;
    laid.rows << kEllipsis;
    size_t end = lines.size();
    while (end > laid.linesDone && lines[end - 1].empty()) --end;
    if (end > laid.linesDone) AddLastRow(BoxLineText(lines[end - 1]), metrics, limits.rowWidth, laid.rows);
    return laid;
}

BoxText Bounded(const QStringList& rows, bool cut, const QFontMetrics& metrics) {
    BoxText bounded;
    bounded.shown = rows.join(QLatin1Char('\n'));
    bounded.rows = static_cast<int>(rows.size());
    for (const QString& row : rows) bounded.widestRow = std::max(bounded.widestRow, metrics.horizontalAdvance(row));
    bounded.shortened = cut;
    return bounded;
}

}  // namespace

BoxText BoundBoxText(const std::string& text, const QFontMetrics& metrics, const BoxTextLimits& limits,
                     const std::vector<BoxLineKind>& kinds) {
    const std::vector<std::string_view> lines = SplitLines(text);
    // A limit below 3 still gets 3 rows, the fewest LayOutCut needs: one of start, one "…", one
    // last line.
    const int budget = std::max(limits.rows, 3);
    const Laid laid = LayOut(lines, budget, metrics, limits);
    if (laid.linesDone == lines.size()) return Bounded(laid.rows, laid.cut, metrics);
    if (kinds.size() == lines.size()) {
        BoxListingLayout listing(lines, kinds, metrics, limits);
        QStringList rows;
        if (listing.LayOut(budget, rows)) return Bounded(rows, true, metrics);
    }
    const Laid cut = LayOutCut(lines, budget, metrics, limits);
    return Bounded(cut.rows, cut.cut, metrics);
}

QString WithPlainLineBreaks(const std::string& text) { return Joined(text, '\n'); }

QString OnOneLine(const std::string& text) { return Joined(text, ' '); }
