#pragma once
// Argument texts in the form that Windows programs receive them: one line, cut
// into arguments the way the Windows command-line parser does. Our programs
// and their settings still hand such lines around ("/path=\"<folder>\""), and
// they must reach the started program as the same arguments, never through a
// shell that would act on "$", backquotes or ";" in a folder name.

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The arguments of a line that holds no program name. Blanks and tabs outside
// double quotes separate arguments; a double quote opens or closes a quoted
// run; 2n backslashes before a quote give n backslashes and the quote acts,
// 2n+1 give n backslashes and a literal quote; backslashes elsewhere stay as
// they are; "" inside a quoted run gives a literal quote and ends the run
// (three quotes in a row give one literal quote). "" alone is one empty
// argument.
std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace plat
