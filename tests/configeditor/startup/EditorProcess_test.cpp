// The editor as a whole program, started offscreen with every machine-wide
// place in a temporary folder: directly, and the way the console's
// "Konfiguration..." starts it, from the program folder beside the console.

#include "base/Paths.h"
#include "platform/ProgramPath.h"
#include "schooldata/AppPaths.h"
#include "schooldata/DataModule.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/EnvironmentFixture.h"
#include "tests/support/RecordingMessageBoxes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if !defined(ORV_EDITOR_PROGRAM) || !defined(ORV_CONSOLE_PROGRAM)
#error "ORV_EDITOR_PROGRAM and ORV_CONSOLE_PROGRAM must name the built programs"
#endif

// Passing this to posix_spawn gives the child the environment the fixture set up, including
// XDG_RUNTIME_DIR.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using orvtest::WaitUntil;

// These limits only bound the waits, so a fast run does not wait this long.
constexpr auto kStartLimit = std::chrono::seconds(30);  // generous: sanitizers and a busy machine
constexpr auto kEndLimit = std::chrono::seconds(30);

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // The error_code overload does not throw: a missing file or an unreadable /proc link gives
    // false.
    return fs::equivalent(a, b, error) && !error;
}

// The processes whose parent is this test program and whose program file is
// path.
std::vector<pid_t> ChildrenRunning(const std::string& path) {
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return children;
    while (const dirent* entry = ::readdir(proc)) {
        // Entries that are not numbers, such as "self", give 0 from atoi and are skipped.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The parent follows the state, after the name's closing parenthesis.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        // Only direct children of this test process count, and only when their program file is the
        // same file as path.
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == ::getpid() &&
            IsSameFile("/proc/" + std::to_string(pid) + "/exe", path))
            children.push_back(pid);
    }
    ::closedir(proc);
    return children;
}

class EditorProcessTest : public orvtest::EnvironmentFixture {
protected:
    void SetUp() override {
        EnvironmentFixture::SetUp();
        // The runtime folder is private to the test and made owner-only, as the XDG base directory
        // rules require of a runtime directory.
        env().Set("XDG_RUNTIME_DIR", root().Path("runtime"));
        root().MakeFolder("runtime");
        ::chmod(root().Path("runtime").c_str(), 0700);
    }
    void TearDown() override {
        // Clears the overrides set by a test so later tests see the real program path and no
        // arguments.
        plat::SetExecutablePathForTesting("");
        SetProgramArguments("", {});
        EnvironmentFixture::TearDown();
    }

    std::string DataDir() const { return root().Path("Daten Ä"); }
    bool WaitForEditorStart() const {
        // The settings are made by the start-up hook; the pages follow the
        // deferred start half a second after the window shows.
        const bool made = WaitUntil([&] { return fs::exists(DataDir() + "/OrvVandelK.xml"); }, kStartLimit);
        // The settings file shows only that start-up has begun. The extra 800 ms covers the
        // half-second deferred start with some slack.
        orvtest::SleepMs(800);
        return made;
    }
};

// One editor process, killed and reaped when the object goes, whatever the
// test did.
class EditorProcess {
public:
    explicit EditorProcess(const std::vector<std::string>& arguments) {
        std::vector<char*> argv = {const_cast<char*>(ORV_EDITOR_PROGRAM)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input is /dev/null so the child never reads the test's terminal.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // posix_spawn returns its error instead of setting errno. On failure pid_ becomes -1,
        // which Started reports.
        const int error = posix_spawn(&pid_, ORV_EDITOR_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            pid_ = -1;
    }
    ~EditorProcess() {
        // The kill is skipped once WaitForExit has reaped the child, since its pid may then belong
        // to another process.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            // waitpid is retried after an interrupting signal so the killed child is reaped rather
            // than left behind.
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    EditorProcess(const EditorProcess&) = delete;
    EditorProcess& operator=(const EditorProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    void Signal(int number) const { ::kill(pid_, number); }
    // The exit code, -signal when a signal ended it, nullopt while it runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit) {
        WaitUntil(
            [&] {
                int status = 0;
                // Polls without blocking. Once reaped, status_ stays set, so later calls report
                // the same result.
                if (::waitpid(pid_, &status, WNOHANG) == pid_)
                    status_ = status;
                return status_.has_value();
            },
            limit);
        if (!status_)
            return std::nullopt;
        // For example, exit(3) gives 3, and an end by SIGKILL gives -9.
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -WTERMSIG(*status_);
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

TEST_F(EditorProcessTest, StartedWithAPathOfBlanksAndUmlautsItMakesItsDataAndEndsInOrderOnSigterm) {
    // The path with its blanks and umlaut is passed unquoted as one argument.
    EditorProcess editor({"/path=" + DataDir()});
    ASSERT_TRUE(editor.Started());
    ASSERT_TRUE(WaitForEditorStart());
    EXPECT_TRUE(fs::is_directory(DataDir() + "/Schulen"));
    // A zero limit only checks that the editor is still running once it has started.
    EXPECT_FALSE(editor.WaitForExit(std::chrono::milliseconds(0)).has_value());
    editor.Signal(SIGTERM);
    // Exit code 0 means the editor handled SIGTERM and shut down in order. Had the signal ended
    // it, the result would be -15.
    EXPECT_EQ(editor.WaitForExit(kEndLimit), 0);
    // The editor loads no system configuration, so it makes none either.
    EXPECT_FALSE(fs::exists(CommonAppData() + "/ORV/Vandel/OrvVandel.xml"));
}

TEST_F(EditorProcessTest, ConsolesKonfigurationFindsTheEditorBesideItAndWaitsForIt) {
    orvtest::RecordingMessageBoxes boxes;
    // The program then believes it is the console, so setupApplicationDirectorys looks for the
    // editor in the console's folder.
    plat::SetExecutablePathForTesting(ORV_CONSOLE_PROGRAM);
    SetProgramArguments(ORV_CONSOLE_PROGRAM, {"/path=" + DataDir()});
    ASSERT_TRUE(setupApplicationDirectorys());
    EXPECT_TRUE(IsSameFile(glbConfigProgram, ORV_EDITOR_PROGRAM)) << glbConfigProgram;
    EXPECT_EQ(ExtractDirectory(glbConfigProgram), ExtractDirectory(ORV_CONSOLE_PROGRAM));

    TglbDataModule dataModule;
    std::atomic<bool> ended{false};
    std::thread console([&] {
        // StartConfigProgram blocks until the editor ends, so it runs on its own thread and sets
        // ended afterwards.
        dataModule.StartConfigProgram();
        ended = true;
    });
    const bool started = WaitForEditorStart();
    EXPECT_FALSE(ended) << "the console did not wait for the editor";
    std::vector<pid_t> editors = ChildrenRunning(ORV_EDITOR_PROGRAM);
    EXPECT_EQ(editors.size(), 1u);
    for (pid_t pid : editors)
        ::kill(pid, SIGTERM);
    EXPECT_TRUE(WaitUntil([&] { return ended.load(); }, kEndLimit));
    // If the console never returned, the editors are killed so that join cannot hang.
    if (!ended)
        for (pid_t pid : ChildrenRunning(ORV_EDITOR_PROGRAM))
            ::kill(pid, SIGKILL);
    console.join();
    // This is checked only after cleanup, so a failed start still ends the editor and the thread.
    EXPECT_TRUE(started);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
