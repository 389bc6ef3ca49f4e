#pragma once
// Text that arrives from outside (student PCs, other consoles, import and
// list files) made safe before it reaches a list, a file, a file name, a box
// or a log line. One family: both cleaners judge characters alike - control
// characters (C0, DEL, C1) and bytes that are not UTF-8 never pass - and cut
// with the one UTF-8 cut, so no character is ever split.

#include <cstddef>
#include <string>
#include <string_view>

// A peer's text in a log line is cut to this many characters.
inline constexpr size_t kLogPeerTextMax = 64;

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

// A text of several lines (a student's error message) for keeping and
// showing in a box: each line cleaned as by CleanStoredText (CR LF, a lone CR
// or a lone LF ends a line), empty lines dropped, the lines joined with
// CR LF. Lines beyond maxLines join the last one with a blank, so a peer
// cannot make a box taller than the screen; the whole is cut to maxBytes.
std::string CleanStoredLines(std::string_view text, size_t maxBytes, size_t maxLines);

// The text with each line break (CR LF, CR or LF) replaced by kLineSeparator;
// clean it for its place afterwards.
std::string JoinLines(std::string_view text);
