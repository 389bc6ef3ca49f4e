/*
 * Works out the running program's path from three sources tried in order: a process-wide test
 * override guarded by a mutex, then an environment variable, then the /proc/self/exe link read by
 * ReadProcExe. RunningExecutablePath skips both overrides. IsRunningExecutable compares a file
 * with /proc/self/exe by device and inode, so a hard link or symlink to the running file also
 * matches.
 */
#include "platform/ProgramPath.h"

#include <cstdlib>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr const char* kOwnExecutable = "/proc/self/exe";

std::mutex& OverrideLock() {
    static std::mutex lock;  // guards TestOverride()
    return lock;
}

std::string& TestOverride() {
    static std::string path;
    return path;
}

std::string ReadProcExe() {
    // readlink writes no terminating NUL and cuts a long target silently, so a result that fills
    // the buffer is treated as cut off: 4096 bytes read means retry with 8192.
    std::string buffer(4096, '\0');
    for (;;) {
        ssize_t length = readlink(kOwnExecutable, buffer.data(), buffer.size());
        if (length < 0) return "";
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            break;
        }
        buffer.resize(buffer.size() * 2);  // cut off: try again with more room
    }
    // An executable replaced while running (an update) reads as "<path> (deleted)".
    static constexpr std::string_view kDeleted = " (deleted)";
    if (buffer.size() > kDeleted.size() && buffer.ends_with(kDeleted)) buffer.resize(buffer.size() - kDeleted.size());
    return buffer;
}

}  // namespace

std::string ExecutablePath() {
    {
        // The lock is held only while the override is read; the environment and /proc lookups run
        // without it.
        std::lock_guard guard(OverrideLock());
        if (!TestOverride().empty()) return TestOverride();
    }
    // An empty variable counts as unset.
    if (const char* path = std::getenv(kProgramPathVariable); path != nullptr && path[0] != '\0') return path;
    return ReadProcExe();
}

void SetExecutablePathForTesting(const std::string& path) {
    std::lock_guard guard(OverrideLock());
    TestOverride() = path;
}

std::string RunningExecutablePath() { return ReadProcExe(); }

bool IsRunningExecutable(const std::string& path) {
    struct stat file {};
    struct stat own {};
    return !path.empty() && stat(path.c_str(), &file) == 0 && stat(kOwnExecutable, &own) == 0 &&
           file.st_dev == own.st_dev && file.st_ino == own.st_ino;
}

std::string ProgramDirectoryOverride() {
    const char* folder = std::getenv(kProgramDirVariable);
    return folder != nullptr ? folder : "";
}

}  // namespace plat
