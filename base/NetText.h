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
