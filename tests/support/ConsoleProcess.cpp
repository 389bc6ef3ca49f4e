/*
 * Runs the console as a child process for the process tests and picks ports for it. The
 * constructor spawns the program with only the given environment, with stdin from /dev/null and
 * stdout and stderr appended to one file. Poll reaps the child without blocking and stores its
 * wait status, which Running, WaitForExit and the destructor read. ConsoleEnvironment builds an
 * environment in which every place the program looks up lies in a temporary folder.
 * FreeLoopbackPort draws random ports below the system's ephemeral range until one can be bound.
 */
#include "tests/support/ConsoleProcess.h"

#include "tests/support/ChildProgram.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvtest {

// Ports below this are left to the machine's services.
constexpr int kLowestTestPort = 10000;

ConsoleProcess::ConsoleProcess(const std::string& program, const std::vector<std::string>& environment,
                               const std::string& outputFile, const std::string& invokedAs) {
    // envp points into the caller's strings, which stay alive until posix_spawn returns within
    // this call.
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    std::string name = invokedAs.empty() ? program : invokedAs;
    char* argv[] = {name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in order: fd 1 is opened on the output file first, then duplicated to fd 2,
    // so stdout and stderr share one file; O_APPEND keeps whatever the file already held.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number rather than setting errno; pid_ -1 then makes Started
    // false, and every other method skips the process.
    if (error != 0) pid_ = -1;
}

ConsoleProcess::~ConsoleProcess() {
    // Only a child that has not been reaped yet is killed; waitpid is retried on EINTR so that the
    // killed child is always reaped.
    if (pid_ > 0 && !exitStatus_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool ConsoleProcess::Running() {
    Poll();
    return pid_ > 0 && !exitStatus_;
}

void ConsoleProcess::Signal(int signalNumber) const {
    if (pid_ > 0) ::kill(pid_, signalNumber);
}

std::optional<int> ConsoleProcess::WaitForExit(std::chrono::milliseconds limit) {
    // Running calls Poll, which reaps the child, so exitStatus_ is filled in once the wait sees
    // the process end.
    WaitUntil([this] { return !Running(); }, limit);
    if (!exitStatus_) return std::nullopt;
    // A normal exit(3) gives 3; a process ended by SIGKILL (9) gives -9.
    if (WIFEXITED(*exitStatus_)) return WEXITSTATUS(*exitStatus_);
    return -WTERMSIG(*exitStatus_);
}

void ConsoleProcess::Poll() {
    if (pid_ <= 0 || exitStatus_) return;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so the status is stored only once it
    // is actually reaped.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) exitStatus_ = status;
}

std::vector<std::string> ConsoleEnvironment(const TempDir& dir, const std::string& programFolder) {
    // The mutex prefix holds the test process id and the folder path, so the consoles of different
    // tests and runs get different names.
    std::vector<std::string> env = {
        "HOME=" + dir.Path("home"),
        "XDG_CONFIG_HOME=" + dir.Path("home/.config"),
        "XDG_DATA_HOME=" + dir.Path("home/.local/share"),
        "XDG_CACHE_HOME=" + dir.Path("home/.cache"),
        "XDG_RUNTIME_DIR=" + dir.Path("runtime"),
        "TMPDIR=" + dir.Path("tmp"),
        "ORV_COMMON_APPDATA=" + dir.Path("common"),
        "ORV_REGISTRY_ROOT=" + dir.Path("registry"),
        "ORV_MUTEX_PREFIX=orvtest/" + std::to_string(::getpid()) + "/" + dir.path() + "/",
        "ORV_PROGRAM_PATH=" + dir.Path(programFolder + "/OrvVandelL"),
        "ORV_PROGRAM_DIR=" + dir.Path(programFolder),
        "ORV_REMOVABLE_ROOTS=" + dir.Path("media"),
        "QT_QPA_PLATFORM=offscreen",
        "TZ=UTC",
        "LANG=C.UTF-8",
    };
    // Of the machine's environment only PATH and the sanitizer options are passed on.
    for (const char* inherited : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(inherited)) env.push_back(std::string(inherited) + "=" + value);
    return env;
}

namespace {

// The lowest port the system gives out on its own (to client sockets and to
// a bind to port 0).
int EphemeralLow() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    int high = 0;
    // The file holds "low high". Its low bound is used only when it was read and lies above
    // kLowestTestPort; otherwise 32768 is used. The pick range is therefore never empty: with the
    // fallback it is 10000 to 32767.
    if (range >> low >> high && low > kLowestTestPort) return low;
    return 32768;
}

bool CanBind(int type, int port) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Binding INADDR_ANY makes a port that is taken on any local address count as busy.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The socket is closed at once: the port is only tested, not held.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

}  // namespace

// Chosen below the range of ports the system gives out itself: the tests
// that open a thousand client connections at a time take their ports from
// that range, and one of them could take a port chosen there before the
// console binds it.
int FreeLoopbackPort(int type) {
    // One generator per thread, seeded once, so repeated calls do not reseed.
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(kLowestTestPort, EphemeralLow() - 1);
    for (int i = 0; i < 200; ++i) {
        const int port = pick(random);
        if (CanBind(type, port)) return port;
    }
    // 0 after 200 failed picks.
    return 0;
}

}  // namespace orvtest
