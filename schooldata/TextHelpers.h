#pragma once
// Text helpers shared by both programs: the normal form of person, school and
// class names, the login key of a person, the file-name-safe form of a name,
// and folders configured relative to the schools folder. All take and return
// UTF-8; none throws or keeps state.

#include <string>

// Blanks and control characters removed at both ends, every run of blanks
// inside reduced to one blank. Applied to every name before it is stored or
// compared; tabs inside a name stay, as stored names rely on it.
std::string NormalizeName(const std::string& text);

// Every occurrence of search replaced by replacement, starting over from the
// beginning after each replacement, so that runs collapse fully ("    " with
// "  " -> " " gives " "). When the replacement itself contains search, that
// would never end; the text is then replaced in one left-to-right pass.
std::string ReplaceAll(std::string text, const std::string& search, const std::string& replacement);

// Deletes every double quote.
void RemoveQuotes(std::string& text);

// The name as one file or folder name: each of the characters " * / : < > ? \ |
// and every control character becomes "_", everything else is kept. A name
// made only of dots (".", "..") or an empty name would name the folder itself
// or its parent; its dots become "_" ("" gives "_"), so the result always
// names an entry inside the folder it is joined to.
std::string SafeFileName(const std::string& text);

// The login key of a person: the normalised first name directly followed by
// the normalised surname, without a separator (stored files rely on it).
std::string MakeLogin(const std::string& firstName, const std::string& surname);

// A configured folder that starts with ".\" (or "./") is relative to the
// schools folder: the "." becomes glbSchulenDir and the rest's "\" become "/".
// Any other text comes back unchanged.
std::string ExpandSchulenPath(const std::string& text);

// Moves and shrinks a window rectangle so that it fits the desktop: width and
// height at most the desktop's, then moved left or up when it would reach past
// the right or bottom edge. Negative positions are left as they are.
void FitToDesktop(int& left, int& top, int& width, int& height, int desktopWidth, int desktopHeight);
