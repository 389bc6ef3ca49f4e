// Connections that come and go by the ten thousand while the teacher leaves
// a question open: students that log on from ever other computers, ping and
// reset, and double log-ons that wait for the teacher and reset before he
// answers. Once the churn is over the console holds what it held before, so
// a box left open through a lesson cannot make it grow without end.

#include "classroom/KemTcpServer.h"
#include "classroom/MainThreadInvoker.h"
#include "schooldata/MessageBoxes.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"
#include "tests/support/StormClass.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kConnections = 30000;
constexpr int kWarmUp = 1000;
constexpr int kWorkers = 16;
constexpr size_t kAllowedGrowth = 30u * 1024 * 1024;

// The teacher's box, open until released: it runs the main thread's loop
// meanwhile, as a modal box does.
class OpenBox : public MessageBoxPresenter {
public:
    explicit OpenBox(CMainThreadInvoker& invoker) : m_invoker(invoker) { m_previous = SetMessageBoxPresenter(this); }
    ~OpenBox() override { SetMessageBoxPresenter(m_previous); }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;

    int ShowMessageBox(const MessageBoxRequest&) override {
        ++shown;
        m_invoker.PumpUntil([this] { return released.load(); }, 600s);
        return kIdNo;
    }

    std::atomic<bool> released{false};
    std::atomic<int> shown{0};

private:
    CMainThreadInvoker& m_invoker;
    MessageBoxPresenter* m_previous = nullptr;
};

// Reads what arrives until count elements of that name came, the console
// closed, or the limit ran out.
void ReadUntil(int fd, const char* name, int count, std::chrono::milliseconds limit) {
    WireReader reader;
    int seen = 0;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        while (std::optional<WireElement> element = reader.Next()) {
            if (element->name == name && ++seen >= count) return;
        }
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 20) != 1) continue;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        reader.Feed(buffer, static_cast<size_t>(n));
    }
}

void ResetConnection(int fd) {
    const linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
}

class LogonChurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cls.Open());
        StormClass::RegisterHandlers(server.Table());
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        server.Stop();
        cls.Close();
    }

    // One churning connection: an even one logs on as a member from a
    // computer of its own and pings; an odd one is a double log-on of the
    // first student on the second one's computer, which asks the teacher.
    // Both reset after their pings.
    void Churn(int i) {
        const int fd = ConnectLoopback(server.Port());
        if (fd < 0) return;
        const bool doubleLogOn = i % 2 == 1;
        const StudentIdentity member = cls.Identity(2 + i % (cls.Students() - 2));
        const StudentIdentity first = cls.Identity(0);
        std::string text = doubleLogOn
                               ? WriteWireElement("Identify", {{"pc", cls.Identity(1).pc},
                                                               {"user", "churn"},
                                                               {"name", first.name},
                                                               {"vorname", first.vorname}})
                               : WriteWireElement("Identify", {{"pc", "CHURN" + std::to_string(i)},
                                                               {"user", "churn"},
                                                               {"name", member.name},
                                                               {"vorname", member.vorname}});
        for (int ping = 0; ping < 3; ++ping) text += WriteWireElement("Ping");
        send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        ReadUntil(fd, "Pong", 3, doubleLogOn ? 20ms : 2000ms);
        ResetConnection(fd);
    }

    void ChurnMany(int from, int count) {
        std::vector<std::thread> workers;
        std::atomic<int> next{from};
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&] {
                for (int i = next++; i < from + count; i = next++) Churn(i);
            });
        }
        for (std::thread& worker : workers) worker.join();
    }

    // Until the console has let go of every churning connection.
    bool Settled(int connections) {
        for (int i = 0; i < 30000; ++i) {
            if (server.Server().ConnectionCount() == connections) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    StormClass cls{60};
    ServerFixture server;
};

TEST_F(LogonChurnTest, ThirtyThousandConnectionsWhileABoxIsOpenLeaveTheMemoryWhereItWas) {
    SimulatedStudent first(cls.Identity(0));
    SimulatedStudent second(cls.Identity(1));
    ASSERT_TRUE(first.Connect(server.Port()));
    ASSERT_TRUE(second.Connect(server.Port()));
    ASSERT_TRUE(server.PumpUntil([&] { return first.Count("SetBlock") > 0 && second.Count("SetBlock") > 0; }));

    // A double log-on of the first student: its question is the box that
    // stays open.
    OpenBox box(server.Invoker());
    StudentIdentity again = cls.Identity(0);
    again.pc = cls.Identity(2).pc;
    SimulatedStudent asking(again);
    ASSERT_TRUE(asking.Connect(server.Port()));

    size_t before = 0;
    size_t after = 0;
    bool settled = false;
    std::thread churn([&] {
        for (int i = 0; i < 10000 && box.shown.load() == 0; ++i) std::this_thread::sleep_for(1ms);
        ChurnMany(0, kWarmUp);
        settled = Settled(3);
        before = orvtest::HeapInUse();
        ChurnMany(kWarmUp, kConnections);
        settled = settled && Settled(3);
        after = orvtest::HeapInUse();
        box.released = true;
    });
    server.PumpUntil([&] { return box.released.load(); }, 600s);
    churn.join();

    EXPECT_EQ(1, box.shown.load());
    EXPECT_TRUE(settled) << server.Server().ConnectionCount() << " connections left";
    const long long growth = static_cast<long long>(after) - static_cast<long long>(before);
    EXPECT_LT(growth, static_cast<long long>(kAllowedGrowth))
        << growth / kConnections << " bytes kept per connection";
    EXPECT_FALSE(first.IsClosedByPeer());
    EXPECT_FALSE(second.IsClosedByPeer());
}

}  // namespace
