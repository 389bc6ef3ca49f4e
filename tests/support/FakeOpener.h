#pragma once
// A stand-in for the desktop's opener: a script named xdg-open in a folder
// of its own, which is the whole PATH while the object lives (the old PATH
// is put back at the end). Each start notes its arguments and ends with the
// exit code given. Without a script the PATH holds no opener at all.
// setenv is not thread-safe: make and end it while the test runs no threads.

#include "tests/support/TempDir.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvtest {

class FakeOpener {
public:
    static constexpr int kMissing = -1;

    // exitCode kMissing: the PATH holds no opener.
    explicit FakeOpener(int exitCode = 0);
    ~FakeOpener();
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // The arguments of every start that has ended, one list per start.
    std::vector<std::vector<std::string>> Calls() const;
    // Waits (running pump between looks, at most about ten seconds) until
    // count starts have ended; their arguments.
    std::vector<std::vector<std::string>> WaitForCalls(size_t count, const std::function<void()>& pump = {}) const;

private:
    TempDir folder_;
    std::optional<std::string> oldPath_;
};

}  // namespace orvtest
