#pragma once
// One outside command run to its end with a time limit: its output collected,
// text fed to its standard input (so that secrets never show in the argument
// list that every user can read in /proc), and the command killed when it
// does not finish in time.

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct CommandResult {
    int startError = 0;     // errno of a failed start; 0 when it ran
    bool timedOut = false;  // killed after the time limit
    int exitCode = -1;      // its exit status (128 + signal when killed)
    std::string output;     // standard output, cut at the limit below
    std::string errors;     // standard error, likewise
};

inline constexpr size_t kMaxCommandOutput = 1024 * 1024;

// argv[0] is the program path. Waits at most timeoutMs (plus a short grace to
// collect a killed command).
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input, uint32_t timeoutMs);

// The first executable file named name in the folders of $PATH, "" when none.
std::string FindInSearchPath(const std::string& name);

}  // namespace plat
