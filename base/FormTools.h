#pragma once
// Text helpers for dialog windows. The window placement helper lives with the
// Qt code in ui/.

#include <string>

// The text's lines (ended by CR, LF or CR LF; a final line break adds no line)
// joined with "<br>". The text is not escaped: callers pass HTML.
std::string TextToHtmlLines(const std::string& text);
