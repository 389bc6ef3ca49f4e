#pragma once
// The program's help: a PDF beside the program, opened by the desktop's
// opener with the file as its one argument (never through a shell). Both
// programs use it, each for its own PDF.

#include <string>

inline constexpr const char* kHelpExtension = "pdf";
inline constexpr const char* kDocumentOpener = "/usr/bin/xdg-open";

// The program's own path with the extension ".pdf".
std::string HelpFilePath();

// The argument line (in the form the process starter splits) that passes
// text as exactly one argument, whatever blanks, quotes or backslashes it
// holds.
std::string QuoteArgument(const std::string& text);

// Opens the help file when it exists; false (and nothing is started) when
// it does not.
bool OpenHelpFile();
