#pragma once
// The text of a message box bounded so that the box fits its screen,
// whatever it is given: the text's lines (every kind of line break counts,
// base/NetText.h) are laid out in rows no wider than a width in pixels, a
// line over at most a few rows, the rows at most so many in all. A row
// breaks after a blank, else after a path separator or punctuation, and
// only then inside a word. A line too long for its rows ends in "…"; when
// the rows run out, the first rows are shown, then a row "…", then the
// text's last line, which often asks the question or sums up. A text that
// lists entries (schooldata/BoxListing.h) is cut between whole entries
// instead, and says how many it left out. Whatever is cut stays whole in
// the box's details.

#include "schooldata/BoxListing.h"

#include <QString>

#include <string>
#include <vector>

class QFontMetrics;

struct BoxTextLimits {
    int rowWidth = 0;     // pixels
    int rows = 0;         // in all, at least 3
    int rowsPerLine = 0;  // of one line of the text, at least 1
};

struct BoxText {
    QString shown;           // the rows, joined by "\n"
    int rows = 0;            // how many
    int widestRow = 0;       // pixels
    bool shortened = false;  // something was cut: the whole belongs in the details
};

// kinds, when given, are the part of each line of the text in its list;
// they are passed over unless there is one for each line.
BoxText BoundBoxText(const std::string& text, const QFontMetrics& metrics, const BoxTextLimits& limits,
                     const std::vector<BoxLineKind>& kinds = {});

// The text with each line break as "\n", for the details; on one line, each
// break a blank, for a caption.
QString WithPlainLineBreaks(const std::string& text);
QString OnOneLine(const std::string& text);
