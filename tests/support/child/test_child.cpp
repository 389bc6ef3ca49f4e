// A small program for the tests of starting, watching and ending programs.
// It runs its commands in order:
//   record FILE   append one line: every argument, separated by 0x1F
//   fds FILE      write the numbers of its open descriptors, one a line
//   ignore-term   ignore SIGTERM from now on
//   term-exit N   exit with code N on SIGTERM
//   ready FILE    create FILE (the test knows the commands before it have run)
//   sleep MS      sleep, in steps, for MS milliseconds
//   exit N        exit with code N
// Without an "exit" it ends with code 0 after its last command.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int g_termExitCode = 0;

void OnTerm(int) { _exit(g_termExitCode); }

bool WriteAll(const char* path, const std::string& text, bool append) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

std::string OpenDescriptors() {
    std::string text;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return text;
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        if (std::atoi(entry->d_name) == own) continue;
        text += entry->d_name;
        text += '\n';
    }
    closedir(dir);
    return text;
}

void SleepMs(long ms) {
    while (ms > 0) {
        const long step = ms > 50 ? 50 : ms;
        timespec t{0, step * 1000000L};
        nanosleep(&t, nullptr);
        ms -= step;
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string command = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (command == "record") {
            std::string line;
            for (int j = 1; j < argc; ++j) {
                if (j > 1) line += '\x1f';
                line += argv[j];
            }
            WriteAll(value, line + "\n", true);
            ++i;
        } else if (command == "fds") {
            WriteAll(value, OpenDescriptors(), false);
            ++i;
        } else if (command == "ignore-term") {
            signal(SIGTERM, SIG_IGN);
        } else if (command == "term-exit") {
            g_termExitCode = std::atoi(value);
            signal(SIGTERM, OnTerm);
            ++i;
        } else if (command == "ready") {
            WriteAll(value, "", false);
            ++i;
        } else if (command == "sleep") {
            SleepMs(std::atol(value));
            ++i;
        } else if (command == "exit") {
            return std::atoi(value);
        }
    }
    return 0;
}
