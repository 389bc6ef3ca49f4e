#pragma once
// The program's help: a PDF beside the program, opened with the desktop's
// opener (DesktopOpener.h). Both programs use it, each for its own PDF. A
// missing help file, or one that does not open, is told in a box that names
// where it was looked for.

#include "ui/DesktopOpener.h"

#include <string>

inline constexpr const char* kHelpExtension = "pdf";
inline constexpr const char* kHelpMissing = "Die Hilfedatei wurde nicht gefunden:";

// The program's own path with the extension ".pdf".
std::string HelpFilePath();

// Opens the help file when it exists; false (after the box) when it does not.
bool OpenHelpFile();
