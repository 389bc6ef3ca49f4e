/*
 * Tests the process layer. ProcessHandle starts a program from a SpawnRequest of path, argv,
 * working folder and optional identity, then waits for it, signals it or closes it.
 * FindProcessesByExe attaches handles to processes that are already running, and RunCommand runs a
 * program to its end with given input and a time limit. Logon session files are read to choose
 * whose identity programs start under. ChildProgram supplies a test program whose first argument
 * selects what it does, such as listing its descriptors, exiting with a code or sleeping.
 */
#include "platform/Process.h"

#include "platform/EventFd.h"
#include "platform/RunCommand.h"
#include "platform/Session.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using orvtest::ChildProgram;

// argv gets the program path as its first element, followed by the given arguments.
plat::SpawnRequest Request(const ChildProgram& child, std::vector<std::string> args) {
    plat::SpawnRequest request;
    request.path = child.path();
    request.argv = std::move(args);
    request.argv.insert(request.argv.begin(), child.path());
    return request;
}

// Splits text at line breaks; a last line without a line break is still returned.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

TEST(ProcessHandle, ChildInheritsOnlyTheStandardDescriptors) {
    ChildProgram child;
    // Descriptors that a careless start would hand on: a plain one and a socket.
    const int leaky = open("/dev/null", O_RDONLY);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const std::string list = child.folder().Path("fds");
    plat::ProcessHandle process;
    // With "fds", the child writes the numbers of its open descriptors to the list file.
    ASSERT_EQ(plat::ProcessHandle::Spawn(Request(child, {"fds", list}), process), 0);
    ASSERT_EQ(process.Wait(10000), plat::WaitResult::Exited);
    // These are closed only after the child ended, so both were open for its whole life.
    close(leaky);
    close(pair[0]);
    close(pair[1]);
    std::ifstream in(list);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto fds = Lines(text);
    // Sorted because the child may list the descriptors in any order.
    std::sort(fds.begin(), fds.end());
    EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2"}));
}

TEST(ProcessHandle, ReportsTheExitCodeOfItsChild) {
    ChildProgram child;
    plat::ProcessHandle process;
    ASSERT_EQ(plat::ProcessHandle::Spawn(Request(child, {"exit", "7"}), process), 0);
    EXPECT_TRUE(process.IsChild());
    EXPECT_EQ(process.Wait(10000), plat::WaitResult::Exited);
    EXPECT_EQ(process.ExitCode(), 7);
    // After Wait has seen the exit, Signal has no process to reach and returns false.
    EXPECT_FALSE(process.Signal(SIGTERM));  // gone: nothing is signalled
}

TEST(ProcessHandle, StartOfAMissingProgramFails) {
    plat::SpawnRequest request;
    request.path = "/nonexistent/program";
    plat::ProcessHandle process;
    // Spawn returns the errno value, here ENOENT, and leaves the handle invalid.
    EXPECT_EQ(plat::ProcessHandle::Spawn(request, process), ENOENT);
    EXPECT_FALSE(process.Valid());
}

TEST(ProcessHandle, WaitEndsOnTheEventOrTheTime) {
    ChildProgram child;
    plat::ProcessHandle process;
    ASSERT_EQ(plat::ProcessHandle::Spawn(Request(child, {"sleep", "60000"}), process), 0);
    // The child is still sleeping, so a 20 ms wait ends with Timeout.
    EXPECT_EQ(process.Wait(20), plat::WaitResult::Timeout);
    const int event = plat::CreateEventFd();
    plat::SignalEventFd(event);
    // The event is already signalled, so WaitOrEvent returns Event at once while the child still
    // runs.
    EXPECT_EQ(process.WaitOrEvent(event, 10000), plat::WaitResult::Event);
    plat::CloseFd(event);
    EXPECT_TRUE(process.Signal(SIGKILL));
    EXPECT_EQ(process.Wait(10000), plat::WaitResult::Exited);
    // An end by signal is reported as 128 plus the signal number.
    EXPECT_EQ(process.ExitCode(), 128 + SIGKILL);
}

TEST(ProcessHandle, ClosedRunningChildLeavesNoZombie) {
    ChildProgram child;
    const std::string ready = child.folder().Path("ready");
    plat::ProcessHandle process;
    ASSERT_EQ(plat::ProcessHandle::Spawn(Request(child, {"ready", ready, "sleep", "200"}), process), 0);
    const pid_t pid = process.Pid();
    // Waiting for the ready file makes sure the child is running when Close is called.
    ASSERT_TRUE(orvtest::WaitForFile(ready));
    process.Close();
    const std::string proc = "/proc/" + std::to_string(pid);
    // The /proc entry stays while the process is a zombie, so its disappearance shows that Close
    // also reaped the running child.
    EXPECT_TRUE(orvtest::WaitUntil([&] { return access(proc.c_str(), F_OK) != 0; }));
}

TEST(ProcessHandle, WorkingFolderIsTheGivenOne) {
    ChildProgram child;
    plat::SpawnRequest request = Request(child, {"fds", "list"});
    // The relative name "list" is resolved in the working folder, so the file appears there.
    request.workdir = child.folder().path();
    plat::ProcessHandle process;
    ASSERT_EQ(plat::ProcessHandle::Spawn(request, process), 0);
    ASSERT_EQ(process.Wait(10000), plat::WaitResult::Exited);
    EXPECT_EQ(access(child.folder().Path("list").c_str(), F_OK), 0);
}

TEST(ProcessHandle, StartsAsAnotherUserWhenRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    auto nobody = plat::IdentityOfUser(65534);
    if (!nobody) GTEST_SKIP() << "no user 65534";
    ChildProgram child;
    chmod(child.folder().path().c_str(), 0755);  // the other user must reach the program
    plat::SpawnRequest request = Request(child, {"sleep", "60000"});
    request.identity = &*nobody;
    plat::ProcessHandle process;
    const int error = plat::ProcessHandle::Spawn(request, process);
    // A system that forbids the change of user gives EPERM, and the test is skipped.
    if (error == EPERM) GTEST_SKIP() << "cannot change user here";
    ASSERT_EQ(error, 0);
    std::ifstream status("/proc/" + std::to_string(process.Pid()) + "/status");
    std::string line;
    std::string uids;
    while (std::getline(status, line))
        if (line.starts_with("Uid:")) uids = line;
    // The real, effective, saved and file system user ids must all be 65534.
    EXPECT_EQ(uids, "Uid:\t65534\t65534\t65534\t65534");
    process.Signal(SIGKILL);
    EXPECT_EQ(process.Wait(10000), plat::WaitResult::Exited);
}

struct MatchCase {
    const char* path;
    const char* wanted;
    bool match;
};

// Matching ignores case, a trailing ".exe" and a leading backslash, and compares only the end of
// the file name, so "X.EXE" matches "abcx". A full path must match the full path, a longer name
// such as OrvScreen2 does not match, and an empty name never does.
const MatchCase matchCases[] = {
    {"/opt/orv/OrvScreen", "OrvScreen.exe", true},
    {"/opt/orv/orvscreen", "ORVSCREEN.EXE", true},
    {"/opt/orv/orvvandelS", "\\orvvandelS.exe", true},
    {"/opt/orv/abcx", "X.EXE", true},  // a suffix of the file name matches
    {"/opt/orv/OrvScreen.d/OrvScreen", "OrvScreen", true},
    {"/opt/orv/OrvScreen2", "OrvScreen", false},
    {"/opt/orv/Übung", "übung", true},
    {"/opt/orv/OrvScreen", "", false},
    {"/opt/orv/OrvScreen", "/opt/orv/OrvScreen", true},
    {"/opt/other/OrvScreen", "/opt/orv/OrvScreen", false},
};

TEST(ExeNameMatches, ComparesTheEndOfThePathWithoutCaseOrExe) {
    for (const auto& c : matchCases) {
        EXPECT_EQ(plat::ExeNameMatches(c.path, c.wanted), c.match) << c.path << " ~ " << c.wanted;
    }
}

TEST(FindProcessesByExe, FindsOnlyRunningCopiesOfThatProgram) {
    ChildProgram child;
    ChildProgram other;
    plat::ProcessHandle a, b;
    ASSERT_EQ(plat::ProcessHandle::Spawn(Request(child, {"sleep", "60000"}), a), 0);
    ASSERT_EQ(plat::ProcessHandle::Spawn(Request(other, {"sleep", "60000"}), b), 0);
    // Waits until the started child can be seen by the search.
    ASSERT_TRUE(orvtest::WaitUntil([&] { return !plat::FindProcessesByExe(child.name(), 10).empty(); }));
    auto found = plat::FindProcessesByExe(child.name() + ".exe", 10);
    // The ".exe" suffix is ignored, and the other program, with another name, is not found.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Pid(), a.Pid());
    // An attached handle is not the parent of the process.
    EXPECT_FALSE(found[0].IsChild());
    a.Signal(SIGKILL);
    ASSERT_EQ(a.Wait(10000), plat::WaitResult::Exited);
    EXPECT_TRUE(plat::FindProcessesByExe(child.path(), 10).empty());
    // The attached handle sees the end as well.
    EXPECT_EQ(found[0].Wait(10000), plat::WaitResult::Exited);
    // The attached handle is not the parent and cannot collect the status, so the exit code is -1.
    EXPECT_EQ(found[0].ExitCode(), -1);
    b.Signal(SIGKILL);
}

TEST(RunCommand, FeedsInputAndCollectsOutput) {
    const std::string cat = plat::FindInSearchPath("cat");
    ASSERT_FALSE(cat.empty());
    // Arguments, then the standard input text, then the time limit; the output of cat echoes the
    // input.
    const auto result = plat::RunCommand({cat}, "secret\n", 10000);
    EXPECT_EQ(result.startError, 0);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "secret\n");
}

TEST(RunCommand, KillsACommandThatOverrunsItsTime) {
    ChildProgram child;
    const auto result = plat::RunCommand({child.path(), "ignore-term", "sleep", "60000"}, "", 100);
    EXPECT_TRUE(result.timedOut);
    // The time limit runs out, and the exit code shows that SIGKILL ended the command; Running()
    // must then find no copy of the child left.
    EXPECT_EQ(result.exitCode, 128 + SIGKILL);
    EXPECT_TRUE(child.Running().empty());
}

TEST(RunCommand, ReportsAMissingProgram) {
    const auto result = plat::RunCommand({"/nonexistent/tool"}, "", 1000);
    // A program that cannot be started is reported through startError rather than an exit code.
    EXPECT_EQ(result.startError, ENOENT);
}

TEST(LogonSessions, ActiveUserSessionIsFound) {
    orvtest::TempDir dir;
    dir.WriteFile("2", "UID=1000\nUSER=teacher\nACTIVE=1\nSTATE=active\nSEAT=seat0\nDISPLAY=:0\nCLASS=user\n");
    dir.WriteFile("c1", "UID=110\nUSER=gdm\nACTIVE=1\nSTATE=active\nSEAT=seat1\nCLASS=greeter\n");
    dir.WriteFile("5", "UID=1001\nUSER=other\nACTIVE=0\nSTATE=online\nSEAT=seat0\nCLASS=user\n");
    dir.WriteFile("broken", "no uid here\n");
    const auto sessions = plat::ReadLogonSessions(dir.path());
    // The file with no UID is dropped, leaving three sessions.
    EXPECT_EQ(sessions.size(), 3u);
    // Session c1 is also active but is a greeter on seat1, and session 5 is not active; only
    // session 2 is chosen.
    const auto active = plat::FindActiveSession(sessions);
    ASSERT_TRUE(active);
    EXPECT_EQ(active->id, "2");
    EXPECT_EQ(active->uid, 1000u);
    EXPECT_EQ(active->display, ":0");
}

TEST(LogonSessions, WithoutSessionsWeStartAsOurselves) {
    orvtest::TempDir dir;
    // An empty folder and a missing folder both give no active session.
    EXPECT_FALSE(plat::FindActiveSession(plat::ReadLogonSessions(dir.path())));
    EXPECT_FALSE(plat::FindActiveSession(plat::ReadLogonSessions(dir.Path("missing"))));
    const auto identity = plat::StartIdentity(dir.path());
    ASSERT_TRUE(identity);
    // With no active session, StartIdentity uses the caller's own user id.
    EXPECT_EQ(identity->uid, getuid());
}

TEST(LogonSessions, AsRootWeStartAsTheActiveUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    if (!plat::IdentityOfUser(65534)) GTEST_SKIP() << "no user 65534";
    orvtest::TempDir dir;
    // UID, ACTIVE, SEAT and DISPLAY are enough for a session to be chosen.
    dir.WriteFile("3", "UID=65534\nACTIVE=1\nSEAT=seat0\nDISPLAY=:1\n");
    const auto identity = plat::StartIdentity(dir.path());
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->uid, 65534u);
    EXPECT_EQ(identity->display, ":1");
}

}  // namespace
