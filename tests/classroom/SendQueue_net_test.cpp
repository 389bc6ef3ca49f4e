// Sends never wait: a peer that does not take its bytes gets them queued,
// holds up no other student, and is closed when its queue does not move
// within the send time-out, never in the middle of a stream that goes on.

#include "classroom/KemCmd.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/ServerConstants.h"
#include "classroom/SrvCmdHandler.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/ReadingWatchdog.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A peer that sends pings as fast as the console takes them and never reads
// a byte.
class Flooder {
public:
    explicit Flooder(uint16_t port) {
        // A small receive buffer: the console's answers pile up sooner.
        m_fd = ConnectLoopback(port, 4096);
        m_connected = m_fd >= 0;
        sockaddr_in local{};
        socklen_t length = sizeof local;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length);
        m_localPort = ntohs(local.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~Flooder() {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    bool Connected() const { return m_connected; }
    uint16_t LocalPort() const { return m_localPort; }
    bool Failed() const { return m_failed.load(); }

private:
    void Run() {
        std::string pings;
        for (int i = 0; i < 4096; ++i) pings += "<Ping />";
        size_t offset = 0;
        while (!m_stop.load()) {
            const ssize_t n = send(m_fd, pings.data() + offset, pings.size() - offset, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                offset = (offset + static_cast<size_t>(n)) % pings.size();
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                m_failed = true;  // the console closed it
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    int m_fd = -1;
    bool m_connected = false;
    uint16_t m_localPort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

class SendQueueTest : public testing::Test {
protected:
    void SetUp() override {
        server.Table().AddHandler("Ping", SrvPingHandler);
        ASSERT_TRUE(server.Start());
    }

    // The server's connection whose peer uses the local port; a reference
    // is taken.
    RefPtr<TTcpConn> ConnectionFrom(uint16_t port) {
        CAutoCritSec lock(&server.Server().Lock());
        for (int i = 0; i < server.Server().ConnectionCount(); ++i) {
            TTcpConn* conn = server.Server().getConnection(i);
            if (ntohs(conn->Peer().sin_port) == port) return RefPtr<TTcpConn>::Share(conn);
        }
        return {};
    }

    // A student that connects and takes nothing off its socket; the server's
    // connection to it.
    RefPtr<TTcpConn> ConnectNonReading(SimulatedStudent& student) {
        if (!student.Connect(server.Port(), false)) return {};
        student.SetReading(false);
        return OnlyConnection();
    }

    static TKemCmd BigElement(const std::string& body) {
        TKemCmd big;
        big.Name = "Big";
        big.SetBodyText(body);
        return big;
    }

    // The one connection, once the server has it; with a reference.
    RefPtr<TTcpConn> OnlyConnection() {
        RefPtr<TTcpConn> conn;
        Eventually([&] {
            CAutoCritSec lock(&server.Server().Lock());
            if (server.Server().ConnectionCount() != 1) return false;
            conn = RefPtr<TTcpConn>::Share(server.Server().getConnection(0));
            return true;
        });
        return conn;
    }

    template <typename Condition>
    // The limit only keeps a fault from hanging the run.
    static bool Eventually(Condition condition, std::chrono::milliseconds limit = 300s) {
        const auto end = Clock::now() + limit;
        while (!condition()) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    ServerFixture server;
};

TEST_F(SendQueueTest, AFlooderThatNeverReadsHoldsUpNobodyAndIsClosedAfterTheSendTimeOut) {
    LogCapture log;
    SimulatedStudent honest;
    ASSERT_TRUE(honest.Connect(server.Port(), false));
    Flooder flooder(server.Port());
    ASSERT_TRUE(flooder.Connected());
    RefPtr<TTcpConn> flooded;
    ASSERT_TRUE(Eventually([&] { return bool(flooded = ConnectionFrom(flooder.LocalPort())); }));
    ASSERT_TRUE(Eventually([&] { return flooded->IsSendBacklogged() || flooded->IsClosing(); }));

    // The honest student is answered meanwhile, every time.
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(honest.Send("Ping"));
        ASSERT_TRUE(honest.WaitForCount("Pong", static_cast<size_t>(i), 20s)) << i;
    }
    EXPECT_TRUE(flooded->IsSendBacklogged() || flooded->IsClosing());

    // The front element does not move for the send time-out: closed, and
    // then deleted, while the honest student stays.
    EXPECT_TRUE(Eventually([&] { return flooded->IsClosing(); }));
    // By the send time-out, the element at the front of its queue unsent,
    // not by anything else.
    EXPECT_TRUE(log.Contains("SendData(")) << log.Text();
    EXPECT_TRUE(Eventually([&] { return server.Server().ConnectionCount() == 1; }));
    EXPECT_LE(flooded->QueuedBytes(), 0u);
    ASSERT_TRUE(honest.Send("Ping"));
    EXPECT_TRUE(honest.WaitForCount("Pong", 6));
}

TEST_F(SendQueueTest, ASendReturnsAtOnceAndTheQueueGoesOutInOrderOnceThePeerReads) {
    SimulatedStudent student;
    const RefPtr<TTcpConn> conn = ConnectNonReading(student);
    ASSERT_TRUE(conn);
    TKemCmd big = BigElement(std::string(40 * 1024, 'b'));
    int sent = 0;
    // More than the system's buffers hold, with a time-out that outlasts
    // the test, while the student reads nothing: every send returns whole
    // and leaves the connection open, and the rest waits on the connection.
    // Room comes only when the student reads, so a send that waited for it
    // would return only once the watchdog let the student read.
    constexpr unsigned kOutlastsTheTestMs = 3600 * 1000;
    {
        ReadingWatchdog watchdog(student);
        while (!conn->HasQueued() && sent < 400) {
            big.SetAttrInt("seq", sent);
            const std::string text = big.GetText();
            ASSERT_EQ(conn->SendText(text, kOutlastsTheTestMs), static_cast<int>(text.size()));
            ASSERT_FALSE(conn->IsClosing()) << sent;
            ++sent;
        }
        ASSERT_FALSE(watchdog.Finish()) << "a send waited for the student to read";
    }
    EXPECT_EQ(student.Count("Big"), 0u) << "the student read while it was not to";
    ASSERT_TRUE(conn->HasQueued());
    for (int i = 0; i < 3; ++i, ++sent) {
        big.SetAttrInt("seq", sent);
        ASSERT_EQ(conn->SendText(big.GetText(), kOutlastsTheTestMs), static_cast<int>(big.GetText().size()));
    }
    student.SetReading(true);
    ASSERT_TRUE(student.WaitForCount("Big", static_cast<size_t>(sent), 20s));
    int next = 0;
    for (const WireElement& element : student.Received()) {
        if (element.name != "Big") continue;
        EXPECT_EQ(element.AttrInt("seq", -1), next++);
    }
    EXPECT_FALSE(conn->IsClosing());
}

TEST_F(SendQueueTest, APeerThatTakesNothingIsClosedAndNothingFollowsAHalfElement) {
    SimulatedStudent student;
    const RefPtr<TTcpConn> conn = ConnectNonReading(student);
    ASSERT_TRUE(conn);
    const std::string body(256 * 1024, 'x');
    const TKemCmd big = BigElement(body);
    const std::string text = big.GetText();
    int accepted = 0;
    // Either the queue's bound or the short time-out ends it.
    for (int i = 0; i < 64 && !conn->IsClosing(); ++i) {
        if (conn->SendText(text, 100) != static_cast<int>(text.size())) break;
        ++accepted;
    }
    ASSERT_TRUE(Eventually([&] { return conn->IsClosing(); }));
    EXPECT_EQ(conn->SendText(BuildPongCmd(), kSendTimeoutMs), kSocketNoSocket);
    student.SetReading(true);
    EXPECT_TRUE(student.WaitForClosed());
    size_t bigs = 0;
    for (const WireElement& element : student.Received()) {
        if (element.name != "Big") continue;
        ++bigs;
        EXPECT_EQ(element.body, body);
    }
    EXPECT_LE(bigs, static_cast<size_t>(accepted));
    EXPECT_EQ(student.Count("Pong"), 0u);
}

TEST_F(SendQueueTest, ARefusalStillReachesTheStudentBeforeTheEndOfTheStream) {
    SimulatedStudent student;
    const RefPtr<TTcpConn> conn = ConnectNonReading(student);
    ASSERT_TRUE(conn);
    TKemCmd big = BigElement(std::string(40 * 1024, 'b'));
    while (!conn->HasQueued()) ASSERT_GT(conn->SendText(big.GetText(), 20000), 0);
    const std::string reject = BuildIdentifyRejectCmd("nein", 0);
    ASSERT_EQ(conn->SendText(reject, 20000), static_cast<int>(reject.size()));
    conn->Close();
    EXPECT_TRUE(conn->IsClosing());
    student.SetReading(true);
    EXPECT_TRUE(student.WaitForClosed(20s));
    const auto received = student.Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().raw, reject);
}

}  // namespace
