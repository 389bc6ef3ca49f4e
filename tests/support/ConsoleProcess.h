#pragma once
// The teacher console as a whole program for the process tests: started
// offscreen with every machine-wide place in a temporary folder, watched
// through its exit code. Killed and reaped when the object goes, whatever the
// test did.

#include "tests/support/TempDir.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvtest {

class ConsoleProcess {
public:
    // invokedAs: the name the program is started under (argv[0]), which
    // chooses the Kv mode; empty: the program's own path.
    ConsoleProcess(const std::string& program, const std::vector<std::string>& environment,
                   const std::string& outputFile, const std::string& invokedAs = "");
    ~ConsoleProcess();
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool Running();
    void Signal(int signalNumber) const;
    // The exit code once the process ended within the limit; -signal when a
    // signal ended it; nullopt when it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);

private:
    void Poll();

    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
};

// The console's environment: nothing of the machine's places, only the
// folder's; the program folder (below it) decides its INI and log files.
std::vector<std::string> ConsoleEnvironment(const TempDir& dir, const std::string& programFolder);

// A port that nothing is bound to right now (SOCK_STREAM or SOCK_DGRAM),
// below the ports the system hands out to client sockets by itself, so that
// no other test's connection takes it before it is used; 0 when none was
// found.
int FreeLoopbackPort(int type);

}  // namespace orvtest
