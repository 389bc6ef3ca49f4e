// The local screen-sharing program: its command lines, the argument vectors
// it is started with, its restart after it dies and its end on stop. A copy
// of the test child stands in for it, behind a small script named like the
// program that makes the child record its arguments and then wait.

#include "classroom/ScreenLauncher.h"

#include "classroom/ScreenStream.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/EnvironmentFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// kKeySwitch is the key switch that command lines built with kTestKey carry, with the key written
// in decimal.
constexpr uint32_t kTestKey = 0x12345678;
constexpr const char* kKeySwitch = "/key=305419896";
// What the script puts before the program's own arguments.
constexpr size_t kScriptArgs = 4;

uint32_t Ip(int a, int b, int c, int d) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 |
           static_cast<uint32_t>(d);
}

// The cases show the formats. A sender's source port is its destination port plus one (3865 gives
// 3866, 4000 gives 4001). A viewer on address 0 listens on ":port". The key is written in decimal
// (0xFFFFFFFFu gives 4294967295). The menu flag adds "/menu /noexit". TCP viewer lines start with
// a space and end with /tcp, and a destination port of 0 is left out.
TEST(ScreenLauncherTest, CommandLinesCarryKeyAddressesAndMenu) {
    struct Case {
        const char* name;
        std::string line;
        const char* expected;
    };
    const Case cases[] = {
        {"sender to the broadcast address", ScreenSendCommandLine(0xFFFFFFFFu, 3865, kTestKey, true),
         "/sender /key=305419896 /src=:3866 /dst=255.255.255.255:3865 /menu /noexit"},
        {"sender without menu", ScreenSendCommandLine(Ip(239, 1, 2, 3), 4000, 7, false),
         "/sender /key=7 /src=:4001 /dst=239.1.2.3:4000"},
        {"viewer on any address", ScreenRecvCommandLine(0, 3865, kTestKey, true),
         "/key=305419896 /src=:3865 /menu /noexit"},
        {"viewer of a group", ScreenRecvCommandLine(Ip(239, 1, 2, 3), 3865, kTestKey, true),
         "/key=305419896 /src=239.1.2.3:3865 /menu /noexit"},
        {"viewer without menu", ScreenRecvCommandLine(0, 3865, 0xFFFFFFFFu, false), "/key=4294967295 /src=:3865"},
        {"TCP viewer", ScreenRecvTcpCommandLine(5901, Ip(10, 0, 0, 7), 5900, kTestKey, true),
         " /key=305419896 /src=:5901 /dst=10.0.0.7:5900 /menu /noexit /tcp"},
        {"TCP viewer without menu", ScreenRecvTcpCommandLine(5901, Ip(10, 0, 0, 7), 0, 1, false),
         " /key=1 /src=:5901 /dst=10.0.0.7 /tcp"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.line, c.expected) << c.name;
}

class ScreenLauncherProcessTest : public orvtest::EnvironmentFixture {
protected:
    void SetUp() override {
        EnvironmentFixture::SetUp();
        m_savedKey = ScreenStreamKey.load();
        ScreenStreamKey = kTestKey;
        m_records = m_programDir.Path("args.txt");
        const std::string script = "#!/bin/sh\nexec '" + m_child.path() + "' record '" + m_records +
                                   "' sleep 600000 \"$@\"\n";
        m_programDir.WriteFile("OrvScreen", script);
        // The owner permissions are added so the script can be executed; otherwise no start could
        // run it.
        std::filesystem::permissions(m_programDir.Path("OrvScreen"), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        env().Set("ORV_PROGRAM_DIR", m_programDir.path());
    }

    void TearDown() override {
        // Both launchers are stopped before KillAll, so a killed child is not started again by the
        // restart behaviour tested below.
        StopLocalScreenSend();
        StopLocalScreenRecv();
        m_child.KillAll();
        ScreenStreamKey = m_savedKey;
        EnvironmentFixture::TearDown();
    }

    // The program's own arguments of every start so far.
    std::vector<Args> Starts() const {
        // Each record begins with the four words the script puts first (kScriptArgs), which are
        // cut off. Records shorter than that are skipped.
        std::vector<Args> starts;
        for (const Args& record : orvtest::ReadRecords(m_records)) {
            if (record.size() < kScriptArgs) continue;
            starts.emplace_back(record.begin() + kScriptArgs, record.end());
        }
        return starts;
    }

    bool WaitForStarts(size_t count) const {
        // Records only accumulate, so reaching at least count is enough.
        return orvtest::WaitUntil([&] { return Starts().size() >= count; });
    }

    bool WaitForRunning(size_t count) const {
        // The running count must match exactly, so a second child left beside the first also fails
        // the wait.
        return orvtest::WaitUntil([&] { return m_child.Running().size() == count; });
    }

    orvtest::ChildProgram m_child;
    orvtest::TempDir m_programDir;
    std::string m_records;
    uint32_t m_savedKey = 0;
};

// Each case starts a program, waits for its record and compares its arguments. It checks the log
// names the script path between "cmd=<" and ">" and reports OK. It then stops the program and
// waits for no child to run.
TEST_F(ScreenLauncherProcessTest, StartsTheProgramWithExactlyTheExpectedArguments) {
    struct Case {
        const char* name;
        std::function<bool()> start;
        std::function<bool()> active;
        std::function<bool()> stop;
        const char* logged;
        Args args;
    };
    const Case cases[] = {
        {"sender", [] { return StartLocalScreenSend(0xFFFFFFFFu, 3865); }, IsLocalScreenSendActive,
         StopLocalScreenSend, "RixSendScreenStart: cmd=<",
         {"/sender", kKeySwitch, "/src=:3866", "/dst=255.255.255.255:3865", "/menu", "/noexit"}},
        {"viewer on any address", [] { return StartLocalScreenRecv(0, 3865); }, IsLocalScreenRecvActive,
         StopLocalScreenRecv, "RixRecvScreenStart: cmd=<", {kKeySwitch, "/src=:3865", "/menu", "/noexit"}},
        {"viewer of a group", [] { return StartLocalScreenRecv(Ip(239, 1, 2, 3), 3865); }, IsLocalScreenRecvActive,
         StopLocalScreenRecv, "RixRecvScreenStart: cmd=<",
         {kKeySwitch, "/src=239.1.2.3:3865", "/menu", "/noexit"}},
        {"TCP viewer", [] { return StartLocalScreenRecvTcp(Ip(10, 0, 0, 7), 5900, 5901); }, IsLocalScreenRecvActive,
         StopLocalScreenRecv, "RixRecvScreenStartTCP: cmd=<",
         {kKeySwitch, "/src=:5901", "/dst=10.0.0.7:5900", "/menu", "/noexit", "/tcp"}},
    };
    // The records file keeps every earlier start, so the expected count grows by one with each
    // case.
    size_t starts = 0;
    for (const Case& c : cases) {
        LogCapture log;
        ASSERT_TRUE(c.start()) << c.name;
        EXPECT_TRUE(c.active()) << c.name;
        ASSERT_TRUE(WaitForStarts(++starts)) << c.name;
        EXPECT_EQ(Starts().back(), c.args) << c.name;
        const std::string okLine = std::string(c.logged) + m_programDir.Path("OrvScreen") + ">";
        EXPECT_TRUE(log.Contains(okLine)) << c.name << "\n" << log.Text();
        EXPECT_TRUE(log.Contains(">  OK")) << c.name;
        EXPECT_TRUE(c.stop()) << c.name;
        EXPECT_FALSE(c.active()) << c.name;
        EXPECT_TRUE(WaitForRunning(0)) << c.name;
    }
}

TEST_F(ScreenLauncherProcessTest, RestartsTheProgramAfterItDies) {
    ASSERT_TRUE(StartLocalScreenSend(0xFFFFFFFFu, 3865));
    ASSERT_TRUE(WaitForStarts(1));
    ASSERT_TRUE(WaitForRunning(1));
    // Killing the child from outside must make the launcher start it again.
    m_child.KillAll();
    ASSERT_TRUE(WaitForStarts(2));
    EXPECT_TRUE(WaitForRunning(1));
    const auto starts = Starts();
    // The restart uses exactly the arguments of the first start.
    EXPECT_EQ(starts[1], starts[0]);
    EXPECT_TRUE(StopLocalScreenSend());
    EXPECT_TRUE(WaitForRunning(0));
}

TEST_F(ScreenLauncherProcessTest, AStartReplacesTheRunningSenderOrViewer) {
    ASSERT_TRUE(StartLocalScreenSend(0xFFFFFFFFu, 3865));
    ASSERT_TRUE(WaitForStarts(1));
    // A second sender start with the same settings replaces the first: two records, but one
    // running child.
    ASSERT_TRUE(StartLocalScreenSend(0xFFFFFFFFu, 3865));
    ASSERT_TRUE(WaitForStarts(2));
    EXPECT_TRUE(WaitForRunning(1));

    // The viewer takes the sender's place: one program, never both.
    ASSERT_TRUE(StartLocalScreenRecv(0, 3865));
    EXPECT_FALSE(IsLocalScreenSendActive());
    EXPECT_TRUE(IsLocalScreenRecvActive());
    ASSERT_TRUE(WaitForStarts(3));
    EXPECT_EQ(Starts().back(), (Args{kKeySwitch, "/src=:3865", "/menu", "/noexit"}));
    EXPECT_TRUE(WaitForRunning(1));

    // The sender takes the viewer's place in turn, and its record begins with /sender.
    ASSERT_TRUE(StartLocalScreenSend(0xFFFFFFFFu, 3865));
    EXPECT_FALSE(IsLocalScreenRecvActive());
    ASSERT_TRUE(WaitForStarts(4));
    EXPECT_EQ(Starts().back().front(), "/sender");
    EXPECT_TRUE(WaitForRunning(1));

    // Starts that follow each other before a program is up leave none behind.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(StartLocalScreenSend(0xFFFFFFFFu, 3865));
    // Stop must end whatever the three quick starts left running.
    EXPECT_TRUE(StopLocalScreenSend());
    EXPECT_TRUE(WaitForRunning(0));
}

// Stopping with nothing started still reports success, and neither kind is active.
TEST_F(ScreenLauncherProcessTest, StopWithNothingRunningSucceeds) {
    EXPECT_TRUE(StopLocalScreenSend());
    EXPECT_TRUE(StopLocalScreenRecv());
    EXPECT_FALSE(IsLocalScreenSendActive());
    EXPECT_FALSE(IsLocalScreenRecvActive());
}

TEST_F(ScreenLauncherProcessTest, MissingProgramFailsWithItsLogLineAndStartsNothing) {
    orvtest::TempDir emptyDir;
    // The program directory now has no OrvScreen, so every start has to fail at its lookup.
    env().Set("ORV_PROGRAM_DIR", emptyDir.path());
    const std::string wanted = emptyDir.Path("OrvScreen");
    struct Case {
        const char* name;
        std::function<bool()> start;
        std::string logged;
    };
    const Case cases[] = {
        {"sender", [] { return StartLocalScreenSend(0xFFFFFFFFu, 3865); },
         "RixSendScreenStart: \"" + wanted + "\" not found"},
        {"viewer", [] { return StartLocalScreenRecv(0, 3865); }, "RixRecvScreenStart: \"" + wanted + "\" not found"},
        {"TCP viewer", [] { return StartLocalScreenRecvTcp(Ip(10, 0, 0, 7), 5900, 5901); },
         "RixRecvScreenStartTCP: \"" + wanted + "\" not found"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(c.start()) << c.name;
        EXPECT_FALSE(IsLocalScreenSendActive()) << c.name;
        EXPECT_FALSE(IsLocalScreenRecvActive()) << c.name;
        const std::string text = log.Text();
        const size_t first = text.find(c.logged);
        ASSERT_NE(first, std::string::npos) << c.name << "\n" << text;
        // Searching again from just past the first match must find nothing, so each failure is
        // logged exactly once.
        EXPECT_EQ(text.find(c.logged, first + 1), std::string::npos) << c.name;
        // A failed lookup logs no ProcessWatch line.
        EXPECT_EQ(text.find("ProcessWatch"), std::string::npos) << c.name;
    }
    EXPECT_TRUE(Starts().empty());
}

// A program that cannot be started leaves nothing behind, and its watch is
// let go of with no lock held: with the test programs' check, a watch given
// back under a lock would end the test here.
TEST_F(ScreenLauncherProcessTest, AProgramThatCannotBeStartedFailsAndLeavesNothingRunning) {
    // This path lies in a directory that does not exist. The Start*ScreenProcess calls below take
    // it directly instead of looking the program up.
    const std::string missing = m_programDir.Path("gone/OrvScreen");
    struct Case {
        const char* name;
        std::function<bool()> start;
    };
    const Case cases[] = {
        {"sender", [&] { return StartSendScreenProcess(kTestKey, missing, ScreenSendCommandLine(0, 3865, 1, true)); }},
        {"viewer", [&] { return StartRecvScreenProcess(kTestKey, missing, ScreenRecvCommandLine(0, 3865, 1, true)); }},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(c.start()) << c.name;
        EXPECT_FALSE(IsLocalScreenSendActive()) << c.name;
        EXPECT_FALSE(IsLocalScreenRecvActive()) << c.name;
        // Each start fails when the process cannot be created, and the log names the missing path.
        EXPECT_TRUE(log.Contains("Process.Init( " + missing + ") failed")) << c.name << "\n" << log.Text();
    }
    // A running program is ended by a start that then fails. It is seen
    // running once it has recorded its start, which a kill before would lose.
    ASSERT_TRUE(StartLocalScreenSend(0xFFFFFFFFu, 3865));
    ASSERT_TRUE(WaitForStarts(1));
    ASSERT_TRUE(WaitForRunning(1));
    // cases[0] is the sender case: it ends the running sender, so the child count drops to 0 and
    // no second record appears.
    EXPECT_FALSE(cases[0].start());
    EXPECT_FALSE(IsLocalScreenSendActive());
    EXPECT_TRUE(WaitForRunning(0));
    EXPECT_EQ(1u, Starts().size());
}

// Starts from two threads at once take their turns: one program runs
// afterwards, never a second one beside it left behind.
TEST_F(ScreenLauncherProcessTest, StartsFromTwoThreadsLeaveOneProgram) {
    // Each thread makes three sender starts. All six must succeed, and afterwards exactly one
    // child may be running.
    std::atomic<int> started{0};
    const auto start = [&] {
        for (int i = 0; i < 3; ++i) started += StartLocalScreenSend(0xFFFFFFFFu, 3865) ? 1 : 0;
    };
    std::thread other(start);
    start();
    other.join();
    EXPECT_EQ(6, started.load());
    EXPECT_TRUE(IsLocalScreenSendActive());
    EXPECT_TRUE(WaitForRunning(1));
    EXPECT_TRUE(StopLocalScreenSend());
    EXPECT_TRUE(WaitForRunning(0));
}

}  // namespace
