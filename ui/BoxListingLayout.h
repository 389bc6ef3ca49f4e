#pragma once
// The rows of a text that lists entries (schooldata/BoxListing.h) in a box
// that has no room for all of it (BoxText.h): the text before and after
// the list whole; then, as far as they fit in order, every heading and
// every group's name with what parts it from the part before; then whole
// entries shared out among the groups, one to each in turn, each group's
// from its first on; last, after a blank row, the line that counts the
// entries left out. So the count is what the box does not show, and each
// student is named before anyone's entries take the rows.

#include "schooldata/BoxListing.h"
#include "ui/BoxText.h"

#include <QStringList>

#include <optional>
#include <string_view>
#include <vector>

class QFontMetrics;

class BoxListingLayout {
public:
    // lines and kinds are of equal length and outlive the layout.
    BoxListingLayout(const std::vector<std::string_view>& lines, const std::vector<BoxLineKind>& kinds,
                     const QFontMetrics& metrics, const BoxTextLimits& limits);

    // The rows, at most budget; false, with no rows, when the text around
    // the list and the count leave no room.
    bool LayOut(int budget, QStringList& rows);

private:
    const QStringList& RowsOf(size_t line);
    int Rows(size_t line) { return static_cast<int>(RowsOf(line).size()); }
    // The rows of the line with those of the lines that part it from the
    // list line before it.
    int Cost(size_t line);
    // The lines of the list's parts shown: is the next line that is not
    // text shown?
    bool PartsShown(size_t line) const;
    void ChooseTitles(int& left);
    size_t ChooseEntries(int& left);
    void Append(size_t line, QStringList& rows) { rows << RowsOf(line); }

    const std::vector<std::string_view>& m_lines;
    const std::vector<BoxLineKind>& m_kinds;
    const QFontMetrics& m_metrics;
    const BoxTextLimits m_limits;
    size_t m_first = 0;  // the list's first line that is not text
    size_t m_last = 0;   // and its last
    std::vector<std::optional<QStringList>> m_rows;
    std::vector<bool> m_shown;
};
