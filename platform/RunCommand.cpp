/*
 * Runs a command with its standard input, output and error tied to three pipes, then moves bytes
 * through them under one deadline. RunCommand opens the pipes, starts the child through
 * ProcessHandle::Spawn, closes the child's ends in this process and hands the rest to Pump, which
 * polls until both outputs close or time runs out. Whatever time is left goes to waiting for the
 * exit; on time-out the child is killed and waited for within a fixed grace. FindInSearchPath
 * stands apart and only scans $PATH.
 */
#include "platform/RunCommand.h"

#include "platform/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr uint32_t kKillGraceMs = 1000;

// Owns both ends of one pipe; each Close sets its end to -1, so a second close does nothing and
// poll skips that end.
struct Pipe {
    int read = -1;
    int write = -1;
    bool Open() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void CloseRead() { if (read >= 0) close(read); read = -1; }
    void CloseWrite() { if (write >= 0) close(write); write = -1; }
    ~Pipe() { CloseRead(); CloseWrite(); }
};

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Moves data between the pipes and the command until both outputs are closed
// or the deadline passes; false on time-out.
bool Pump(Pipe& in, Pipe& out, Pipe& err, const std::string& input, CommandResult& result,
          std::chrono::steady_clock::time_point deadline) {
    size_t written = 0;
    if (input.empty()) in.CloseWrite();
    char buffer[4096];
    while (out.read >= 0 || err.read >= 0) {
        // Rounded up, so 0.4 ms left waits 1 ms instead of ending early at 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd polls[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
        const int n = poll(polls, 3, static_cast<int>(left));
        if (n < 0 && errno != EINTR) return false;
        // EINTR and a poll time-out both loop back; the time-out then returns false at the check
        // above.
        if (n <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (polls[i].revents == 0) continue;
            Pipe& pipe = i == 0 ? out : err;
            std::string& text = i == 0 ? result.output : result.errors;
            const ssize_t got = read(pipe.read, buffer, sizeof buffer);
            if (got > 0) {
                // Output past the cap is still read and dropped, so the command never stalls on a
                // full pipe: with 1048000 bytes kept, a 4096-byte read appends 576.
                text.append(buffer, static_cast<size_t>(std::min<size_t>(got, kMaxCommandOutput - std::min(kMaxCommandOutput, text.size()))));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                pipe.CloseRead();
            }
        }
        if (in.write >= 0 && polls[2].revents != 0) {
            const ssize_t put = (polls[2].revents & POLLOUT) ? write(in.write, input.data() + written, input.size() - written) : -1;
            if (put > 0) written += static_cast<size_t>(put);
            if (put < 0 && errno != EINTR && errno != EAGAIN) in.CloseWrite();
            // Closing after the last byte gives the command end-of-file on its input.
            if (written >= input.size()) in.CloseWrite();
        }
    }
    return true;
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input, uint32_t timeoutMs) {
    CommandResult result;
    if (argv.empty()) {
        result.startError = EINVAL;
        return result;
    }
    Pipe in, out, err;
    if (!in.Open() || !out.Open() || !err.Open()) {
        result.startError = errno;
        return result;
    }
    // Only the input end needs non-blocking writes; a write into a full pipe would otherwise stall
    // past the deadline.
    SetNonBlocking(in.write);
    SpawnRequest request;
    request.path = argv[0];
    request.argv = argv;
    request.stdinFd = in.read;
    request.stdoutFd = out.write;
    request.stderrFd = err.write;
    ProcessHandle child;
    result.startError = ProcessHandle::Spawn(request, child);
    if (result.startError != 0) return result;
    // These ends now belong to the child; while this process held the output write ends, the
    // outputs would never reach end-of-file.
    in.CloseRead();
    out.CloseWrite();
    err.CloseWrite();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool finished = Pump(in, out, err, input, result, deadline);
    // Covers a time-out or an early end with input still unsent.
    in.CloseWrite();
    if (finished) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        finished = child.Wait(static_cast<uint32_t>(left > 0 ? left : 0)) == WaitResult::Exited;
    }
    if (!finished) {
        result.timedOut = true;
        child.Signal(SIGKILL);
        child.Wait(kKillGraceMs);
    }
    result.exitCode = child.ExitCode();
    return result;
}

std::string FindInSearchPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return "";
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    const std::string folders = path;
    size_t start = 0;
    // The <= lets an entry after a final colon be seen; empty entries, as in "/bin::/usr/bin", are
    // skipped, not read as the current folder.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            struct stat info {};
            // stat follows links; S_ISREG keeps out folders, which X_OK alone would let through.
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return "";
}

}  // namespace plat
