// Many students at once, concurrent sends on one connection, and hostile
// peers: the server keeps every other student's exchange intact.

#include "classroom/KemCmd.h"
#include "classroom/ServerConstants.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Both threads' elements together stay within what one connection may
// queue, as a handler's answers and the teacher's commands do.
constexpr int kFloodCount = 200;
// Both floods together carry 2 × 200 × 1536 = 614,400 bytes of body.
constexpr size_t kFloodBody = 1536;

// Returning who, seq and body lets each student check that a reply is its own, in order and
// unchanged.
void Echo(TTcpConn* conn, TKemCmd* cmd, TKemCmdList*) {
    TKemCmd reply;
    reply.Name = "Echo";
    reply.SetAttr("who", cmd->GetAttr("who"));
    reply.SetAttr("seq", cmd->GetAttr("seq"));
    reply.SetBodyText(cmd->GetBodyText());
    conn->SendText(reply.GetText(), kSendTimeoutMs);
}

// The digits of seq overwrite the start of the body: seq 12 with tag 'm' gives "12mmm…" of 1536
// bytes. A body spliced from two elements therefore fails the comparison.
std::string FloodBody(char tag, int seq) {
    std::string body(kFloodBody, tag);
    const std::string mark = std::to_string(seq);
    body.replace(0, mark.size(), mark);
    return body;
}

std::string FloodElement(const char* name, char tag, int seq) {
    TKemCmd cmd;
    cmd.Name = name;
    cmd.SetAttrInt("seq", seq);
    cmd.SetBodyText(FloodBody(tag, seq));
    return cmd.GetText();
}

// Sends a run of large elements from the server thread.
void Flood(TTcpConn* conn, TKemCmd*, TKemCmdList*) {
    // Runs on the server's handler thread while the test thread sends "Main" elements on the same
    // connection.
    for (int i = 0; i < kFloodCount; ++i) conn->SendText(FloodElement("Srv", 's', i), kSendTimeoutMs);
}

class TcpServerLoadTest : public testing::Test {
protected:
    void SetUp() override {
        server.Table().AddHandler("Echo", Echo);
        server.Table().AddHandler("Flood", Flood);
        ASSERT_TRUE(server.Start());
    }

    // Sends a few probes in a row and waits for the echo of one of them: a
    // hostile peer's leftovers may swallow the first element that follows
    // them. Echoes of earlier calls' probes that come late are not taken.
    static bool EventuallyRoundTrips(SimulatedStudent& student, int tries = 5) {
        // The static counter gives each call its own prefix, such as "probe3-", so late echoes
        // from earlier calls are skipped.
        static int calls = 0;
        const std::string tag = "probe" + std::to_string(++calls) + "-";
        // seen starts from the echoes already received; each WaitFor asks for the next one beyond
        // it.
        size_t seen = student.Count("Echo");
        for (int i = 0; i < tries; ++i) {
            if (!student.Send("Echo", {{"seq", tag + std::to_string(i)}})) return false;
        }
        for (;;) {
            const auto echo = student.WaitFor("Echo", ++seen);
            if (!echo) return false;
            if (echo->Attr("seq").starts_with(tag)) return true;
        }
    }

    ServerFixture server;
};

TEST_F(TcpServerLoadTest, FiftyStudentsExchangeWithoutLossDuplicationOrMixing) {
    constexpr int kStudents = 50;
    constexpr int kElements = 100;
    std::vector<std::unique_ptr<SimulatedStudent>> students;
    for (int i = 0; i < kStudents; ++i) {
        students.push_back(std::make_unique<SimulatedStudent>(StudentIdentity{"PC" + std::to_string(i)}));
        ASSERT_TRUE(students.back()->Connect(server.Port(), false));
    }
    std::vector<std::thread> senders;
    for (auto& student : students) {
        // Each student sends from its own thread, so elements from different connections arrive
        // interleaved at the server.
        senders.emplace_back([&student] {
            for (int k = 0; k < kElements; ++k) {
                student->Send("Echo", {{"who", student->Identity().pc}, {"seq", std::to_string(k)}},
                              "payload of " + student->Identity().pc);
            }
        });
    }
    for (auto& sender : senders) sender.join();
    for (auto& student : students) {
        ASSERT_TRUE(student->WaitForCount("Echo", kElements)) << student->Identity().pc;
        const auto received = student->Received();
        // Exactly kElements echoes means nothing was lost or duplicated; the loop below checks
        // order and ownership.
        ASSERT_EQ(received.size(), static_cast<size_t>(kElements)) << student->Identity().pc;
        for (int k = 0; k < kElements; ++k) {
            EXPECT_EQ(received[k].Attr("who"), student->Identity().pc);
            EXPECT_EQ(received[k].Attr("seq"), std::to_string(k));
            EXPECT_EQ(received[k].body, "payload of " + student->Identity().pc);
        }
    }
    // Every student is still connected after the exchange.
    EXPECT_EQ(server.Server().ConnectionCount(), kStudents);
}

TEST_F(TcpServerLoadTest, SendsFromTwoThreadsOnOneConnectionArriveAsWholeElements) {
    SimulatedStudent student;
    ASSERT_TRUE(student.Connect(server.Port(), false));
    ASSERT_TRUE(EventuallyRoundTrips(student));
    TTcpConn* conn = nullptr;
    {
        // The connection is fetched and AddRef'd under the server lock, so it cannot be freed
        // between lookup and use.
        CAutoCritSec lock(&server.Server().Lock());
        conn = server.Server().getConnection(0);
        ASSERT_NE(conn, nullptr);
        conn->AddRef();
    }
    CConnRef ref(conn);
    conn->Release();  // the scope's CConnRef holds it now
    ASSERT_TRUE(student.Send("Flood"));
    for (int i = 0; i < kFloodCount; ++i) {
        // A complete send returns the whole element's length.
        ASSERT_EQ(conn->SendText(FloodElement("Main", 'm', i), kSendTimeoutMs),
                  static_cast<int>(FloodElement("Main", 'm', i).size()));
    }
    ASSERT_TRUE(student.WaitForCount("Srv", kFloodCount, 30000ms));
    ASSERT_TRUE(student.WaitForCount("Main", kFloodCount, 30000ms));
    int nextSrv = 0;
    int nextMain = 0;
    // The two sequences may interleave in any way, but each must arrive in order and with whole
    // bodies.
    for (const WireElement& element : student.Received()) {
        if (element.name == "Srv") {
            EXPECT_EQ(element.body, FloodBody('s', nextSrv));
            EXPECT_EQ(element.AttrInt("seq", -1), nextSrv++);
        } else if (element.name == "Main") {
            EXPECT_EQ(element.body, FloodBody('m', nextMain));
            EXPECT_EQ(element.AttrInt("seq", -1), nextMain++);
        }
    }
    EXPECT_EQ(nextSrv, kFloodCount);
    EXPECT_EQ(nextMain, kFloodCount);
}

TEST_F(TcpServerLoadTest, HostilePeersLeaveTheServerAndOtherStudentsUnaffected) {
    SimulatedStudent good(StudentIdentity{"GOOD"});
    ASSERT_TRUE(good.Connect(server.Port(), false));
    ASSERT_TRUE(EventuallyRoundTrips(good));

    struct Hostile {
        const char* what;
        std::string bytes;
        size_t chunk;
        // Whether the peer's own connection must serve it again afterwards:
        // garbage that opens an element of its own may swallow what follows.
        bool recovers;
    };
    std::string garbage;
    std::string junk;
    // Each byte is (i × 7919) % 251 + 1, so it lies in 1..251 and is never zero; junk drops every
    // '<', so it never opens an element. For example, i = 1 gives 139.
    for (int i = 0; i < 100000; ++i) {
        const char c = static_cast<char>((i * 7919) % 251 + 1);
        garbage += c;
        if (c != '<') junk += c;
    }
    const Hostile hostiles[] = {
        {"garbage", garbage, 0, false},
        {"junk without elements", junk, 0, true},
        {"head without end", "<" + std::string(9000, 'a'), 0, true},
        {"body that never ends", "<X >" + std::string(70000, 'A'), 0, true},
        {"10 MB burst", "<X >" + std::string(10 * 1024 * 1024, 'A'), 64 * 1024, true},
        {"name with line ends", "<Evil\r\nForged: record />", 0, true},
        {"name of 8000 characters", "<" + std::string(8000, 'N') + " />", 0, true},
        {"byte by byte", "<Identify pc=\"UEMx\"/>", 1, true},
    };
    std::vector<std::unique_ptr<SimulatedStudent>> peers;
    for (const Hostile& hostile : hostiles) {
        auto peer = std::make_unique<SimulatedStudent>(StudentIdentity{hostile.what});
        ASSERT_TRUE(peer->Connect(server.Port(), false)) << hostile.what;
        ASSERT_TRUE(peer->SendRaw(hostile.bytes, hostile.chunk)) << hostile.what;
        peers.push_back(std::move(peer));
    }
    auto reset = std::make_unique<SimulatedStudent>(StudentIdentity{"reset"});
    ASSERT_TRUE(reset->Connect(server.Port(), false));
    // An Echo element is cut off inside its body, and then the connection is reset.
    ASSERT_TRUE(reset->SendRaw("<Echo seq=\"MQ==\">QUFB"));
    reset->Reset();
    auto early = std::make_unique<SimulatedStudent>(StudentIdentity{"early"});
    ASSERT_TRUE(early->Connect(server.Port(), true));
    early->CloseGracefully();
    EXPECT_TRUE(early->WaitForClosed());

    // The well-behaved student must still be served after every hostile peer has sent its bytes.
    EXPECT_TRUE(EventuallyRoundTrips(good));
    // Each hostile connection's parser recovers and serves it again.
    for (size_t i = 0; i < peers.size(); ++i) {
        if (hostiles[i].recovers) {
            EXPECT_TRUE(EventuallyRoundTrips(*peers[i])) << hostiles[i].what;
        }
    }
    // The hostile peers and the good student remain connected, while the reset and early
    // connections are gone: peers.size() + 1.
    EXPECT_TRUE(server.PumpUntil(
        [&] { return server.Server().ConnectionCount() == static_cast<int>(peers.size()) + 1; }));
}

}  // namespace
