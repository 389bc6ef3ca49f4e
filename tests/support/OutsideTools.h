#pragma once
// Running the outside tools of the interoperability tests (unzip, 7zz,
// xmllint, python3) through the shell: test code only, with arguments the
// tests build themselves.

#include <string>

namespace orvtest {

// True when the tool is on PATH.
bool HasTool(const char* name);
// The command's standard output; status gets pclose's result (-1 when the
// command could not be started).
std::string RunCommand(const std::string& command, int& status);
// The command's exit code, -1 when it did not exit normally.
int RunForStatus(const std::string& command);

}  // namespace orvtest
