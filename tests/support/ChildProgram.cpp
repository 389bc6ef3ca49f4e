/*
 * Makes a private copy of the test child program under a unique name and manages the processes
 * started from it. The name joins the stem, this process's pid and a counter, so copies made in
 * parallel test processes, or repeatedly within one, do not collide. Running and KillAll find
 * processes by the copy's path.
 */
#include "tests/support/ChildProgram.h"

#include "platform/Process.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace orvtest {
namespace fs = std::filesystem;

namespace {
// The counter is atomic, so copies made on different threads of this process still get distinct
// numbers.
std::atomic<int> g_counter{0};
}

#ifndef ORV_TEST_CHILD
#error "ORV_TEST_CHILD must name the test child program"
#endif

ChildProgram::ChildProgram(const std::string& stem) {
    name_ = stem + "_" + std::to_string(getpid()) + "_" + std::to_string(g_counter++);
    path_ = folder_.Path(name_);
    std::error_code error;
    // Without the copy no test using it can start, so a failed copy aborts the whole run.
    fs::copy_file(ORV_TEST_CHILD, path_, error);
    if (error) {
        std::fprintf(stderr, "ChildProgram: cannot copy %s: %s\n", ORV_TEST_CHILD, error.message().c_str());
        std::abort();
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
}

ChildProgram::~ChildProgram() { KillAll(); }

std::vector<int> ChildProgram::Running() const {
    std::vector<int> pids;
    for (auto& handle : plat::FindProcessesByExe(path_, 1000)) pids.push_back(handle.Pid());
    return pids;
}

void ChildProgram::KillAll() const {
    // Repeats at most 50 rounds until the search finds nothing. Each round kills what it finds and
    // waits up to 1000 ms for each process, and after the last round the method returns silently.
    for (int round = 0; round < 50; ++round) {
        auto found = plat::FindProcessesByExe(path_, 1000);
        if (found.empty()) return;
        for (auto& handle : found) {
            handle.Signal(SIGKILL);
            handle.Wait(1000);
        }
    }
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool WaitForFile(const std::string& path, std::chrono::milliseconds limit) {
    return WaitUntil([&] { return fs::exists(path); }, limit);
}

std::vector<std::vector<std::string>> ReadRecords(const std::string& path) {
    std::vector<std::vector<std::string>> records;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> args;
        std::string arg;
        std::istringstream fields(line);
        while (std::getline(fields, arg, '\x1f')) args.push_back(arg);
        // getline drops an empty last field after a trailing 0x1F separator, so that field is
        // added back: "a\x1fb\x1f" gives a, b and an empty string.
        if (!line.empty() && line.back() == '\x1f') args.emplace_back();
        records.push_back(args);
    }
    return records;
}

}  // namespace orvtest
