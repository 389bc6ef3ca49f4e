#pragma once
// Text that arrives from outside (student PCs, other consoles, import and
// list files) made safe before it reaches a list, a file, a file name, a box
// or a log line. One family: both cleaners judge characters alike - control
// characters (C0, DEL, C1), the line and paragraph separators and bytes that
// are not UTF-8 never pass - and cut with the one UTF-8 cut, so no character
// is ever split.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A peer's text in a log line is cut to this many characters.
inline constexpr size_t kLogPeerTextMax = 64;

// The line breaks that a text may hold, each one break: CR LF, CR, LF,
// vertical tab, form feed, NEL (U+0085), line separator (U+2028) and
// paragraph separator (U+2029). Every cap on lines and every display counts
// them all alike, so no kind of break makes a text taller than its cap.
// The number of bytes of the break that starts at pos; 0 when none does.
size_t LineBreakLength(std::string_view text, size_t pos);
// The lines between the breaks (an empty text is one empty line).
std::vector<std::string_view> SplitLines(std::string_view text);

// For keeping and showing: what may not pass is dropped, blanks are trimmed
// at both ends, and the text is cut to maxBytes (then trimmed again).
std::string CleanStoredText(std::string_view text, size_t maxBytes);

// For a log line: what may not pass becomes "?" (a CR or LF would forge a
// record of its own), and a text longer than maxCharacters is cut there and
// ends in "...".
std::string CleanNetText(std::string_view text, size_t maxCharacters = kLogPeerTextMax);

// What stands for a line break where a text must stay on one line (a log
// record, one line of a list): visible, so the lines do not run together.
inline constexpr const char* kLineSeparator = " | ";

// What ends a text of several lines that was cut: something was left out.
inline constexpr const char* kCutMark = " …";

// A text of several lines (a student's error message) for keeping and
// showing in a box: each line cleaned as by CleanStoredText (every line
// break above ends a line), empty lines dropped, the lines joined with
// CR LF, at most maxLines of them and maxBytes in all. A text cut by either
// cap ends in kCutMark, within the bytes: so a peer cannot make a box taller
// than the cap with any kind of break, and what is kept never passes for
// the whole. The cut comes after the last line that leaves room for the
// mark, so that no half line passes for a whole one; only a first line too
// long for that is cut within, on a whole character. A cap too small for a
// character and the mark cuts unmarked.
std::string CleanStoredLines(std::string_view text, size_t maxBytes, size_t maxLines);

// The text with each line break (any of those above) replaced by
// kLineSeparator; clean it for its place afterwards.
std::string JoinLines(std::string_view text);
