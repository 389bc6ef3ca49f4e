/*
 * Tests for CProcess and the free process helpers. They cover FindFile's search order, how
 * arguments are split, Wait and exit codes, the polite-then-forced stop, adopting a running copy,
 * stopping by name, and one-shot starts. Most tests start the ChildProgram helper and wait for its
 * ready file before stopping it or checking on it. An exit code of 128 plus a signal number is
 * expected for a program that ended by that signal. Explicit credentials are expected to be
 * refused.
 */
#include "base/Process.h"

#include "platform/ProgramPath.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/EnvironmentFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using orvtest::ChildProgram;

// Runs the test in another current folder and comes back.
class ScopedCurrentDirectory {
public:
    // Saves the current folder before changing it, so the destructor can go back.
    explicit ScopedCurrentDirectory(const std::string& folder) {
        char buffer[4096];
        // If getcwd fails, for example on a path longer than the 4096-byte buffer, "/" is used, so
        // the destructor always has a folder to return to.
        old_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    // chdir's result goes into an unused r and is not checked; if it fails, the test folder stays
    // current.
    ~ScopedCurrentDirectory() { [[maybe_unused]] int r = chdir(old_.c_str()); }

private:
    std::string old_;
};

class FindFileTest : public ::testing::Test {
protected:
    // program is published through plat::kProgramDirVariable and given through ORV_TEST_GIVEN.
    // current becomes the working folder inside the test. program/folder is a folder sitting where
    // a file name could match.
    void SetUp() override {
        dir_.MakeFolder("program");
        dir_.MakeFolder("current");
        dir_.MakeFolder("given");
        dir_.MakeFolder("program/folder");
        env_.Set(plat::kProgramDirVariable, dir_.Path("program"));
        env_.Set("ORV_TEST_GIVEN", dir_.Path("given"));
    }
    orvtest::TempDir dir_;
    orvtest::ScopedEnvironment env_;
};

TEST_F(FindFileTest, ResolvesCommandsInTheSpecifiedOrder) {
    dir_.WriteFile("program/both", "p");
    dir_.WriteFile("current/both", "c");
    dir_.WriteFile("current/cwdonly", "c");
    dir_.WriteFile("given/givenonly", "g");
    dir_.WriteFile("program/tool", "p");
    // Only the one test that needs it changes the current folder; the guard restores it when the
    // test ends.
    ScopedCurrentDirectory cwd(dir_.Path("current"));
    struct Case {
        std::string command;
        std::string directory;
        bool found;
        std::string path;
    };
    // Expected search order: program folder first ("both" resolves there although current has it
    // too), then the current folder, then a given folder only when one is passed. A %VAR% given
    // folder is expanded. A leading backslash and a .exe suffix are dropped. Names are case
    // sensitive. Folders never match. sh is found in the system folders. Absolute and //-prefixed
    // paths are not searched.
    const Case cases[] = {
        {"", "", false, ""},
        {"both", "", true, dir_.Path("program/both")},
        {"cwdonly", "", true, dir_.Path("current/cwdonly")},
        {"givenonly", dir_.Path("given"), true, dir_.Path("given/givenonly")},
        {"givenonly", "%ORV_TEST_GIVEN%", true, dir_.Path("given/givenonly")},
        {"givenonly", "", false, ""},
        {"\\tool", "", true, dir_.Path("program/tool")},
        {"/tool", "", false, "/tool"},  // an absolute path is not searched elsewhere
        {"tool.exe", "", true, dir_.Path("program/tool")},
        {"TOOL", "", false, ""},
        {"folder", "", false, ""},
        {"sh", "", true, "/usr/bin/sh"},
        {dir_.Path("program/tool"), "", true, dir_.Path("program/tool")},
        {dir_.Path("program/folder"), "", false, dir_.Path("program/folder")},
        {"//server/share/tool", "", false, "//server/share/tool"},
    };
    for (const auto& c : cases) {
        // out starts as "junk", so a match proves that FindFile wrote it.
        std::string out = "junk";
        EXPECT_EQ(FindFile(out, c.command, c.directory), c.found) << c.command;
        // A miss with an empty expected path leaves out unchecked. A miss with a path expects out
        // to hold the command unchanged.
        if (c.found || !c.path.empty()) {
            EXPECT_EQ(out, c.path) << c.command;
        }
    }
}

TEST(CProcessTest, InitTrimsTrailingSlashesAndReportsAMissingProgram) {
    ChildProgram child;
    CProcess process;
    // The two trailing slashes are trimmed before the program is looked up, so Command comes back
    // without them.
    EXPECT_TRUE(process.Init(child.path() + "//", "", "", "", "", "", ""));
    EXPECT_EQ(process.Command(), child.path());
    EXPECT_FALSE(process.Init(child.folder().Path("missing"), "", "", "", "", "", ""));
    // A failed Init records why in LastError.
    EXPECT_EQ(process.LastError(), kErrorProgramNotFound);
}

TEST(CProcessTest, ArgumentsReachTheProgramAsWindowsWouldSplitThem) {
    ChildProgram child;
    const std::string record = child.folder().Path("record");
    CProcess process;
    // Split like a Windows command line: quotes group "c d" into one argument, and \" gives a
    // literal quote inside e"f.
    ASSERT_TRUE(process.Run(child.path(), "record \"" + record + "\" a b \"c d\" e\\\"f", "", "", "", "", ""));
    // Wait returns false once the program has ended and true while it still runs; after the end,
    // ExitCode holds its code.
    EXPECT_FALSE(process.Wait(10000));
    EXPECT_EQ(process.ExitCode(), 0);
    const auto records = orvtest::ReadRecords(record);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"record", record, "a", "b", "c d", "e\"f"}));
    // Without a folder the program starts in its own.
    EXPECT_EQ(process.Directory(), child.folder().path());
}

TEST(CProcessTest, WaitReportsRunningAndTheExitCode) {
    ChildProgram child;
    CProcess empty;
    // An object with no process has nothing to wait for, so Wait returns false at once.
    EXPECT_FALSE(empty.Wait(10000));
    CProcess process;
    const std::string ready = child.folder().Path("ready");
    ASSERT_TRUE(process.Run(child.path(), "ready " + ready + " sleep 300 exit 7", "", "", "", "", ""));
    EXPECT_NE(process.ProcessId(), 0u);
    // 1 ms is far shorter than the 300 ms sleep, so the program is still running.
    EXPECT_TRUE(process.Wait(1));
    EXPECT_FALSE(process.Wait(10000));
    EXPECT_EQ(process.ExitCode(), 7);
}

TEST(CProcessTest, StopForcesAProgramThatIgnoresTheRequest) {
    ChildProgram child;
    const std::string ready = child.folder().Path("ready");
    CProcess process;
    ASSERT_TRUE(process.Run(child.path(), "ignore-term ready " + ready + " sleep 60000", "", "", "", "", ""));
    ASSERT_TRUE(orvtest::WaitForFile(ready));
    // Stop(0) gives no grace period: the ignored request is followed at once by a forced end.
    process.Stop(0);
    // A forced end reports kExitCodeTerminated, not 128 plus the signal.
    EXPECT_EQ(process.ExitCode(), kExitCodeTerminated);
    // After the stop, the object no longer holds a command, arguments, folder or process.
    EXPECT_TRUE(process.Command().empty());
    EXPECT_TRUE(process.Arguments().empty());
    EXPECT_TRUE(process.Directory().empty());
    EXPECT_FALSE(process.HasProcess());
    EXPECT_TRUE(orvtest::WaitUntil([&] { return child.Running().empty(); }));
}

TEST(CProcessTest, StopLetsAProgramEndWithItsOwnCode) {
    ChildProgram child;
    const std::string ready = child.folder().Path("ready");
    CProcess process;
    ASSERT_TRUE(process.Run(child.path(), "term-exit 5 ready " + ready + " sleep 60000", "", "", "", "", ""));
    ASSERT_TRUE(orvtest::WaitForFile(ready));
    // The 5000 ms grace lets the child's term handler end it with its own code 5.
    process.Stop(5000);
    EXPECT_EQ(process.ExitCode(), 5);
}

TEST(CProcessTest, ExplicitCredentialsAreRefused) {
    ChildProgram child;
    CProcess process;
    // User, domain and password are given, so Run fails with kErrorNoUserToken and starts nothing.
    EXPECT_FALSE(process.Run(child.path(), "", "", "", "teacher", "SCHOOL", "secret"));
    EXPECT_EQ(process.LastError(), kErrorNoUserToken);
    EXPECT_TRUE(child.Running().empty());
}

TEST(CProcessTest, ConnectToAdoptsARunningProgram) {
    ChildProgram child;
    CProcess missing;
    // Nothing from that path is running yet, so ConnectTo fails with kErrorNoSuchProcess.
    EXPECT_FALSE(missing.ConnectTo(child.path()));
    EXPECT_EQ(missing.LastError(), kErrorNoSuchProcess);

    CProcess started;
    const std::string ready = child.folder().Path("ready");
    ASSERT_TRUE(started.Run(child.path(), "ready " + ready + " sleep 60000", "", "", "", "", ""));
    ASSERT_TRUE(orvtest::WaitForFile(ready));
    // The name, with an upper-case .EXE added, still matches the running child.
    EXPECT_TRUE(CProcess::IsRunning(child.name() + ".EXE"));
    CProcess adopted;
    // The adopted object must carry the same process id, command and folder as the copy that Run
    // started.
    ASSERT_TRUE(adopted.ConnectTo(child.path()));
    EXPECT_EQ(adopted.ProcessId(), started.ProcessId());
    EXPECT_EQ(adopted.Command(), child.path());
    EXPECT_EQ(adopted.Directory(), child.folder().path());
    // Stopping through the adopted object ends the copy owned by started. started sees
    // 128+SIGTERM, so the request alone ended it, without a kill.
    adopted.Stop(5000);
    EXPECT_FALSE(started.Wait(10000));
    EXPECT_EQ(started.ExitCode(), 128 + SIGTERM);
}

TEST(TerminateProcessByNameTest, AsksFirstThenForces) {
    ChildProgram polite;
    ChildProgram stubborn;
    CProcess a;
    CProcess b;
    const std::string readyA = polite.folder().Path("ready");
    const std::string readyB = stubborn.folder().Path("ready");
    ASSERT_TRUE(a.Run(polite.path(), "term-exit 3 ready " + readyA + " sleep 60000", "", "", "", "", ""));
    ASSERT_TRUE(b.Run(stubborn.path(), "ignore-term ready " + readyB + " sleep 60000", "", "", "", "", ""));
    ASSERT_TRUE(orvtest::WaitForFile(readyA));
    ASSERT_TRUE(orvtest::WaitForFile(readyB));
    // A leading / and a .exe suffix still match the polite child, which ends with its own code 3.
    TerminateProcessByName("/" + polite.name() + ".exe", 0);
    EXPECT_FALSE(a.Wait(10000));
    EXPECT_EQ(a.ExitCode(), 3);
    // The stubborn child ignores the request, so with no grace period it ends by SIGKILL.
    TerminateProcessByName(stubborn.name(), 0);
    EXPECT_FALSE(b.Wait(10000));
    EXPECT_EQ(b.ExitCode(), 128 + SIGKILL);
    TerminateProcessByName(stubborn.name(), 0);  // nothing left: nothing happens
}

TEST(RunProcessTest, OneShotStarts) {
    ChildProgram child;
    const std::string record = child.folder().Path("record");
    // RunProcessAndWait returns only after the program has ended, so its record is already there.
    EXPECT_TRUE(RunProcessAndWait(child.path(), "record " + record));
    EXPECT_EQ(orvtest::ReadRecords(record).size(), 1u);
    // A missing program makes the one-shot start return false.
    EXPECT_FALSE(RunProcessAndWait(child.folder().Path("missing"), ""));

    const std::string ready = child.folder().Path("ready");
    // RunProcess returns without waiting, so the ready file is waited for separately.
    EXPECT_TRUE(RunProcess(child.path(), "ready " + ready + " sleep 100"));
    ASSERT_TRUE(orvtest::WaitForFile(ready));
    // It ends by itself and is reaped although nobody holds it any more.
    EXPECT_TRUE(orvtest::WaitUntil([&] { return child.Running().empty(); }));
}

TEST(SessionTest, ProgramsStartAsSomebody) {
    // Under root the uid is not compared; otherwise the token must carry the test's own uid.
    const UserToken token = GetActiveSessionUserToken();
    ASSERT_TRUE(token);
    if (geteuid() != 0) {
        EXPECT_EQ(token->uid, getuid());
    }
}

}  // namespace
