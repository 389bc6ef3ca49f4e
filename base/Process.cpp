/*
 * Resolves program names to files, starts programs as the user of the active log-on session, and
 * finds, waits for and ends running programs by name. FindFile is the shared lookup:
 * CProcess::Init resolves the command once and stores the path, and Execute resolves that path
 * again before each start, so one Init serves repeated starts. Run is Init followed by Execute,
 * while ConnectTo instead adopts an already running program into the same object. Wait,
 * WaitOrEvent, Stop and CloseHandles all record the ended program's exit code through
 * FetchExitCode, which sets it once and only while the handle is still open.
 */
#include "base/Process.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "base/StringFunctions.h"
#include "platform/CommandLine.h"
#include "platform/EventFd.h"
#include "platform/SpecialFolders.h"

#include <cerrno>
#include <charconv>

namespace {

// Floor for both ask-then-force waits, so a caller's 0 still gives the program a short chance to
// end on its own.
constexpr uint32_t kMinimumStopWaitMs = 100;
constexpr uint32_t kForcedEndWaitMs = 100;
constexpr uint32_t kTerminateByNameForcedWaitMs = 1000;
constexpr const char* kDefaultDesktop = "WinSta0\\Default";
// The stand-ins for the Windows system and Windows folders.
constexpr const char* kSystemProgramFolders[] = {"/usr/bin", "/bin"};

bool EndsWithExe(const std::string& name) {
    // More than four characters are required, so a bare ".exe" is never shortened to an empty
    // name; the suffix test ignores case, so "Tool.EXE" matches.
    return name.size() > 4 && StrCompareNoCase(name.substr(name.size() - 4), ".exe") == 0;
}

bool IsAbsoluteCommand(const std::string& command) {
    // find returns the first colon, so this holds only when the colon is the second character, as
    // in "C:/tools"; "abc:d" does not qualify.
    if (command.size() >= 2 && command.find(':') == 1) return true;  // a drive path
    if (command.starts_with("\\\\") || command.starts_with("//")) return true;  // a share path
    return command.starts_with("/");
}

// The name as given, then without ".exe", in one folder.
bool TryFolder(std::string& out, const std::string& folder, const std::string& name) {
    // out is overwritten with each candidate, so on failure it keeps the last path tried; for
    // "tool.exe" the second try is the same folder with "tool".
    out = AddBackslash(folder) + name;
    if (IsExistingFile(out)) return true;
    if (!EndsWithExe(name)) return false;
    out = AddBackslash(folder) + name.substr(0, name.size() - 4);
    return IsExistingFile(out);
}

std::string CurrentDirectory() { return plat::SpecialFolderPath(plat::SpecialFolder::Current); }

}  // namespace

bool FindFile(std::string& out, const std::string& commandText, const std::string& directoryText) {
    out.clear();
    std::string command = ExpandPath(commandText);
    const std::string directory = NativePath(ExpandPath(directoryText));
    if (command.empty()) return false;
    // One leading backslash marks a name to search for, as on Windows; two a share.
    const bool searched = command.starts_with("\\\\") || !command.starts_with("\\");
    // The prefix test above runs on the expanded text before NativePath converts it, which is why
    // searched is computed first.
    command = NativePath(command);
    // Only a searched absolute command is checked in place; a command with one leading backslash
    // goes to the folder search even when it looks absolute.
    if (searched && IsAbsoluteCommand(command)) {
        out = command;
        if (IsExistingFile(out)) return true;
        if (!EndsWithExe(command)) return false;
        out = command.substr(0, command.size() - 4);
        return IsExistingFile(out);
    }
    // A leading slash is dropped so the name can be appended to each folder: "/tool" is tried as
    // "tool" in every folder.
    const std::string name = command.starts_with("/") ? command.substr(1) : command;
    // The first hit wins in this order: program folder, current folder, the fixed system folders,
    // then the caller's folder; an empty entry, such as an empty directory argument, is skipped.
    std::vector<std::string> folders{ModuleDirectory(), CurrentDirectory()};
    for (const char* folder : kSystemProgramFolders) folders.emplace_back(folder);
    folders.push_back(directory);
    for (const auto& folder : folders) {
        if (folder.empty()) continue;
        if (TryFolder(out, folder, name)) return true;
    }
    return false;
}

bool FindProcessByName(plat::ProcessHandle& process, DWORD& processId, const std::string& name) {
    process.Close();
    processId = 0;
    // At most one match is asked for; on failure the handle stays closed and processId stays 0
    // from the resets above.
    auto found = plat::FindProcessesByExe(name, 1);
    if (found.empty()) return false;
    process = std::move(found.front());
    processId = static_cast<DWORD>(process.Pid());
    return true;
}

bool CloseWindowsOfProcess(plat::ProcessHandle& process) { return process.RequestEnd(); }

void TerminateProcessByName(const std::string& name, uint32_t waitMs) {
    plat::ProcessHandle process;
    DWORD processId = 0;
    if (!FindProcessByName(process, processId, name)) return;
    waitMs = std::max(waitMs, kMinimumStopWaitMs);
    CloseWindowsOfProcess(process);
    // A program that ends within the wait is never killed.
    if (process.Wait(waitMs) == plat::WaitResult::Exited) return;
    LogInfo("TerminateProcess( %s)", name.c_str());
    process.Kill();
    process.Wait(kTerminateByNameForcedWaitMs);
}

bool RunProcessAndWait(const std::string& command, const std::string& arguments) {
    CProcess process;
    // Empty directory and user: the program starts in its own folder as the active session's user.
    if (!process.Run(command, arguments, "", "", "", "", "")) return false;
    // The caller waits for the program by design (the editor runs modal); the
    // wait goes in steps so that it never rests on one unbounded call.
    while (process.Wait(1000)) {
    }
    // Returns true once the program has ended or the wait has failed; its exit code is not passed
    // on.
    return true;
}

bool RunProcess(const std::string& command, const std::string& arguments) {
    CProcess process;
    // The CProcess destructor only closes handles, so the program keeps running after this
    // returns.
    return process.Run(command, arguments, "", "", "", "", "");
}

DWORD GetActiveSessionId() {
    const auto session = plat::FindActiveSession(plat::ReadLogonSessions());
    if (!session) {
        LogInfo("GetActiveSessionId: Active session not found");
        return kInvalidSessionId;
    }
    DWORD id = 0;
    // The whole id text must parse as a decimal number: "3" gives 3, while "3a" stops early and
    // "99999999999" overflows, and both are rejected, as is an id equal to kInvalidSessionId.
    const auto [end, error] = std::from_chars(session->id.data(), session->id.data() + session->id.size(), id);
    if (error != std::errc{} || end != session->id.data() + session->id.size() || id == kInvalidSessionId) {
        LogInfo("GetActiveSessionId: Active session not found");
        return kInvalidSessionId;
    }
    return id;
}

UserToken GetSessionUserToken(DWORD sessionId) {
    // Ids are compared as text, so sessionId 7 matches only "7", not "07".
    const std::string wanted = std::to_string(sessionId);
    for (const auto& session : plat::ReadLogonSessions()) {
        if (session.id != wanted) continue;
        auto identity = plat::IdentityOfUser(session.uid);
        if (identity) identity->display = session.display;
        // The first session with that id decides: if its user cannot be looked up, no later
        // session is tried.
        return identity;
    }
    return std::nullopt;
}

UserToken GetActiveSessionUserToken() { return plat::StartIdentity(); }

bool CProcess::IsRunning(const std::string& name) {
    plat::ProcessHandle process;
    DWORD processId = 0;
    // Only whether a match exists matters; the found handle and id are discarded.
    return FindProcessByName(process, processId, name);
}

bool CProcess::Init(const std::string& command, const std::string& arguments, const std::string& directory,
                    const std::string& desktop, const std::string& user, const std::string& domain,
                    const std::string& password) {
    // Clear first so no field of an earlier program survives a failed Init; m_lastError and
    // m_exitCode are set explicitly because Clear leaves them.
    Clear();
    const std::string expandedCommand = TrimTrailingSlashes(ExpandPath(command));
    m_directory = TrimTrailingSlashes(ExpandPath(directory));
    // m_command receives the resolved path, so Command() later reports the file found, not the
    // text given.
    if (!FindFile(m_command, expandedCommand, m_directory)) {
        LogInfo("CProcess::Init:  FindFile( cmd=%s, dir=%s) FAILED", expandedCommand.c_str(), m_directory.c_str());
        m_lastError = kErrorProgramNotFound;
        return false;
    }
    m_arguments = arguments;
    m_desktop = desktop;
    m_user = user;
    m_domain = domain;
    m_password = password;
    m_lastError = 0;
    m_exitCode = kExitCodeUnknown;
    return true;
}

bool CProcess::Run(const std::string& command, const std::string& arguments, const std::string& directory,
                   const std::string& desktop, const std::string& user, const std::string& domain,
                   const std::string& password) {
    return Init(command, arguments, directory, desktop, user, domain, password) && Execute();
}

const UserToken& CProcess::GetUserToken() {
    // The token stays cached until CloseHandles resets it.
    if (m_userToken) return m_userToken;
    // Any user name leaves the token empty, so such a start fails in Execute with
    // kErrorNoUserToken.
    if (!m_user.empty()) {
        LogInfo("CProcess::GetUserToken: LogonUser( usr=%s, dom=%s) FAILED ERR=%u\n", m_user.c_str(), m_domain.c_str(),
                kErrorLogonNotSupported);
        return m_userToken;
    }
    m_userToken = GetActiveSessionUserToken();
    if (!m_userToken) {
        // errno is captured at once, before logging can change it.
        const int error = errno;
        LogError("CProcess::GetUserToken: GetActiveSessionUserToken failed err=%d - %s\n", error,
                 Win32ErrorText(error).c_str());
    }
    return m_userToken;
}

bool CProcess::Execute() {
    // Drops the previous handle and cached token, so each start looks up the user afresh.
    CloseHandles();
    m_exitCode = kExitCodeUnknown;
    m_lastError = 0;
    std::string path;
    // m_command already holds the path Init resolved; looking it up again confirms the file still
    // exists before each start.
    if (!FindFile(path, m_command, m_directory)) {
        LogError("CProcess::Execute:  FindFile( cmd=%s, dir=%s) FAILED\n", m_command.c_str(), m_directory.c_str());
        m_lastError = kErrorProgramNotFound;
        return false;
    }
    // Only when no directory was given does the program's own folder become the working folder,
    // and it is kept for later starts.
    if (m_directory.empty()) m_directory = ExtractDirectory(path);
    if (!GetUserToken()) {
        LogError("CProcess::Execute: GetUserToken failed\n");
        m_lastError = kErrorNoUserToken;
        return false;
    }
    if (m_desktop.empty() && IsVistaOrLater()) m_desktop = kDefaultDesktop;

    plat::SpawnRequest request;
    request.path = path;
    request.argv = plat::SplitCommandLine(m_arguments);
    // The resolved path becomes argv[0], ahead of the arguments split from the one Windows-style
    // line.
    request.argv.insert(request.argv.begin(), path);
    request.workdir = m_directory;
    // The request points into m_userToken, so the token must stay set through Spawn; CloseHandles,
    // which resets it, runs only afterwards.
    request.identity = &*m_userToken;
    const int error = plat::ProcessHandle::Spawn(request, m_process);
    if (error != 0) {
        m_lastError = static_cast<DWORD>(error);
        LogError("CreateProcess failed err=%u  %s", m_lastError, Win32ErrorText(error).c_str());
        CloseHandles();
        return false;
    }
    m_processId = static_cast<DWORD>(m_process.Pid());
    // Windows waits here until the program is idle for input; without a time
    // limit that could hold the watch thread or the window for ever, and no
    // caller needs it, so the start returns as soon as the program runs.
    return true;
}

bool CProcess::ConnectTo(const std::string& name) {
    Clear();
    // Clear leaves m_exitCode, so it is reset here to avoid reporting an earlier program's code
    // for the adopted one.
    m_exitCode = kExitCodeUnknown;
    DWORD processId = 0;
    if (!FindProcessByName(m_process, processId, name)) {
        m_lastError = kErrorNoSuchProcess;
        return false;
    }
    // m_command keeps the name as given; the adopted program has no arguments, directory aside,
    // since Clear emptied them.
    m_command = name;
    m_directory = TrimTrailingSlashes(ExtractDirectory(name));
    m_processId = processId;
    m_threadId = 0;
    m_lastError = 0;
    return true;
}

void CProcess::FetchExitCode() {
    // Records the code only once: a code already set, such as kExitCodeTerminated from Stop, is
    // kept, and nothing is read while the program still runs.
    if (m_exitCode == kExitCodeUnknown && m_process.Valid() && m_process.HasEnded()) m_exitCode = m_process.ExitCode();
}

bool CProcess::Wait(uint32_t ms) {
    if (!m_process.Valid()) return false;
    const plat::WaitResult result = m_process.Wait(ms);
    // Any result other than a timeout, including a failed wait, counts as ended.
    if (result == plat::WaitResult::Timeout) return true;
    FetchExitCode();
    return false;
}

plat::WaitResult CProcess::WaitOrEvent(int eventFd, uint32_t ms) {
    if (!m_process.Valid()) return plat::WaitResult::Failed;
    const plat::WaitResult result = m_process.WaitOrEvent(eventFd, ms);
    // A wake-up by the event or a timeout leaves the exit code unknown.
    if (result == plat::WaitResult::Exited) FetchExitCode();
    return result;
}

void CProcess::Stop(uint32_t ms) {
    if (!m_process.Valid()) return;
    ms = std::max(ms, kMinimumStopWaitMs);
    // Wait(0) only polls, so a program that has already ended is neither asked nor killed.
    if (m_process.Wait(0) != plat::WaitResult::Exited) {
        CloseWindowsOfProcess(m_process);
        if (m_process.Wait(ms) != plat::WaitResult::Exited) {
            LogInfo("TerminateProcess( %s)\n", m_command.c_str());
            m_process.Kill();
            m_process.Wait(kForcedEndWaitMs);  // a child not reaped by then goes to the reaper
            // Set after the kill so that FetchExitCode, run by Clear, keeps this value.
            m_exitCode = kExitCodeTerminated;
        }
    }
    // Clear closes the handle but keeps m_exitCode and m_lastError, so both stay readable after
    // Stop.
    Clear();
}

void CProcess::CloseHandles() {
    m_userToken.reset();
    // The exit code is fetched before Close, while the handle can still report it.
    FetchExitCode();
    m_process.Close();
    m_processId = 0;
    m_threadId = 0;
}

void CProcess::Clear() {
    CloseHandles();
    m_desktop.clear();
    m_command.clear();
    m_arguments.clear();
    m_directory.clear();
    m_user.clear();
    m_domain.clear();
    m_password.clear();
}
