#pragma once
// Where the running program lives. The path comes from /proc/self/exe; tests
// (and wrappers that start the program from elsewhere) override it.

#include <string>

namespace plat {

// Replaces the program's own path: the whole path of the executable.
inline constexpr const char* kProgramPathVariable = "ORV_PROGRAM_PATH";
// Replaces the folder of the outside programs that we start (OrvScreen,
// OrvVandelK, the student program).
inline constexpr const char* kProgramDirVariable = "ORV_PROGRAM_DIR";

// The full path of the running executable: the test override when set, else
// $ORV_PROGRAM_PATH when set, else /proc/self/exe. "" on failure.
std::string ExecutablePath();

// A path that ExecutablePath returns from now on; "" removes the override.
void SetExecutablePathForTesting(const std::string& path);

// The running executable as the kernel knows it (/proc/self/exe), whatever
// the overrides say; "" on failure.
std::string RunningExecutablePath();

// True when path names the file that the process runs (the same file on
// disk, by any name).
bool IsRunningExecutable(const std::string& path);

// $ORV_PROGRAM_DIR, "" when unset.
std::string ProgramDirectoryOverride();

}  // namespace plat
