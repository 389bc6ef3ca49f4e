#pragma once
// The version of a program file, as the caption shows it. Linux programs
// carry no version resource: the running program has its compiled-in
// version (base/ProgramVersion.h) and every other file has none (0).

#include <cstdint>
#include <string>

// The version packed as on Windows: major << 48 | minor << 32 | release << 16
// | build; 0 for an empty path and for a file without a version.
uint64_t FileVersionOf(const std::string& path);
// FileVersionOf of the module's file; "" is the running program itself.
uint64_t ModuleVersionOf(const std::string& modulePath = "");

// "major.minor (release)", so 0 gives "0.0 (0)".
std::string VersionText(uint64_t version);

// The running program's version text, set by the main window's construction.
extern std::string glbVersionText;
