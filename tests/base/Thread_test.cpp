#include "base/Thread.h"

#include "base/AutoLogger.h"
#include "base/LogIntf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// What Stop waits for a body that ends once it sees the stop: far beyond
// the moment it does on a loaded machine, so that only a body that never
// ends is abandoned (that one is stopped with no wait at all).
constexpr uint32_t kStopLimitMs = 60000;

struct Probe {
    std::atomic<int> runs{0};
    std::atomic<int> destroyed{0};
    std::atomic<bool> release{false};  // lets a body that ignores the stop event return
};

// A body that waits for the stop event, or ignores it until the test lets go.
class ProbeThread : public CThread {
public:
    ProbeThread(Probe& probe, bool ignoreStop) : CThread("probe"), m_probe(probe), m_ignoreStop(ignoreStop) {}

protected:
    ~ProbeThread() override { ++m_probe.destroyed; }
    void Run() override {
        ++m_probe.runs;
        if (m_ignoreStop) {
            while (!m_probe.release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        while (!StopEvent().Wait(1000)) {
        }
    }

private:
    Probe& m_probe;
    bool m_ignoreStop;
};

class ShortThread : public CThread {
public:
    explicit ShortThread(std::atomic<int>& runs) : m_runs(runs) {}

protected:
    void Run() override { ++m_runs; }

private:
    std::atomic<int>& m_runs;
};

bool WaitFor(const std::atomic<int>& value, int expected) {
    for (int i = 0; i < 5000 && value != expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return value == expected;
}

TEST(Thread, StopEndsABodyThatWatchesTheEvent) {
    Probe probe;
    auto* thread = new ProbeThread(probe, false);
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(WaitFor(probe.runs, 1));
    EXPECT_EQ(thread->ExitCode(), CThread::kStillActive);
    thread->Stop(kStopLimitMs);
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_EQ(thread->ExitCode(), CThread::kExitNormal);
    thread->Release();
    EXPECT_TRUE(WaitFor(probe.destroyed, 1));
}

TEST(Thread, StartWhileRunningStartsNothing) {
    Probe probe;
    auto* thread = new ProbeThread(probe, false);
    ASSERT_TRUE(thread->Start());
    EXPECT_FALSE(thread->StartThread(false));
    thread->Stop(kStopLimitMs);
    EXPECT_EQ(probe.runs, 1);
    thread->Release();
    EXPECT_TRUE(WaitFor(probe.destroyed, 1));  // the body's last release may come after ours
}

TEST(Thread, StopWithoutAThreadReturnsWithoutSignalling) {
    std::atomic<int> runs{0};
    auto* thread = new ShortThread(runs);
    thread->Stop(kStopLimitMs);  // never started
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(thread->WaitForEnd(5000));
    thread->Stop(kStopLimitMs);  // already ended
    // The event was never set: a restart runs the body once more.
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(thread->WaitForEnd(5000));
    EXPECT_EQ(runs, 2);
    thread->Release();
}

TEST(Thread, RestartResetsTheStopEvent) {
    Probe probe;
    auto* thread = new ProbeThread(probe, false);
    ASSERT_TRUE(thread->Start());
    thread->Stop(kStopLimitMs);
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(WaitFor(probe.runs, 2));
    EXPECT_TRUE(thread->IsRunning());  // the second body did not see the old stop
    thread->Stop(kStopLimitMs);
    thread->Release();
    EXPECT_TRUE(WaitFor(probe.destroyed, 1));  // the body's last release may come after ours
}

TEST(Thread, SuspendedThreadWaitsForResume) {
    std::atomic<int> runs{0};
    auto* thread = new ShortThread(runs);
    ASSERT_TRUE(thread->StartThread(true));
    EXPECT_FALSE(thread->WaitForEnd(30));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(thread->Resume(), 1);
    ASSERT_TRUE(thread->WaitForEnd(5000));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(thread->ExitCode(), CThread::kExitNormal);
    thread->Release();
}

TEST(Thread, StopResumesASuspendedThreadSoItEndsNormally) {
    Probe probe;
    auto* thread = new ProbeThread(probe, false);
    ASSERT_TRUE(thread->StartThread(true));
    thread->Stop(kStopLimitMs);
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(thread->ExitCode(), CThread::kExitNormal);
    thread->Release();
    EXPECT_TRUE(WaitFor(probe.destroyed, 1));
}

// Standard error of the program's log, redirected to a file for one test.
class CapturedLog {
public:
    CapturedLog() {
        m_dir = std::filesystem::temp_directory_path() / ("thread_log_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        std::ofstream(m_dir / "prog.ini") << "[SYSLOG]\nEnable=1\nPError=1\n";
        m_fd = open((m_dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        GlobalLogIntf().SetIniPath((m_dir / "prog.ini").string());
        GlobalLogIntf().SetStdErrFd(m_fd);
        OpenLog(false);
    }
    ~CapturedLog() {
        CloseLog();
        GlobalLogIntf().SetStdErrFd(2);
        close(m_fd);
        std::filesystem::remove_all(m_dir);
    }
    // What the log's writer thread has written of every record so far.
    std::string Text() const {
        GlobalLogIntf().Flush(60000);
        std::ifstream in(m_dir / "stderr.txt", std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    std::filesystem::path m_dir;
    int m_fd = -1;
};

TEST(Thread, StopAbandonsABodyThatIgnoresTheEvent) {
    CapturedLog log;
    Probe probe;
    auto* thread = new ProbeThread(probe, true);
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(WaitFor(probe.runs, 1));
    thread->Stop(0);
    EXPECT_NE(log.Text().find("<12>"), std::string::npos);
    EXPECT_NE(log.Text().find(" CThread::Stop Hard Terminate\r\n"), std::string::npos);
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_EQ(thread->ExitCode(), CThread::kExitTerminated);
    EXPECT_FALSE(thread->StartThread(false));  // the abandoned body still runs
    thread->Stop(0);                           // nothing left to stop
    thread->Release();
    EXPECT_EQ(probe.destroyed, 0);  // the body still holds its reference
    probe.release = true;
    EXPECT_TRUE(WaitFor(probe.destroyed, 1));
}

TEST(Thread, StopOfAThreadThatEndsInTimeLogsNothing) {
    CapturedLog log;
    Probe probe;
    auto* thread = new ProbeThread(probe, false);
    ASSERT_TRUE(thread->Start());
    thread->Stop(kStopLimitMs);
    EXPECT_EQ(thread->ExitCode(), CThread::kExitNormal);
    EXPECT_EQ(log.Text(), "");
    thread->Release();
    EXPECT_TRUE(WaitFor(probe.destroyed, 1));  // the body's last release may come after ours
}

TEST(Thread, HardTerminateOfASuspendedThreadSkipsItsBody) {
    Probe probe;
    auto* thread = new ProbeThread(probe, false);
    ASSERT_TRUE(thread->StartThread(true));
    thread->HardTerminate();
    thread->HardTerminate();
    EXPECT_EQ(thread->ExitCode(), CThread::kExitTerminated);
    thread->Release();
    EXPECT_TRUE(WaitFor(probe.destroyed, 1));
    EXPECT_EQ(probe.runs, 0);
}

TEST(Thread, OwnerMayReleaseARunningThreadFirst) {
    for (int i = 0; i < 200; ++i) {
        Probe probe;
        auto* thread = new ProbeThread(probe, true);
        probe.release = true;  // the body returns as soon as it runs
        ASSERT_TRUE(thread->Start());
        thread->Release();
        ASSERT_TRUE(WaitFor(probe.destroyed, 1));
        EXPECT_EQ(probe.runs, 1);
    }
}

TEST(Thread, StopFromTheBodyOnlySetsTheEvent) {
    class SelfStopping : public CThread {
    public:
        std::promise<bool> seen;

    protected:
        void Run() override {
            Stop(kStopLimitMs);
            seen.set_value(StopEvent().Wait(0));
        }
    };
    auto* thread = new SelfStopping;
    auto seen = thread->seen.get_future();
    ASSERT_TRUE(thread->Start());
    EXPECT_TRUE(seen.get());
    ASSERT_TRUE(thread->WaitForEnd(5000));
    EXPECT_EQ(thread->ExitCode(), CThread::kExitNormal);
    thread->Release();
}

}  // namespace
