// A flood of connections from hundreds of addresses that dial again the
// moment they are closed, for over a minute, with the log file on: the log
// is written through to the disk a line at a time on the server thread, so
// a line a connection would hold every student's answers on the disk. The
// wave is summed up instead: a logged-on student's ping is answered at
// once throughout, and the log grows by a bounded number of lines.

#include "classroom/ConnectionChurnLog.h"
#include "classroom/KemTcpServer.h"
#include "classroom/ServerConstants.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RedialFlood.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"
#include "tests/support/StormClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kFloodTime = 70s;
constexpr auto kPingEvery = 100ms;

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(LogonFloodLog, AFloodWithTheFileLogOnNeitherDelaysAStudentNorFillsTheLog) {
    LogCapture log(LogCapture::Output::File);
    StormClass cls(60);
    ASSERT_TRUE(cls.Open());
    {
        ServerFixture server;
        server.Server().SetMaxPendingPerAddress(0);
        server.Server().SetMaxPending(kMaxPendingConnections);
        StormClass::RegisterHandlers(server.Table());
        ASSERT_TRUE(server.Start());
        SimulatedStudent student(cls.Identity(0));
        ASSERT_TRUE(student.Connect(server.Port()));
        ASSERT_TRUE(server.PumpUntil([&] { return student.Count("SetBlock") > 0; }));
        const size_t linesBefore = Lines(log.Text());

        // More than the places in all and the newcomers that may wait for
        // their first words together, so that one is pushed out and dials
        // again all the time: the wave never ends.
        std::vector<std::string> sources;
        for (int i = 0; i <= static_cast<int>(kMaxPendingConnections + kMaxNewcomers); ++i)
            sources.push_back(RedialFlood::Address(i));
        RedialFlood hostile(server.Port(), sources);

        const Clock::time_point end = Clock::now() + kFloodTime;
        Clock::duration slowest{};
        size_t pings = 0;
        bool allAnswered = true;
        while (Clock::now() < end) {
            const Clock::time_point sent = Clock::now();
            ASSERT_TRUE(student.Send("Ping"));
            ++pings;
            allAnswered = server.PumpUntil([&] { return student.Count("Pong") >= pings; }, 5s) && allAnswered;
            slowest = std::max(slowest, Clock::now() - sent);
            server.PumpUntil([] { return false; }, kPingEvery);
        }
        const uint64_t redials = hostile.Redials();
        const size_t grown = Lines(log.Text()) - linesBefore;
        std::fprintf(stderr, "flood: %llu connections pushed out and dialled again, slowest pong %lld ms, %zu log lines\n",
                     static_cast<unsigned long long>(redials),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()),
                     grown);
        EXPECT_TRUE(allAnswered);
        EXPECT_LT(slowest, 250ms);
        // The wave went on all the time, many times over the lines it left.
        EXPECT_GT(redials, 10u * grown);
        // A few lines at once, then a few a second, and a sum a second.
        const size_t seconds = static_cast<size_t>(std::chrono::duration_cast<std::chrono::seconds>(kFloodTime).count());
        EXPECT_LE(grown, CConnectionChurnLog::kLinesBurst + seconds * (CConnectionChurnLog::kLinesPerSecond + 2));
        EXPECT_FALSE(student.IsClosedByPeer());
        server.Stop();
    }
    cls.Close();
}

}  // namespace
