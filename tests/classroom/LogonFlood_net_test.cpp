// Peers that connect and say who they are without ever being let in: the
// protocol has no authentication, so the log-on's own rules are all that
// keeps them from filling the console. They keep only the log-on time and
// the places of connections that wait to log on, however they spread over
// addresses, and an honest student still gets in at once; what waits for
// the teacher is bounded and goes with its connection.

#include "classroom/KemTcpServer.h"
#include "classroom/ServerConstants.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/StormClass.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class LogonFloodTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cls.Open());
        // The console's own bounds, not the fixture's.
        server.Server().SetMaxPendingPerAddress(0);
        server.Server().SetMaxPending(kMaxPendingConnections);
        StormClass::RegisterHandlers(server.Table());
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        server.Stop();
        for (int fd : flood) close(fd);
        cls.Close();
    }

    // So many connections from source, each sending one Identify of a
    // computer no list knows and without names: each is asked for names.
    void Flood(const std::string& source, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = ConnectLoopbackFrom(server.Port(), source.c_str());
            if (fd < 0) continue;
            const std::string identify =
                WriteWireElement("Identify", {{"pc", "FLOOD-" + source + "-" + std::to_string(i)}, {"user", "x"}});
            send(fd, identify.data(), identify.size(), MSG_NOSIGNAL);
            flood.push_back(fd);
        }
    }

    StormClass cls{60};
    ServerFixture server;
    std::vector<int> flood;
};

TEST_F(LogonFloodTest, ConnectionsThatNameNobodyKeepOnlyTheLogOnTimeAndKeepOutNoOne) {
    const Clock::time_point start = Clock::now();
    for (int address = 2; address <= 10; ++address) Flood("127.0.0." + std::to_string(address), 200);
    // Held now: the places of those that wait to log on, no more (those it
    // pushed out are gone once their close is through).
    ASSERT_TRUE(server.PumpUntil([&] { return server.Server().ConnectionCount() >= 400; }));
    EXPECT_TRUE(server.PumpUntil(
        [&] { return server.Server().ConnectionCount() <= static_cast<int>(kMaxPendingConnections); }))
        << server.Server().ConnectionCount();

    // A member of the class from another address logs on at once.
    SimulatedStudent member(cls.Identity(0));
    const Clock::time_point connected = Clock::now();
    ASSERT_TRUE(member.Connect(server.Port()));
    ASSERT_TRUE(server.PumpUntil([&] { return member.Count("SetBlock") > 0; }));
    EXPECT_LT(Clock::now() - connected, 2s);
    EXPECT_EQ(1, cls.LoggedOnRows());

    // The log-on time over, none of them is left; the member stays.
    std::this_thread::sleep_until(start + 45s);
    EXPECT_TRUE(server.PumpUntil([&] { return server.Server().ConnectionCount() == 1; }, 1s))
        << server.Server().ConnectionCount();
    EXPECT_FALSE(member.IsClosedByPeer());
}

}  // namespace
