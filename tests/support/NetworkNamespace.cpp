/*
 * Runs test code in a fresh network namespace inside a forked child that has its own loopback
 * interface, and reads a TCP counter from /proc. The child reports through its exit code. Code 77
 * means no namespace could be made, which the parent turns into an empty optional; any other code
 * comes back as the body returned it.
 */
#include "tests/support/NetworkNamespace.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <net/if.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The child's exit code when no namespace could be made.
constexpr int kNoNamespace = 77;

// A new network namespace starts with lo down. This reads lo's flags and sets IFF_UP while keeping
// the other flags.
bool LoopbackUp() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return up;
}

}  // namespace

bool EnterOwnNetworkNamespace() { return unshare(CLONE_NEWNET) == 0 && LoopbackUp(); }

std::optional<int> RunInOwnNetworkNamespace(const std::function<int()>& body, int timeoutSec) {
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        // _exit skips the atexit handlers and static destructors that the child copied from the
        // parent.
        if (!EnterOwnNetworkNamespace()) _exit(kNoNamespace);
        int code = 1;
        try {
            code = body();
        } catch (...) {
            code = 1;
        }
        // A body that returns 77 is reported as 1, so it cannot be taken for a missing namespace.
        _exit(code == kNoNamespace ? 1 : code);
    }
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (std::chrono::steady_clock::now() > end) {
            // The child is killed and then reaped, so no zombie remains. A timeout counts as a
            // failure, not as a missing namespace.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal counts as a failure.
    if (!WIFEXITED(status)) return 1;
    if (WEXITSTATUS(status) == kNoNamespace) return std::nullopt;
    return WEXITSTATUS(status);
}

long ListenOverflows() {
    // The file holds pairs of lines, names then values, for the calling process's namespace. The
    // function returns -1 when no TcpExt line names ListenOverflows.
    std::ifstream file("/proc/net/netstat");
    std::string names;
    std::string values;
    while (std::getline(file, names) && std::getline(file, values)) {
        if (names.rfind("TcpExt:", 0) != 0) continue;
        std::istringstream nameStream(names);
        std::istringstream valueStream(values);
        std::string name;
        std::string value;
        while (nameStream >> name && valueStream >> value) {
            if (name == "ListenOverflows") return std::stol(value);
        }
    }
    return -1;
}
