// Floods of connections from hundreds of addresses that dial again the
// moment they are closed, for over a minute, and a member who logs on again
// and again, with the log file on: a line a connection would fill the log
// and crowd the class's own lines out. Every line of a connection that has
// not named a student counts against its address's ration and one pool, and
// the rest is summed up; a student's lines count against his own ration
// whatever connection carries them: the log grows by a bounded number of
// lines whatever the mask, the class's log-ons are all in it, and a
// logged-on student is answered throughout. How long his answers take
// beside the flood is measured in bench/FloodLog_bench.cpp.

#include "classroom/ConnectionChurnLog.h"
#include "classroom/KemTcpServer.h"
#include "classroom/ServerConstants.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RedialFlood.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"
#include "tests/support/StormClass.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kPingEvery = 100ms;
// However loaded the machine, a ping is answered within this.
constexpr auto kAnswerLimit = 30s;

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

size_t SecondsSince(Clock::time_point start) {
    return static_cast<size_t>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()) + 1;
}

// The lines that count what was not written: a logged-on student's drops
// and the sums of the connections not logged on.
size_t CountLines(const std::string& text) {
    return Occurrences(text, "LogLimit:") + Occurrences(text, "nicht einzeln protokolliert");
}

// The most lines that connections not logged on may leave in so many
// seconds: their ration, a sum a second and a count of drops a second.
size_t RationOf(size_t seconds) {
    return CConnectionChurnLog::kLinesBurst + seconds * (CConnectionChurnLog::kLinesPerSecond + 2);
}

class LogonFloodLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cls.Open());
        server = std::make_unique<ServerFixture>();
        // The console's own bounds, not the fixture's.
        server->Server().SetMaxPendingPerAddress(0);
        server->Server().SetMaxPending(kMaxPendingConnections);
        StormClass::RegisterHandlers(server->Table());
        ASSERT_TRUE(server->Start());
    }
    void TearDown() override {
        if (server) server->Stop();
        server.reset();
        cls.Close();
    }

    struct Flood {
        uint64_t redials = 0;
        size_t seconds = 0;   // that it ran, rounded up
        size_t grown = 0;     // lines of the log meanwhile
        bool allAnswered = false;
        bool studentClosed = true;
    };

    // A logged-on student pings every kPingEvery beside so many idle
    // connections from addresses of their own that dial again at once,
    // for the given time.
    Flood IdleFloodBesideAStudent(const LogCapture& log, int addresses, Clock::duration length) {
        Flood flood;
        SimulatedStudent student(cls.Identity(0));
        if (!student.Connect(server->Port()) ||
            !server->PumpUntil([&] { return student.Count("SetBlock") > 0; }))
            return flood;
        const size_t linesBefore = Lines(log.Text());
        std::vector<std::string> sources;
        for (int i = 0; i < addresses; ++i) sources.push_back(RedialFlood::Address(i));
        RedialFlood hostile(server->Port(), sources);
        const Clock::time_point start = Clock::now();
        size_t pings = 0;
        flood.allAnswered = true;
        while (Clock::now() - start < length) {
            if (!student.Send("Ping")) break;
            ++pings;
            flood.allAnswered =
                server->PumpUntil([&] { return student.Count("Pong") >= pings; }, kAnswerLimit) && flood.allAnswered;
            server->PumpUntil([] { return false; }, kPingEvery);
        }
        flood.redials = hostile.Redials();
        flood.seconds = SecondsSince(start);
        flood.grown = Lines(log.Text()) - linesBefore;
        flood.studentClosed = student.IsClosedByPeer();
        std::fprintf(stderr, "flood: %llu connections closed and dialled again, %zu log lines in %zu s\n",
                     static_cast<unsigned long long>(flood.redials), flood.grown, flood.seconds);
        return flood;
    }

    StormClass cls{60};
    std::unique_ptr<ServerFixture> server;
};

// More than the places in all and the newcomers that may wait for their
// first words together, so that one is pushed out and dials again all the
// time: the wave never ends, yet it leaves a few lines a second.
TEST_F(LogonFloodLogTest, ANeverEndingWaveWithTheFileLogOnLeavesABoundedLog) {
    LogCapture log(LogCapture::Output::File);
    const Flood flood = IdleFloodBesideAStudent(
        log, static_cast<int>(kMaxPendingConnections + kMaxNewcomers) + 1, 70s);
    EXPECT_TRUE(flood.allAnswered);
    EXPECT_FALSE(flood.studentClosed);
    // The wave went on all the time, many times over the lines it left.
    EXPECT_GT(flood.redials, 10u * flood.grown);
    EXPECT_LE(flood.grown, RationOf(flood.seconds));
}

// As many idle connections as may wait, each closed at the end of the
// log-on time and dialled again, in waves of hundreds: with the debug
// lines on (each connection's made and gone, its socket's end) the log
// still grows by no more than the ration.
TEST_F(LogonFloodLogTest, WavesWithTheDebugLinesOnLeaveNoMoreThanTheRation) {
    LogCapture log(LogCapture::Output::FileDebug);
    const Flood flood = IdleFloodBesideAStudent(log, static_cast<int>(kMaxPendingConnections), 70s);
    EXPECT_TRUE(flood.allAnswered);
    EXPECT_FALSE(flood.studentClosed);
    // At least one wave was closed at the end of the log-on time.
    EXPECT_GE(flood.redials, kMaxPendingConnections);
    EXPECT_LE(flood.grown, RationOf(flood.seconds));
}

// A flood of log-ons that name nobody from 600 addresses, each asked for
// names, the oldest pushed out by the newest and dialled again, for a
// minute: six members of the class log on meanwhile, and the log has the
// log-on of each, and the flood summed up in a line or two a second.
TEST_F(LogonFloodLogTest, EveryMembersLogOnIsInTheLogDuringAFloodThatNamesNobody) {
    constexpr int kMembers = 6;
    constexpr auto kFloodTime = 60s;
    LogCapture log(LogCapture::Output::File);
    std::vector<std::string> sources;
    for (int i = 0; i < 600; ++i) sources.push_back(RedialFlood::Address(i));
    const Clock::time_point start = Clock::now();
    {
        RedialFlood hostile(server->Port(), sources, RedialFlood::IdentifyOfNobody());
        std::vector<std::unique_ptr<SimulatedStudent>> members;
        for (int i = 0; i < kMembers; ++i) {
            // Spread over the flood: the first when it is in full swing.
            server->PumpUntil([] { return false; }, kFloodTime / (kMembers + 1));
            members.push_back(std::make_unique<SimulatedStudent>(cls.Identity(i)));
            ASSERT_TRUE(members.back()->Connect(server->Port()));
            EXPECT_TRUE(server->PumpUntil([&] { return members.back()->Count("SetBlock") > 0; }, kAnswerLimit)) << i;
        }
        server->PumpUntil([&] { return Clock::now() - start >= kFloodTime; }, kFloodTime);
        std::fprintf(stderr, "flood: %llu connections pushed out and dialled again\n",
                     static_cast<unsigned long long>(hostile.Redials()));
        EXPECT_GT(hostile.Redials(), kMaxPendingConnections);
    }
    const size_t seconds = SecondsSince(start);
    const std::string text = log.Text();
    for (int i = 0; i < kMembers; ++i) EXPECT_EQ(1u, Occurrences(text, cls.LogonLine(i))) << cls.LogonLine(i);
    EXPECT_TRUE(log.Contains("weitere Zeilen von ihnen")) << "the flood's own lines are summed up";
    EXPECT_LE(CountLines(text), 2 * seconds);
}

// A member who logs on again and again for half a minute, on eight
// connections that dial again the moment the console closes one (each
// log-on closes the one before): his lines draw on his own ration whatever
// connection carries them, so six members who log on meanwhile all have
// their log-on in the log, and his drops are said in a line a second at
// most.
TEST_F(LogonFloodLogTest, AMemberLoggingOnInALoopCannotEmptyTheClasssLog) {
    constexpr int kMembers = 6;
    constexpr auto kLoopTime = 30s;
    LogCapture log(LogCapture::Output::File);
    const StudentIdentity looper = cls.Identity(kMembers);
    const std::string identify = WriteWireElement(
        "Identify", {{"pc", looper.pc}, {"user", looper.user}, {"name", looper.name}, {"vorname", looper.vorname}});
    const Clock::time_point start = Clock::now();
    {
        RedialFlood loop(server->Port(), std::vector<std::string>(8, "127.0.0.1"), identify);
        std::vector<std::unique_ptr<SimulatedStudent>> members;
        for (int i = 0; i < kMembers; ++i) {
            server->PumpUntil([] { return false; }, kLoopTime / (kMembers + 1));
            members.push_back(std::make_unique<SimulatedStudent>(cls.Identity(i)));
            ASSERT_TRUE(members.back()->Connect(server->Port()));
            EXPECT_TRUE(server->PumpUntil([&] { return members.back()->Count("SetBlock") > 0; }, kAnswerLimit)) << i;
        }
        server->PumpUntil([&] { return Clock::now() - start >= kLoopTime; }, kLoopTime);
        std::fprintf(stderr, "loop: %llu log-ons closed by the next\n",
                     static_cast<unsigned long long>(loop.Redials()));
        // Many times his ration: else the test would show nothing.
        EXPECT_GT(loop.Redials(), 10u * kPeerLogBurst);
    }
    const size_t seconds = SecondsSince(start);
    const std::string text = log.Text();
    for (int i = 0; i < kMembers; ++i) EXPECT_EQ(1u, Occurrences(text, cls.LogonLine(i))) << cls.LogonLine(i);
    EXPECT_GE(Occurrences(text, cls.LogonLine(kMembers)), 1u);
    EXPECT_LE(Occurrences(text, "LogLimit:"), 2 * seconds);
    EXPECT_LE(Occurrences(text, cls.LogonLine(kMembers)), kPeerLogBurst + seconds * kPeerLogPerSecond);
}

}  // namespace
