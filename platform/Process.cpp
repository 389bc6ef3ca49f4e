/*
 * Starts, watches and finds processes through pidfds. Spawn starts a program with posix_spawn, or
 * with fork and exec when it must run as another user or group, and then opens a pidfd for the
 * child; Wait and WaitOrEvent poll that pidfd and Reap collects the exit status. A child handle
 * closed before its child was reaped hands the pidfd to the process-wide Reaper, whose detached
 * thread collects such children. FindProcessesByExe scans /proc, compares each executable path
 * with a folded name and attaches to the matches.
 */
#include "platform/Process.h"

#include "platform/EventFd.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <utility>
#include <unistd.h>

extern char** environ;

namespace plat {
namespace {

// Called through syscall with flags 0. A pidfd names the process itself, so a wait or signal
// through it cannot reach a later process that reuses the id.
int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

int PidfdSendSignal(int pidfd, int signalNumber) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signalNumber, nullptr, 0));
}

// Adds FD_CLOEXEC to the descriptor flags already set; if F_GETFD fails the descriptor is left as
// it is.
void SetCloseOnExec(int fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// For a normal exit si_status is the exit code; for a death by signal it is the signal, placed
// above 128 as shells report it: SIGKILL (9) gives 137.
int DecodeStatus(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return info.si_status;
    return 128 + info.si_status;  // killed or dumped
}

// Children whose owner let go while they ran: one thread waits for all of them,
// so none stays a zombie. Its data is never destroyed, because the thread may
// outlive the static destructors at exit.
class Reaper {
public:
    // Made once with new and never deleted; the initialization of a function-local static runs
    // once, even with several threads.
    static Reaper& Instance() {
        static Reaper* reaper = new Reaper;
        return *reaper;
    }

    // Takes ownership of the pidfd. The first call creates the wake event and starts the thread;
    // if the thread cannot start, m_started stays false and a later Adopt tries again. The event
    // is signalled on every call so that a Loop blocked in poll rebuilds its list with the new
    // descriptor.
    void Adopt(int pidfd) {
        std::lock_guard lock(m_mutex);
        m_fds.push_back(pidfd);
        if (!m_started) {
            m_wake = CreateEventFd();
            try {
                std::thread(&Reaper::Loop, this).detach();
                m_started = true;
            } catch (const std::system_error&) {
                // Without the thread the child is reaped when we exit.
            }
        }
        SignalEventFd(m_wake);
    }

private:
    void Loop() {
        for (;;) {
            // The list is copied under the lock and polled without it, so Adopt can add
            // descriptors meanwhile; entry 0 is the wake event.
            std::vector<pollfd> polls;
            {
                std::lock_guard lock(m_mutex);
                polls.push_back({m_wake, POLLIN, 0});
                for (int fd : m_fds) polls.push_back({fd, POLLIN, 0});
            }
            // The bound only keeps the thread alive-looking; events wake it.
            const int n = poll(polls.data(), polls.size(), 60000);
            // A real poll failure sleeps 100 ms before the next try so the thread does not spin;
            // EINTR and time-outs just rebuild the list.
            if (n < 0 && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (n <= 0) continue;
            // Draining clears the signal from Adopt, so the next poll does not return for it
            // again.
            DrainEventFd(m_wake);
            std::lock_guard lock(m_mutex);
            for (size_t i = 1; i < polls.size(); ++i) {
                if (polls[i].revents == 0) continue;
                siginfo_t info{};
                // A readable pidfd means the child has ended; WNOHANG collects it without
                // blocking. Every entry with any revents, errors included, is closed and dropped
                // from the list.
                waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(polls[i].fd), &info, WEXITED | WNOHANG);
                close(polls[i].fd);
                std::erase(m_fds, polls[i].fd);
            }
        }
    }

    std::mutex m_mutex;  // guards m_fds and m_started
    std::vector<int> m_fds;
    bool m_started = false;
    int m_wake = -1;
};

// Destroys the attribute and file-action objects on every return path of SpawnSelf.
struct SpawnResources {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnResources() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnResources() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

// The pointers point into args' strings, so args must outlive the result unchanged; the trailing
// null ends the list for exec.
std::vector<char*> ArgvPointers(std::vector<std::string>& args) {
    std::vector<char*> pointers;
    for (auto& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Our environment with the values that belong to the user we start as.
std::vector<std::string> EnvironmentFor(const UserIdentity& identity) {
    // Each listed variable is dropped from the inherited environment and then added back with the
    // user's value; an empty value leaves it out. The bus address follows from the runtime folder:
    // /run/user/1000 gives unix:path=/run/user/1000/bus.
    const std::pair<const char*, std::string> replaced[] = {
        {"HOME", identity.home},
        {"USER", identity.name},
        {"LOGNAME", identity.name},
        {"SHELL", identity.shell},
        {"XDG_RUNTIME_DIR", identity.runtimeDir},
        {"DBUS_SESSION_BUS_ADDRESS", identity.runtimeDir.empty() ? "" : "unix:path=" + identity.runtimeDir + "/bus"},
        {"DISPLAY", identity.display},
    };
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        bool skip = false;
        for (const auto& [name, value] : replaced) {
            const size_t length = std::strlen(name);
            // Only NAME= itself matches, so HOMEDIR is kept when HOME is replaced.
            if (text.size() > length && text.substr(0, length) == name && text[length] == '=') skip = true;
        }
        if (!skip) env.emplace_back(text);
    }
    for (const auto& [name, value] : replaced)
        if (!value.empty()) env.push_back(std::string(name) + "=" + value);
    return env;
}

// Without a stdin descriptor the child reads /dev/null; stdout and stderr are inherited when none
// is given. Every signal is reset to its default, the mask is emptied and the child gets a new
// session; the environment is this process's own.
int SpawnSelf(const SpawnRequest& request, std::vector<std::string> args, pid_t& pid) {
    SpawnResources r;
    if (request.stdinFd >= 0) posix_spawn_file_actions_adddup2(&r.actions, request.stdinFd, 0);
    else posix_spawn_file_actions_addopen(&r.actions, 0, "/dev/null", O_RDONLY, 0);
    if (request.stdoutFd >= 0) posix_spawn_file_actions_adddup2(&r.actions, request.stdoutFd, 1);
    if (request.stderrFd >= 0) posix_spawn_file_actions_adddup2(&r.actions, request.stderrFd, 2);
    // A safety net behind close-on-exec: the console's sockets stay ours.
    posix_spawn_file_actions_addclosefrom_np(&r.actions, 3);
    if (!request.workdir.empty()) posix_spawn_file_actions_addchdir_np(&r.actions, request.workdir.c_str());
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&r.attributes, &all);
    posix_spawnattr_setsigmask(&r.attributes, &none);
    posix_spawnattr_setflags(&r.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    auto argv = ArgvPointers(args);
    // posix_spawn returns an error number instead of setting errno, which fits the 0-or-errno
    // result both spawn paths give.
    return posix_spawn(&pid, request.path.c_str(), &r.actions, &r.attributes, argv.data(), environ);
}

// Starting as another user needs fork and exec: posix_spawn cannot change the
// user. Everything the child needs is prepared before the fork; after it the
// child makes only async-signal-safe calls and reports a failure through a pipe.
int SpawnAs(const SpawnRequest& request, std::vector<std::string> args, const UserIdentity& identity, pid_t& pid) {
    // When 64 entries are too few, getgrouplist puts the needed count in groupCount; the buffer
    // grows and the call is repeated, and a second failure leaves the child with no supplementary
    // groups.
    int groupCount = 64;
    std::vector<gid_t> groups(static_cast<size_t>(groupCount));
    if (getgrouplist(identity.name.c_str(), identity.gid, groups.data(), &groupCount) < 0) {
        groups.resize(static_cast<size_t>(groupCount));
        if (getgrouplist(identity.name.c_str(), identity.gid, groups.data(), &groupCount) < 0) groupCount = 0;
    }
    groups.resize(static_cast<size_t>(groupCount));
    // Environment, argv and paths are built before the fork, since the child may not allocate.
    std::vector<std::string> envText = EnvironmentFor(identity);
    auto argv = ArgvPointers(args);
    auto envp = ArgvPointers(envText);
    const char* path = request.path.c_str();
    const char* workdir = request.workdir.empty() ? nullptr : request.workdir.c_str();

    int report[2];
    // The pipe is close-on-exec: a successful execve closes the child's end, so the parent's read
    // sees end-of-file, while a failure arrives as an int.
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (pid == 0) {
        int error = 0;
        const int in = request.stdinFd >= 0 ? request.stdinFd : open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (in < 0 || dup2(in, 0) < 0) error = errno;
        if (!error && request.stdoutFd >= 0 && dup2(request.stdoutFd, 1) < 0) error = errno;
        if (!error && request.stderrFd >= 0 && dup2(request.stderrFd, 2) < 0) error = errno;
        // Keep only the report pipe (as descriptor 3) beyond 0, 1, 2.
        if (!error && report[1] != 3 && dup3(report[1], 3, O_CLOEXEC) < 0) error = errno;
        // Closes everything above the report pipe, inherited sockets included, so after exec only
        // 0, 1 and 2 stay open.
        if (!error) closefrom(4);
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        // Handlers and the blocked mask survive fork and would pass through exec, so they are
        // reset; sigaction fails for SIGKILL and SIGSTOP, which have no handlers to reset.
        for (int s = 1; s < NSIG; ++s) sigaction(s, &defaults, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!error && setsid() < 0) error = errno;
        // Groups and group id go first, while the process still has the privilege that setresuid
        // gives up.
        if (!error && setgroups(groups.size(), groups.data()) != 0) error = errno;
        if (!error && setresgid(identity.gid, identity.gid, identity.gid) != 0) error = errno;
        if (!error && setresuid(identity.uid, identity.uid, identity.uid) != 0) error = errno;
        if (!error && workdir && chdir(workdir) != 0) error = errno;
        if (!error) execve(path, argv.data(), envp.data());
        if (!error) error = errno;
        // Reached only after a failure; _exit skips the parent's atexit handlers and stream
        // flushes.
        [[maybe_unused]] ssize_t n = write(3, &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t n;
    // 0 bytes means exec closed the pipe, a success; a whole int means the child failed and is
    // exiting.
    do n = read(report[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof error)) {
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED);  // it exits at once
        // A zero error read back still counts as failure, reported as ECHILD.
        return error ? error : ECHILD;
    }
    return 0;
}

// Upper case for a-z and the umlauts ä, ö, ü; "\" as "/".
std::string FoldName(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (c == '\\') c = '/';
        else if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < out.size()) {
            // Only the byte after a 0xC3 lead byte can change; the increment skips it so it is
            // never folded as a character of its own, and other multi-byte characters pass
            // unchanged.
            unsigned char& next = reinterpret_cast<unsigned char&>(out[i + 1]);
            if (next == 0xA4 || next == 0xB6 || next == 0xBC) next = static_cast<unsigned char>(next - 0x20);
            ++i;
        }
    }
    return out;
}

std::string_view WithoutExe(std::string_view name) {
    // Run on folded text, so only the upper-case suffix is checked.
    if (name.size() >= 4 && name.substr(name.size() - 4) == ".EXE") name.remove_suffix(4);
    return name;
}

std::string ReadLink(const std::string& path) {
    // A link that fills the whole 4096 bytes may be cut off and is refused. The kernel appends "
    // (deleted)" to the link of an executable that was removed or replaced; stripping it keeps the
    // path comparable.
    std::string buffer(4096, '\0');
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return "";
    buffer.resize(static_cast<size_t>(length));
    static constexpr std::string_view kDeleted = " (deleted)";
    if (buffer.ends_with(kDeleted)) buffer.resize(buffer.size() - kDeleted.size());
    return buffer;
}

// cmdline holds NUL-separated arguments; the added terminator makes the result stop at the first
// NUL, the first argument. Empty when the file is empty or cannot be read.
std::string ReadArgv0(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/cmdline";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    char buffer[4096];
    ssize_t n;
    do n = read(fd, buffer, sizeof buffer - 1);
    while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0) return "";
    buffer[n] = '\0';
    return buffer;
}

}  // namespace

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept { *this = std::move(other); }

// Close first lets go of what this handle held, possibly handing an unreaped child to the Reaper;
// the source is left holding no process.
ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    if (this == &other) return *this;
    Close();
    m_pidfd = std::exchange(other.m_pidfd, -1);
    m_pid = std::exchange(other.m_pid, 0);
    m_isChild = std::exchange(other.m_isChild, false);
    m_reaped = std::exchange(other.m_reaped, false);
    m_exitCode = std::exchange(other.m_exitCode, -1);
    return *this;
}

// An empty argv gets the program path as its only argument. SpawnAs runs only when the requested
// uid or gid differs from the effective ones.
int ProcessHandle::Spawn(const SpawnRequest& request, ProcessHandle& out) {
    out.Close();
    std::vector<std::string> args = request.argv;
    if (args.empty()) args.push_back(request.path);
    pid_t pid = 0;
    const bool other = request.identity && (request.identity->uid != geteuid() || request.identity->gid != getegid());
    const int error = other ? SpawnAs(request, std::move(args), *request.identity, pid)
                            : SpawnSelf(request, std::move(args), pid);
    if (error != 0) return error;
    const int fd = PidfdOpen(pid);
    if (fd < 0) {
        // Cannot happen for our own fresh child short of running out of
        // descriptors; wait for it rather than leave it unwatched.
        const int openError = errno;
        kill(pid, SIGKILL);
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED);
        return openError;
    }
    // m_isChild is set only here, so only spawned children are reaped through a handle; attached
    // processes are just watched.
    SetCloseOnExec(fd);
    out.m_pidfd = fd;
    out.m_pid = pid;
    out.m_isChild = true;
    return 0;
}

// Not our child: Reap does nothing for it and Close only closes the pidfd.
int ProcessHandle::Attach(pid_t pid, ProcessHandle& out) {
    out.Close();
    const int fd = PidfdOpen(pid);
    if (fd < 0) return errno;
    out.m_pidfd = fd;
    out.m_pid = pid;
    return 0;
}

// Does not block. For a child still running, waitid returns 0 with si_pid 0, which is why si_pid
// is checked before the status is taken.
void ProcessHandle::Reap() {
    if (!m_isChild || m_reaped) return;
    siginfo_t info{};
    int result;
    do result = waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(m_pidfd), &info, WEXITED | WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result == 0 && info.si_pid != 0) {
        m_reaped = true;
        m_exitCode = DecodeStatus(info);
    } else if (result < 0) {
        m_reaped = true;  // someone else reaped it; the status is lost
    }
}

WaitResult ProcessHandle::Wait(uint32_t ms) { return WaitOrEvent(-1, ms); }

// The remaining time is rounded up with ceil, so 0.4 ms left waits 1 ms instead of spinning with
// 0. The pidfd is checked first, so when both are ready the exit wins over the event.
WaitResult ProcessHandle::WaitOrEvent(int eventFd, uint32_t ms) {
    if (m_pidfd < 0) return WaitResult::Failed;
    if (m_reaped) return WaitResult::Exited;
    using Clock = std::chrono::steady_clock;
    const bool forever = ms == kWaitForever;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : ms);
    for (;;) {
        int waitMs = -1;
        if (!forever) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            waitMs = left <= 0 ? 0 : static_cast<int>(left > INT_MAX ? INT_MAX : left);
        }
        pollfd polls[2] = {{m_pidfd, POLLIN, 0}, {eventFd, POLLIN, 0}};
        const int n = poll(polls, eventFd >= 0 ? 2 : 1, waitMs);
        if (n < 0) {
            if (errno == EINTR) continue;
            return WaitResult::Failed;
        }
        if (n == 0) {
            // A poll time-out before the deadline, possible after a slice was clamped, waits
            // again.
            if (!forever && Clock::now() >= deadline) return WaitResult::Timeout;
            continue;
        }
        if (polls[0].revents != 0) {
            Reap();
            return WaitResult::Exited;
        }
        if (eventFd >= 0 && polls[1].revents != 0) return WaitResult::Event;
    }
}

// Once reaped the process is gone, so no signal is tried.
bool ProcessHandle::Signal(int signalNumber) {
    if (m_pidfd < 0 || m_reaped) return false;
    return PidfdSendSignal(m_pidfd, signalNumber) == 0;
}

bool ProcessHandle::RequestEnd() { return Signal(SIGTERM); }

bool ProcessHandle::Kill() { return Signal(SIGKILL); }

// A child that has ended is reaped on the spot; one still running has its pidfd given to the
// Reaper, which then owns and closes it. m_exitCode is left as it was.
void ProcessHandle::Close() {
    if (m_pidfd < 0) return;
    if (m_isChild && !m_reaped) Reap();
    if (m_isChild && !m_reaped) {
        Reaper::Instance().Adopt(m_pidfd);
    } else {
        close(m_pidfd);
    }
    m_pidfd = -1;
    m_pid = 0;
    m_isChild = false;
    m_reaped = false;
}

// When /proc/PID/exe cannot be read, as for another user's process, the first command-line
// argument is used, which may be relative or a bare name.
std::string ProcessExePath(pid_t pid) {
    std::string path = ReadLink("/proc/" + std::to_string(pid) + "/exe");
    if (!path.empty()) return path;
    return ReadArgv0(pid);
}

// Both sides are folded and lose a trailing .EXE, then the path must end with the wanted name:
// /usr/bin/tool matches Tool.exe. Only the tail is compared, so a shorter name such as "ool"
// matches as well.
bool ExeNameMatches(std::string_view path, std::string_view wanted) {
    const std::string foldedPath = FoldName(path);
    const std::string foldedWanted = FoldName(wanted);
    const std::string_view p = WithoutExe(foldedPath);
    const std::string_view w = WithoutExe(foldedWanted);
    return !w.empty() && p.ends_with(w);
}

std::vector<ProcessHandle> FindProcessesByExe(std::string_view wanted, size_t maxCount) {
    std::vector<ProcessHandle> found;
    std::string name(wanted);
    // /proc names the program by its real path, links resolved.
    if (name.find('/') != std::string::npos) {
        // realpath succeeds only for an existing path; otherwise the name is compared as given.
        if (char* real = realpath(name.c_str(), nullptr)) {
            name = real;
            std::free(real);
        }
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("/proc"), closedir);
    if (!dir) return found;
    // Without root, only processes whose /proc folder belongs to the real user id are considered.
    const bool root = geteuid() == 0;
    const uid_t self = getuid();
    const pid_t own = getpid();
    while (const dirent* entry = readdir(dir.get())) {
        // A maxCount of 0 returns nothing.
        if (found.size() >= maxCount) break;
        char* end = nullptr;
        const long value = std::strtol(entry->d_name, &end, 10);
        // Only all-digit folder names are process ids; this process itself is skipped.
        if (end == entry->d_name || *end != '\0' || value <= 0 || value == own) continue;
        const pid_t pid = static_cast<pid_t>(value);
        if (!root) {
            struct stat info {};
            if (stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0 || info.st_uid != self) continue;
        }
        if (!ExeNameMatches(ProcessExePath(pid), name)) continue;
        ProcessHandle handle;
        if (ProcessHandle::Attach(pid, handle) != 0) continue;
        // The id may have passed to another program between the read and the open.
        if (!ExeNameMatches(ProcessExePath(pid), name) || handle.HasEnded()) continue;
        found.push_back(std::move(handle));
    }
    return found;
}

}  // namespace plat
