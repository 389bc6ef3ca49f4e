// A flood of log-ons that name nobody, from hundreds of addresses dialling
// again at once, must not cost the class its lines in the log: in the full
// mode (each asked for names, the oldest pushed out by the newest) and in
// the compact one (each refused), the log-on of every member who logs on
// meanwhile is in the log, and the flood is summed up in a line or two a
// second. The flood runs until it has dialled so often that its lines
// would have used up the lines of all students many times over.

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
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kAddresses = 600;
constexpr int kMembers = 6;
// The flood's dials before the first member and between two: a few lines
// each, thousands in all.
constexpr uint64_t kDialsBetween = 1000;

struct Case {
    const char* name;
    bool kv;
};

class LogonFloodLogNetTest : public ::testing::TestWithParam<Case> {};

TEST_P(LogonFloodLogNetTest, EveryMembersLogOnIsInTheLogDuringAFloodThatNamesNobody) {
    StormClass cls(kMembers);
    ASSERT_TRUE(cls.Open());
    cls.SetKvMode(GetParam().kv);
    LogCapture log(LogCapture::Output::File);
    {
        ServerFixture server;
        server.Server().SetMaxPendingPerAddress(0);
        server.Server().SetMaxPending(kMaxPendingConnections);
        StormClass::RegisterHandlers(server.Table());
        ASSERT_TRUE(server.Start());
        std::vector<std::string> sources;
        for (int i = 0; i < kAddresses; ++i) sources.push_back(RedialFlood::Address(i));
        const Clock::time_point start = Clock::now();
        RedialFlood hostile(server.Port(), sources, RedialFlood::IdentifyOfNobody());
        std::vector<std::unique_ptr<SimulatedStudent>> members;
        for (int i = 0; i < kMembers; ++i) {
            const uint64_t until = hostile.Redials() + kDialsBetween;
            ASSERT_TRUE(server.PumpUntil([&] { return hostile.Redials() >= until; }, 120s)) << hostile.Redials();
            members.push_back(std::make_unique<SimulatedStudent>(cls.Identity(i)));
            ASSERT_TRUE(members.back()->Connect(server.Port()));
            EXPECT_TRUE(server.PumpUntil([&] { return members.back()->Count("SetBlock") > 0; }, 30s)) << i;
        }
        const size_t seconds =
            static_cast<size_t>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()) + 1;
        // What the server thread still writes of the turn it is in.
        server.Stop();
        const std::string text = log.Text();
        std::fprintf(stderr, "flood: %llu dials in %zu s, %zu log lines\n",
                     static_cast<unsigned long long>(hostile.Redials()), seconds,
                     static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
        for (int i = 0; i < kMembers; ++i) EXPECT_EQ(1u, Occurrences(text, cls.LogonLine(i))) << cls.LogonLine(i);
        EXPECT_TRUE(log.Contains("weitere Zeilen von ihnen")) << "the flood's own lines are summed up";
        // A sum and a count of drops a second at most, and the last sum as
        // the server ends.
        EXPECT_LE(Occurrences(text, "LogLimit:") + Occurrences(text, "nicht einzeln protokolliert"), 2 * seconds + 1);
    }
    cls.Close();
}

const Case kCases[] = {
    {"FullMode", false},
    {"CompactMode", true},
};

INSTANTIATE_TEST_SUITE_P(Modes, LogonFloodLogNetTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
