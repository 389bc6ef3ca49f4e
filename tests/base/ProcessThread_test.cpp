/*
 * Tests for CProcessThread, which starts a program and, when asked, starts it again after it ends.
 * Each test builds a Watch and sets restart, restart delay and terminate-at-end before
 * StartProcess. It then drives the ChildProgram helper through argument words such as record,
 * ready, sleep and exit. The checks look at the records the helper writes, how many copies still
 * run, and the thread's exit code. The last test checks the pure function RestartDelayAfter
 * against a table, with no process involved.
 */
#include "base/ProcessThread.h"

#include "tests/support/ChildProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

using orvtest::ChildProgram;

// What Stop waits for the watch: far beyond the half second that a program
// is given before it is killed, and the watch's end after it, on a loaded
// machine.
constexpr uint32_t kStopLimitMs = 60000;

// The owner's reference, given back at the end of the test.
struct Watch {
    // Created with one reference, which this guard owns; a failed ASSERT still leaves through the
    // destructor, so the thread is never left behind.
    CProcessThread* thread = new CProcessThread;
    ~Watch() {
        // Stop must come before Release so the watch, and with terminate-at-end its program, has
        // ended before the reference goes. Several tests call Stop in their body too, so a second
        // Stop has to be harmless.
        thread->Stop(kStopLimitMs);
        thread->Release();
    }
};

// SIGKILL cannot be caught, so the watch sees an end it did not ask for and must treat it as an
// ordinary end of the program.
void KillOne(const ChildProgram& child) {
    for (auto& handle : plat::FindProcessesByExe(child.path(), 1)) handle.Signal(SIGKILL);
}

TEST(ProcessThreadTest, MissingProgramStartsNoThread) {
    ChildProgram child;
    Watch watch;
    // The path does not exist, so StartProcess fails at once and no thread is left running.
    EXPECT_FALSE(watch.thread->StartProcess(child.folder().Path("missing"), "", "", "", "", "", ""));
    EXPECT_FALSE(watch.thread->IsRunning());
}

TEST(ProcessThreadTest, RestartsAnEndedProgramWithItsArguments) {
    ChildProgram child;
    const std::string record = child.folder().Path("record");
    Watch watch;
    // 100 ms keeps the restart well inside the WaitUntil checks below.
    watch.thread->SetRestartDelay(100);
    watch.thread->SetRestart(true);
    watch.thread->SetTerminateAtEnd(true);
    // The quoted "x y" must reach the program as a single argument; records[1][2] checks that
    // after the restart.
    ASSERT_TRUE(watch.thread->StartProcess(child.path(), "record " + record + " \"x y\" sleep 60000", "", "", "", "", ""));
    // Both conditions are needed: the first copy has written its record and is the only copy, so
    // KillOne has exactly one target.
    ASSERT_TRUE(orvtest::WaitUntil([&] { return orvtest::ReadRecords(record).size() == 1 && child.Running().size() == 1; }));
    KillOne(child);
    ASSERT_TRUE(orvtest::WaitUntil([&] { return orvtest::ReadRecords(record).size() == 2; }));
    const auto records = orvtest::ReadRecords(record);
    // The restarted copy is given the same arguments, word for word, as the first.
    EXPECT_EQ(records[1], records[0]);
    EXPECT_EQ(records[1][2], "x y");

    // Restart is turned off, then Stop is called: the watch must end normally and, by
    // terminate-at-end, take the program with it.
    watch.thread->SetRestart(false);
    watch.thread->Stop(kStopLimitMs);
    EXPECT_EQ(watch.thread->ExitCode(), CThread::kExitNormal);
    EXPECT_TRUE(orvtest::WaitUntil([&] { return child.Running().empty(); }));
}

TEST(ProcessThreadTest, AdoptsARunningCopyAndRestartsItWithTheOwnersArguments) {
    ChildProgram child;
    const std::string record = child.folder().Path("record");
    const std::string ready = child.folder().Path("ready");
    CProcess earlier;
    // This copy is started by a plain CProcess, not by the watch, and uses different arguments
    // ending in the word earlier.
    ASSERT_TRUE(earlier.Run(child.path(), "ready " + ready + " record " + record + " earlier sleep 60000", "", "", "",
                            "", ""));
    ASSERT_TRUE(orvtest::WaitForFile(ready));
    Watch watch;
    watch.thread->SetRestartDelay(100);
    watch.thread->SetRestart(true);
    watch.thread->SetTerminateAtEnd(true);
    // A copy is already running, so the checks below expect the watch to adopt it rather than
    // start a second one: one copy and one record.
    ASSERT_TRUE(watch.thread->StartProcess(child.path(), "record " + record + " owner sleep 60000", "", "", "", "", ""));
    orvtest::SleepMs(300);  // lets the watch attach; the checks below hold either way
    EXPECT_EQ(child.Running().size(), 1u);
    EXPECT_EQ(orvtest::ReadRecords(record).size(), 1u);
    // Ending the adopted copy is an end the watch sees. The restart uses the owner's arguments, so
    // the new record carries owner instead of earlier.
    earlier.Stop(0);
    ASSERT_TRUE(orvtest::WaitUntil([&] { return orvtest::ReadRecords(record).size() == 2; }));
    EXPECT_EQ(orvtest::ReadRecords(record)[1][2], "owner");
    watch.thread->Stop(kStopLimitMs);
    EXPECT_TRUE(orvtest::WaitUntil([&] { return child.Running().empty(); }));
}

TEST(ProcessThreadTest, WithoutTerminateAtEndTheProgramOutlivesTheWatch) {
    ChildProgram child;
    const std::string ready = child.folder().Path("ready");
    Watch watch;
    // Neither restart nor terminate-at-end is set here.
    ASSERT_TRUE(watch.thread->StartProcess(child.path(), "ready " + ready + " sleep 60000", "", "", "", "", ""));
    ASSERT_TRUE(orvtest::WaitForFile(ready));
    watch.thread->Stop(kStopLimitMs);
    EXPECT_EQ(watch.thread->ExitCode(), CThread::kExitNormal);
    EXPECT_EQ(child.Running().size(), 1u);
    // The watch left the program running, so the test has to kill it itself.
    child.KillAll();
}

TEST(ProcessThreadTest, StopEndsAProgramThatIgnoresTheRequest) {
    ChildProgram child;
    const std::string ready = child.folder().Path("ready");
    Watch watch;
    watch.thread->SetRestart(true);
    watch.thread->SetTerminateAtEnd(true);
    ASSERT_TRUE(
        watch.thread->StartProcess(child.path(), "ignore-term ready " + ready + " sleep 60000", "", "", "", "", ""));
    ASSERT_TRUE(orvtest::WaitForFile(ready));
    watch.thread->SetRestart(false);
    watch.thread->Stop(kStopLimitMs);
    EXPECT_EQ(watch.thread->ExitCode(), CThread::kExitNormal);
    EXPECT_TRUE(orvtest::WaitUntil([&] { return child.Running().empty(); }));
}

TEST(ProcessThreadTest, StopDuringTheRestartDelayStartsNothingNew) {
    ChildProgram child;
    const std::string record = child.folder().Path("record");
    Watch watch;
    // A one-minute delay keeps the watch waiting to restart when Stop arrives, so Stop has to cut
    // that wait short.
    watch.thread->SetRestartDelay(60000);
    watch.thread->SetRestart(true);
    watch.thread->SetTerminateAtEnd(true);
    // exit 0 makes the child end at once, which puts the watch into its restart delay.
    ASSERT_TRUE(watch.thread->StartProcess(child.path(), "record " + record + " exit 0", "", "", "", "", ""));
    ASSERT_TRUE(orvtest::WaitUntil([&] { return orvtest::ReadRecords(record).size() == 1 && child.Running().empty(); }));
    watch.thread->Stop(kStopLimitMs);
    EXPECT_EQ(watch.thread->ExitCode(), CThread::kExitNormal);
    // Still one record: the interrupted wait started no new copy.
    EXPECT_EQ(orvtest::ReadRecords(record).size(), 1u);
}

TEST(ProcessThreadTest, FailedStartEndsTheWatch) {
    orvtest::TempDir dir;
    // Found by the search, refused by the start: no execute bit (root too).
    dir.WriteFile("notaprogram", "data");
    Watch watch;
    watch.thread->SetRestartDelay(100);
    watch.thread->SetRestart(true);
    watch.thread->SetTerminateAtEnd(true);
    // StartProcess returns true because the search found the file; the start itself fails later
    // inside the watch.
    ASSERT_TRUE(watch.thread->StartProcess(dir.Path("notaprogram"), "", "", "", "", "", ""));
    // The watch must end by itself within 10 s, without Stop and without retrying forever, and
    // still report a normal exit.
    EXPECT_TRUE(watch.thread->WaitForEnd(10000));
    EXPECT_EQ(watch.thread->ExitCode(), CThread::kExitNormal);
}

// One table row: the configured delay, the number of quick ends in a row, and the delay expected
// before the next start.
struct DelayCase {
    uint32_t delay;
    uint32_t quickEnds;
    uint32_t expected;
};

// The table shows that zero or one quick end keeps the configured delay, and each further end
// doubles it: 1000 ms after 3 ends is 1000·2·2 = 4000, and after 5 ends it is 16000. Doubling
// stops at 30000, so 6 ends (32000) and 60 ends both give 30000, with no overflow. A delay already
// above the cap (60000) is kept. A zero delay stays 0 after one end but grows from 1000 after two.
const DelayCase delayCases[] = {
    {1000, 0, 1000},   {1000, 1, 1000},   {1000, 2, 2000},   {1000, 3, 4000},
    {1000, 5, 16000},  {1000, 6, 30000},  {1000, 60, 30000}, {5000, 1, 5000},
    {60000, 9, 60000}, {0, 1, 0},         {0, 2, 1000},
};

TEST(ProcessThreadTest, QuickEndsGrowTheRestartDelayUpToACap) {
    for (const auto& c : delayCases) {
        EXPECT_EQ(CProcessThread::RestartDelayAfter(c.delay, c.quickEnds), c.expected)
            << c.delay << " after " << c.quickEnds;
    }
}

}  // namespace
