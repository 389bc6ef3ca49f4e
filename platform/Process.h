#pragma once
// Child programs and other running processes, held through pidfds: a process
// id is only a number that the kernel hands out again, a pidfd always names
// the one process it was opened for, so a signal never reaches a stranger.
//
// Children are started with posix_spawn from an argument vector, never through
// a shell. They inherit no descriptor beyond 0, 1 and 2 (stdin is /dev/null),
// start with default signal handling and an empty signal mask, and run in a
// session of their own, so the terminal's signals for us do not reach them.
// Nobody here waits for "any child": only the children we started are reaped.

#include "platform/Session.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace plat {

struct SpawnRequest {
    std::string path;               // the program file, absolute
    std::vector<std::string> argv;  // argv[0] first; the path when empty
    std::string workdir;            // "" keeps ours
    // Start as this user when it differs from us (only root can); null: ourselves.
    const UserIdentity* identity = nullptr;
    // Descriptors for the child's 0, 1 and 2; -1: /dev/null for 0, ours for 1 and 2.
    int stdinFd = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
};

enum class WaitResult { Exited, Timeout, Event, Failed };

class ProcessHandle {
public:
    ProcessHandle() = default;
    ~ProcessHandle() { Close(); }
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    // Starts a child. 0, or the errno of the failure (ENOENT, EACCES, ...).
    static int Spawn(const SpawnRequest& request, ProcessHandle& out);
    // Opens a process that runs already (not our child: no exit code).
    static int Attach(pid_t pid, ProcessHandle& out);

    bool Valid() const { return m_pidfd >= 0; }
    pid_t Pid() const { return m_pid; }
    int Fd() const { return m_pidfd; }
    bool IsChild() const { return m_isChild; }

    // Waits up to ms for the end (kWaitForever from EventFd.h has no limit).
    WaitResult Wait(uint32_t ms);
    // The same, ending early with Event when eventFd becomes readable; an
    // eventFd of -1 is ignored. The process is tested first.
    WaitResult WaitOrEvent(int eventFd, uint32_t ms);
    bool HasEnded() { return Wait(0) == WaitResult::Exited; }

    // The exit status of an ended child: its code, 128 + signal when a signal
    // ended it; -1 while it runs, for a process that is not our child, or
    // when the status could not be read.
    int ExitCode() const { return m_exitCode; }

    // Sends a signal to exactly this process; false when it is gone.
    bool Signal(int signalNumber);
    // Asks the process to end (SIGTERM), or ends it at once (SIGKILL).
    bool RequestEnd();
    bool Kill();

    // Lets go of the process without ending it. A child that still runs is
    // handed to a reaper, so it leaves no zombie when it ends.
    void Close();

private:
    void Reap();

    int m_pidfd = -1;
    pid_t m_pid = 0;
    bool m_isChild = false;
    bool m_reaped = false;
    int m_exitCode = -1;
};

// The program file of a running process: /proc/<pid>/exe without a " (deleted)"
// mark; argv[0] from /proc/<pid>/cmdline when the link cannot be read. "" when
// neither can (the process is gone).
std::string ProcessExePath(pid_t pid);

// Whether a program path names the wanted program: both compared without regard
// to case (a-z and umlauts), "\" taken as "/", a trailing ".exe" ignored on
// either side; the path must end with the wanted name.
bool ExeNameMatches(std::string_view path, std::string_view wanted);

// The running processes whose program matches, in /proc order, ourselves
// excluded. Unless we are root only our own user's processes count. Each
// process is opened and its program read again afterwards, so a process id
// that was reused in between is not taken.
std::vector<ProcessHandle> FindProcessesByExe(std::string_view wanted, size_t maxCount);

}  // namespace plat
