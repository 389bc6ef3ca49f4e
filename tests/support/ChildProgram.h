#pragma once
// A private copy of the test child program (tests/support/child) under a name
// of its own, so that the search for running programs by name finds only what
// this test started, also while other tests run in parallel. Whatever still
// runs under that name is killed when the object goes.

#include "tests/support/TempDir.h"

#include <chrono>
#include <string>
#include <vector>

namespace orvtest {

class ChildProgram {
public:
    // Copies the child into a new temporary folder as "<stem>_<unique>".
    explicit ChildProgram(const std::string& stem = "orvchild");
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    const std::string& path() const { return path_; }  // the program file
    const std::string& name() const { return name_; }  // its file name
    const TempDir& folder() const { return folder_; }

    // The pids of the running copies.
    std::vector<int> Running() const;
    // Kills every running copy and waits (bounded) until they are gone.
    void KillAll() const;

private:
    TempDir folder_;
    std::string name_;
    std::string path_;
};

// Polls until the file exists; false after the time limit (as WaitUntil's).
bool WaitForFile(const std::string& path, std::chrono::milliseconds limit = std::chrono::seconds(120));

void SleepMs(int ms);

// Polls until pred() holds; false after the time limit, whose default only
// keeps a fault from hanging the run, not a loaded machine from being slow.
template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        SleepMs(10);
    }
    return true;
}

// The lines that the child's "record" command wrote, each split into its arguments.
std::vector<std::vector<std::string>> ReadRecords(const std::string& path);

}  // namespace orvtest
