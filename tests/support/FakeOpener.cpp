#include "tests/support/FakeOpener.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

namespace orvtest {

namespace {

constexpr std::chrono::seconds kWaitAtMost{10};

}  // namespace

FakeOpener::FakeOpener(int exitCode) {
    if (const char* path = std::getenv("PATH")) oldPath_ = path;
    folder_.MakeFolder("bin");
    folder_.MakeFolder("calls");
    if (exitCode != kMissing) {
        // Shell built-ins only: the PATH leads nowhere else. A start is
        // complete once its "done" mark is there; the mark carries the
        // number of starts completed before it, since process ids wrap
        // around and say nothing of the order.
        const std::string calls = folder_.Path("calls");
        folder_.WriteFile("bin/xdg-open", "#!/bin/sh\n"
                                          "printf '%s\\0' \"$@\" > '" + calls + "/call.'$$\n"
                                          "n=0\n"
                                          "for mark in '" + calls + "'/done.*; do [ -e \"$mark\" ] && n=$((n+1)); done\n"
                                          ": > '" + calls + "/done.'$n.$$\n"
                                          "exit " + std::to_string(exitCode) + "\n");
        std::filesystem::permissions(folder_.Path("bin/xdg-open"), std::filesystem::perms::owner_all);
    }
    setenv("PATH", folder_.Path("bin").c_str(), 1);
}

FakeOpener::~FakeOpener() {
    if (oldPath_)
        setenv("PATH", oldPath_->c_str(), 1);
    else
        unsetenv("PATH");
}

std::vector<std::vector<std::string>> FakeOpener::Calls() const {
    std::vector<std::vector<std::string>> calls;
    // In the order of the starts: by the starts completed before each
    // ("done.<count>.<process id>"); the process id only parts starts that
    // overlapped.
    std::vector<std::pair<long, long>> done;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path("calls"))) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("done.")) continue;
        const size_t dot = name.find('.', 5);
        if (dot == std::string::npos) continue;
        done.emplace_back(std::stol(name.substr(5, dot - 5)), std::stol(name.substr(dot + 1)));
    }
    std::sort(done.begin(), done.end());
    for (const auto& [before, process] : done) {
        const std::string pid = std::to_string(process);
        std::ifstream in(folder_.Path("calls/call." + pid), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> arguments;
        size_t start = 0;
        for (size_t end = bytes.find('\0'); end != std::string::npos; end = bytes.find('\0', start)) {
            arguments.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
        calls.push_back(arguments);
    }
    return calls;
}

std::vector<std::vector<std::string>> FakeOpener::WaitForCalls(size_t count, const std::function<void()>& pump) const {
    const auto until = std::chrono::steady_clock::now() + kWaitAtMost;
    for (;;) {
        std::vector<std::vector<std::string>> calls = Calls();
        if (calls.size() >= count || std::chrono::steady_clock::now() >= until) return calls;
        if (pump) pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace orvtest
