/*
 * Turns termination signals into state an event loop can read: Install creates a non-blocking pipe
 * and sets one handler for each signal in kSignals, and Notify records the signal and writes its
 * number as a byte. InstallTerminationSignals runs Install once.
 */
#include "platform/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

namespace {

// Lock-free atomics: the only state a signal handler may touch.
std::atomic<int> g_readFd{-1};
std::atomic<int> g_writeFd{-1};
std::atomic<bool> g_requested{false};
std::atomic<int> g_lastSignal{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void Notify(int signalNumber) {
    // The write below may change errno for the code the signal interrupted.
    const int savedErrno = errno;
    g_lastSignal.store(signalNumber);
    g_requested.store(true);
    // The flag is stored before the byte, so a loop woken by the byte sees the request.
    const int fd = g_writeFd.load();
    if (fd != -1) {
        const char byte = static_cast<char>(signalNumber);
        // A full pipe already holds a wake-up; nothing is lost.
        [[maybe_unused]] ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void OnSignal(int signalNumber) { Notify(signalNumber); }

bool Install() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // The descriptors are stored before any handler is set, so a handler never finds -1.
    g_readFd.store(fds[0]);
    g_writeFd.store(fds[1]);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int signalNumber : kSignals)
        ok = ::sigaction(signalNumber, &action, nullptr) == 0 && ok;
    return ok;
}

}  // namespace

bool InstallTerminationSignals() {
    // A function-local static runs Install once, even across threads.
    static const bool installed = Install();
    return installed;
}

int TerminationSignalFd() { return g_readFd.load(); }

void DrainTerminationSignalFd() {
    const int fd = g_readFd.load();
    if (fd == -1)
        return;
    char buffer[64];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            continue;
        if (got < 0 && errno == EINTR)
            continue;
        return;
    }
}

bool TerminationRequested() { return g_requested.load(); }

int LastTerminationSignal() { return g_lastSignal.load(); }

void RequestTermination() { Notify(0); }

}  // namespace plat
