/*
 * Fits a listing's lines into a budget of rows. The constructor finds the list's first and last
 * lines that are not plain text; RowsOf wraps a line into rows once and caches them, so costing a
 * line and appending it later use the same rows. LayOut first takes the rows of the text around
 * the list and of the count line from the budget, then ChooseTitles and after it ChooseEntries
 * mark lines in m_shown, and only then are the rows emitted. Text lines inside the list go along
 * with the next listed line.
 */
#include "ui/BoxListingLayout.h"

#include "base/StringFunctions.h"
#include "ui/BoxRows.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

bool IsTitle(BoxLineKind kind) { return kind == BoxLineKind::Heading || kind == BoxLineKind::Group; }

}  // namespace

BoxListingLayout::BoxListingLayout(const std::vector<std::string_view>& lines,
                                   const std::vector<BoxLineKind>& kinds, const QFontMetrics& metrics,
                                   const BoxTextLimits& limits)
    : m_lines(lines), m_kinds(kinds), m_metrics(metrics), m_limits(limits), m_rows(lines.size()),
      m_shown(lines.size(), false) {
    const auto listed = [](BoxLineKind kind) { return kind != BoxLineKind::Text; };
    const auto first = std::find_if(kinds.begin(), kinds.end(), listed);
    // When no line is listed, m_first stays 0 and points at a Text line, which LayOut takes as "no
    // list" and refuses.
    if (first == kinds.end()) return;
    m_first = static_cast<size_t>(first - kinds.begin());
    // The reverse distance becomes a forward index: with 5 kinds whose last listed one is at index
    // 3, the distance is 1 and 5 - 1 - 1 gives 3.
    m_last = kinds.size() - 1 - static_cast<size_t>(std::find_if(kinds.rbegin(), kinds.rend(), listed) - kinds.rbegin());
}

const QStringList& BoxListingLayout::RowsOf(size_t line) {
    std::optional<QStringList>& rows = m_rows[line];
    if (!rows) {
        rows.emplace();
        // At least one row per line is allowed, whatever the limits say.
        AddLineRows(BoxLineText(m_lines[line]), std::max(m_limits.rowsPerLine, 1), m_metrics, m_limits.rowWidth,
                    *rows);
    }
    return *rows;
}

// With kinds Entry, Text, Text, Entry and m_first at 0, Cost(3) is Rows(3) + Rows(2) + Rows(1);
// the loop stops at m_first, so text before the list is never charged to a list line.
int BoxListingLayout::Cost(size_t line) {
    int rows = Rows(line);
    for (size_t before = line; before > m_first && m_kinds[before - 1] == BoxLineKind::Text; --before)
        rows += Rows(before - 1);
    return rows;
}

// m_last is listed, so for any line before it the loop finds a next listed line; the line is shown
// exactly when that one is.
bool BoxListingLayout::PartsShown(size_t line) const {
    for (size_t after = line + 1; after <= m_last; ++after)
        if (m_kinds[after] != BoxLineKind::Text) return m_shown[after];
    return false;
}

// In order, until one does not fit: a name further on without the one
// before it would put its entries under the wrong heading.
void BoxListingLayout::ChooseTitles(int& left) {
    for (size_t line = m_first; line <= m_last; ++line) {
        if (!IsTitle(m_kinds[line])) continue;
        const int cost = Cost(line);
        if (cost > left) return;
        m_shown[line] = true;
        left -= cost;
    }
}

// One entry to each group in turn while it fits; a group whose next entry
// does not fit gets no further one, so each shows the start of its own.
size_t BoxListingLayout::ChooseEntries(int& left) {
    // A new group starts at each title unless the current group is still empty; entries under a
    // title that was not shown are left out of every group, while entries before the first title
    // fall into group 0.
    std::vector<std::vector<size_t>> groups(1);
    bool titled = true;
    for (size_t line = m_first; line <= m_last; ++line) {
        if (IsTitle(m_kinds[line])) {
            titled = m_shown[line];
            if (!groups.back().empty()) groups.emplace_back();
        } else if (m_kinds[line] == BoxLineKind::Entry && titled) {
            groups.back().push_back(line);
        }
    }
    std::vector<size_t> next(groups.size(), 0);
    std::vector<bool> open(groups.size(), true);
    size_t shown = 0;
    for (bool more = true; more;) {
        more = false;
        for (size_t group = 0; group < groups.size(); ++group) {
            if (!open[group] || next[group] == groups[group].size()) continue;
            const size_t line = groups[group][next[group]];
            const int cost = Cost(line);
            // Only this group is closed, so cheaper entries of other groups can still fit: with 3
            // rows left, a next entry costing 4 in one group and one costing 1 in another, the
            // second still gets its entry.
            if (cost > left) {
                open[group] = false;
                continue;
            }
            m_shown[line] = true;
            left -= cost;
            ++next[group];
            ++shown;
            more = true;
        }
    }
    return shown;
}

bool BoxListingLayout::LayOut(int budget, QStringList& rows) {
    if (m_kinds.empty() || m_kinds[m_first] == BoxLineKind::Text) return false;
    // Blank lines straight after the list are skipped over to find the tail text; they are written
    // only when no count line is.
    size_t tail = m_last + 1;
    while (tail < m_lines.size() && m_lines[tail].empty()) ++tail;
    int left = budget - 2;  // a blank row and the count
    for (size_t line = 0; line < m_first; ++line) left -= Rows(line);
    for (size_t line = tail; line < m_lines.size(); ++line) left -= Rows(line);
    if (left < 0) return false;
    ChooseTitles(left);
    const size_t shown = ChooseEntries(left);
    // The count covers every entry, including those under titles that were left out, so the count
    // line reports them as not shown.
    const size_t entries = static_cast<size_t>(std::count(m_kinds.begin(), m_kinds.end(), BoxLineKind::Entry));

    rows.clear();
    for (size_t line = 0; line < m_first; ++line) Append(line, rows);
    for (size_t line = m_first; line <= m_last; ++line) {
        const bool part = m_kinds[line] == BoxLineKind::Text ? PartsShown(line) : m_shown[line];
        if (part) Append(line, rows);
    }
    // With 10 entries and 7 shown, the count line names 3, behind a blank row; AddLastRow keeps it
    // to a single row.
    if (shown < entries) {
        std::string count;
        FormatString(count, kBoxMoreEntries, static_cast<unsigned>(entries - shown));
        rows << QString();
        AddLastRow(BoxLineText(count), m_metrics, m_limits.rowWidth, rows);
    } else {
        for (size_t line = m_last + 1; line < tail; ++line) Append(line, rows);
    }
    for (size_t line = tail; line < m_lines.size(); ++line) Append(line, rows);
    return true;
}
