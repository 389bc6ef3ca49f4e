#pragma once
// Starting, finding and ending other programs.
//
// Programs start as the user of the active log-on session: ourselves unless
// we run as root, and as root the user of the active graphical session (or
// ourselves when nobody is logged on). The argument text is one Windows-style
// line and reaches the program as the arguments Windows would give it; no
// shell ever sees it. Ending a program asks it first (SIGTERM, where Windows
// closes its windows) and forces it (SIGKILL) after the wait.

#include "base/Win32Codes.h"
#include "platform/Process.h"
#include "platform/Session.h"

#include <cstdint>
#include <optional>
#include <string>

// Own codes in CProcess's last-error field.
inline constexpr DWORD kErrorProgramNotFound = 200000;  // FindFile failed
inline constexpr DWORD kErrorNoSuchProcess = 200002;    // ConnectTo found no running program
inline constexpr DWORD kErrorNoUserToken = 200003;      // no user to start the program as
inline constexpr DWORD kErrorCreateCatch = 574;         // a start failed without an error code
// Log-on with a user name and password has no Linux counterpart here.
inline constexpr DWORD kErrorLogonNotSupported = 50;    // ERROR_NOT_SUPPORTED

inline constexpr int32_t kExitCodeUnknown = -1;
inline constexpr int32_t kExitCodeTerminated = -2;
inline constexpr DWORD kInvalidSessionId = 0xFFFFFFFFu;

// The user a program is started as: the Linux stand-in for a log-on token.
using UserToken = std::optional<plat::UserIdentity>;

// Resolves a command to an existing program file: an absolute path (or a
// Windows drive or share path) is taken as it is; any other name is looked for
// in the program folder, the current folder, the system program folders
// (/usr/bin, /bin) and last the given folder. A ".exe" at the end of the name
// is dropped where the name as given does not exist. PATH is not searched.
// out holds the last candidate tried, also on failure.
bool FindFile(std::string& out, const std::string& command, const std::string& directory);

// The first running program of that name (see plat::ExeNameMatches; only our
// own user's programs unless we are root). On failure the handle is empty and
// the id 0.
bool FindProcessByName(plat::ProcessHandle& process, DWORD& processId, const std::string& name);

// Ends the first running program of that name: asks it to close, waits
// (at least 100 ms), then forces it and waits up to 1000 ms more.
void TerminateProcessByName(const std::string& name, uint32_t waitMs);

// Where Windows posts WM_CLOSE to a program's windows: asks the process to end.
bool CloseWindowsOfProcess(plat::ProcessHandle& process);

// A one-shot start. RunProcessAndWait blocks until the program ends; true
// when the start succeeded.
bool RunProcessAndWait(const std::string& command, const std::string& arguments);
bool RunProcess(const std::string& command, const std::string& arguments);

// The numeric id of the active log-on session, kInvalidSessionId when none.
DWORD GetActiveSessionId();
// The user of a log-on session; none when there is no such session.
UserToken GetSessionUserToken(DWORD sessionId);
// The user to start programs as (see above); none only when even our own user
// cannot be looked up.
UserToken GetActiveSessionUserToken();

class CProcess {
public:
    CProcess() = default;
    ~CProcess() { CloseHandles(); }  // the program keeps running
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    static bool IsRunning(const std::string& name);

    bool Init(const std::string& command, const std::string& arguments, const std::string& directory,
              const std::string& desktop, const std::string& user, const std::string& domain,
              const std::string& password);
    bool Run(const std::string& command, const std::string& arguments, const std::string& directory,
             const std::string& desktop, const std::string& user, const std::string& domain,
             const std::string& password);
    bool Execute();
    bool ConnectTo(const std::string& name);
    const UserToken& GetUserToken();

    // True while the program still runs after waiting ms; false without a
    // process or when it has ended (its exit code is then read).
    bool Wait(uint32_t ms);
    // Waits up to ms for the program's end or for eventFd to become readable.
    plat::WaitResult WaitOrEvent(int eventFd, uint32_t ms);
    // Asks the program to end, waits ms (at least 100), then forces it;
    // clears the object in every case.
    void Stop(uint32_t ms);
    void CloseHandles();
    void Clear();

    const std::string& Command() const { return m_command; }
    const std::string& Arguments() const { return m_arguments; }
    const std::string& Directory() const { return m_directory; }
    const std::string& Desktop() const { return m_desktop; }
    DWORD LastError() const { return m_lastError; }
    int32_t ExitCode() const { return m_exitCode; }
    DWORD ProcessId() const { return m_processId; }
    DWORD ThreadId() const { return m_threadId; }
    bool HasProcess() const { return m_process.Valid(); }
    // The descriptor that becomes readable when the program ends; -1 without one.
    int ProcessFd() const { return m_process.Fd(); }

private:
    void FetchExitCode();

    std::string m_desktop;  // kept for callers; Linux has no window stations
    std::string m_command;
    std::string m_arguments;
    std::string m_directory;
    std::string m_user;
    std::string m_domain;
    std::string m_password;
    DWORD m_lastError = 0;
    int32_t m_exitCode = kExitCodeUnknown;
    UserToken m_userToken;
    plat::ProcessHandle m_process;
    DWORD m_processId = 0;
    DWORD m_threadId = 0;  // always 0: no thread messages on Linux
};
