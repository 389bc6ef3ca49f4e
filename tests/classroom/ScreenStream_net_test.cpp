// The stream commands reach a student PC over the server's connection.

#include "classroom/ScreenStream.h"

#include "classroom/TcpConn.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

// Holds the connection that TakeConn saw last, together with one reference owned through this
// pointer. Both the server's handler and the test thread swap it with exchange, so each stored
// connection is released exactly once.
std::atomic<TTcpConn*> g_conn{nullptr};

// Keeps a reference on the student's connection for the test thread.
void TakeConn(TTcpConn* conn, TKemCmd*, TKemCmdList*) {
    // The reference is taken before the pointer is published, so the connection stays alive while
    // the test thread uses it. Any connection it replaces is released at once.
    conn->AddRef();
    if (TTcpConn* old = g_conn.exchange(conn)) old->Release();
}

class ScreenStreamNetTest : public testing::Test {
protected:
    void SetUp() override {
        m_savedKey = ScreenStreamKey.load();
        // A fixed key makes the key attribute predictable: 0x12345678 arrives as the decimal text
        // 305419896 in every case below.
        ScreenStreamKey = 0x12345678;
        m_server.Table().AddHandler("Identify", TakeConn);
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_student.Connect(m_server.Port()));
        // Setup goes on only after TakeConn has stored a connection, so each test starts with
        // g_conn set.
        ASSERT_TRUE(m_server.PumpUntil([] { return g_conn.load() != nullptr; }));
    }

    void TearDown() override {
        // Exchanging with null before Stop drops the test's reference exactly once, even if no
        // connection was ever stored.
        if (TTcpConn* conn = g_conn.exchange(nullptr)) conn->Release();
        m_server.Stop();
        // Restores the global key so later tests see the value they started with.
        ScreenStreamKey = m_savedKey;
    }

    ServerFixture m_server;
    SimulatedStudent m_student;
    uint32_t m_savedKey = 0;
};

TEST_F(ScreenStreamNetTest, EachStreamCommandArrivesWithItsValues) {
    struct Case {
        std::string text;
        const char* name;
        WireAttrs attrs;
    };
    // The student sees each numeric value as decimal text. For example, ip 0xFFFFFFFF arrives as
    // 4294967295 and 0x7F000001 as 2130706433. The key comes from ScreenStreamKey, not from a
    // builder argument.
    const Case cases[] = {
        {BuildSendScreenStartCmd(0xFFFFFFFFu, 3865), "SendScreenStart",
         {{"ip", "4294967295"}, {"port", "3865"}, {"key", "305419896"}, {"fwait", "0"}, {"fcount", "0"},
          {"pktdelay", "2012"}, {"pktsize", "2012"}}},
        {BuildSendScreenStartTcpCmd(0x7F000001u, 3865, 5901), "SendScreenStart",
         {{"ip", "2130706433"}, {"port", "3865"}, {"key", "305419896"}, {"fwait", "5901"}, {"fcount", "1"},
          {"pktdelay", "2012"}, {"pktsize", "2012"}}},
        {BuildRecvScreenStartCmd(0, 3865), "RecvScreenStart",
         {{"ip", "0"}, {"port", "3865"}, {"key", "305419896"}, {"timeout", "2012"}}},
        {BuildSendScreenStopCmd(3865), "SendScreenStop", {{"port", "3865"}, {"key", "305419896"}}},
        {BuildRecvScreenStopCmd(3865), "RecvScreenStop", {{"port", "3865"}, {"key", "305419896"}}},
    };
    for (const Case& c : cases) {
        // SendScreenStart appears twice, so the test waits for the count to pass this case's
        // starting count rather than for the first element of that name.
        const size_t before = m_student.Count(c.name);
        ASSERT_TRUE(SendStreamCommand(g_conn.load(), c.text)) << c.name;
        const auto element = m_student.WaitFor(c.name, before + 1);
        ASSERT_TRUE(element) << c.name;
        EXPECT_EQ(element->attrs, c.attrs) << c.name;
        EXPECT_TRUE(element->body.empty()) << c.name;
    }
}

TEST_F(ScreenStreamNetTest, SendToAClosedConnectionFails) {
    TTcpConn* conn = g_conn.load();
    // Once the connection is closed, SendStreamCommand reports failure rather than queuing the
    // text.
    conn->Close();
    EXPECT_FALSE(SendStreamCommand(conn, BuildSendScreenStopCmd(3865)));
}

}  // namespace
