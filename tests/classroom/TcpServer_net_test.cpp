// The student server on loopback, driven by simulated student PCs.

#include "classroom/KemCmd.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/KemSrvConn.h"
#include "classroom/ServerConstants.h"
#include "base/PeerLog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::atomic<int> g_identified{0};
std::atomic<int> g_answers{0};
std::atomic<int> g_defaultAnswers{0};
CMainThreadInvoker* g_invoker = nullptr;

void CountIdentify(TTcpConn*, TKemCmd*, TKemCmdList*) { ++g_identified; }

// As the log-on lets a member in: from now on the peer is a student.
void LetInIdentify(TTcpConn* conn, TKemCmd*, TKemCmdList*) {
    conn->MarkLoggedOn();
    ++g_identified;
}

// Sends the element back with the same attributes and body.
void Echo(TTcpConn* conn, TKemCmd* cmd, TKemCmdList*) {
    TKemCmd reply;
    reply.Name = "Echo";
    reply.SetAttr("who", cmd->GetAttr("who"));
    reply.SetAttr("seq", cmd->GetAttr("seq"));
    reply.SetBodyText(cmd->GetBodyText());
    conn->SendText(reply.GetText(), kSendTimeoutMs);
}

// A question to the teacher: waits for the main thread.
void Ask(TTcpConn* conn, TKemCmd*, TKemCmdList*) {
    const bool asked = g_invoker->Invoke([] { ++g_answers; });
    if (!asked) ++g_defaultAnswers;
    conn->SendText(BuildPongCmd(), kSendTimeoutMs);
}

void Throw(TTcpConn*, TKemCmd*, TKemCmdList*) { throw std::runtime_error("handler failed"); }

// Holds the connection as a question to the teacher does, and never lets go.
std::atomic<int> g_holds{0};
void HoldForTeacher(TTcpConn* conn, TKemCmd*, TKemCmdList*) {
    conn->Hold();
    ++g_holds;
}

// Notes who sent each element, in the order they are handled; each takes a
// millisecond, so that a flood of them lasts.
std::mutex g_handledLock;  // guards g_handled
std::vector<std::string> g_handled;

void Note(TTcpConn*, TKemCmd* cmd, TKemCmdList*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard lock(g_handledLock);
    g_handled.push_back(cmd->GetAttr("who"));
}

size_t HandledCount() {
    std::lock_guard lock(g_handledLock);
    return g_handled.size();
}

class TcpServerTest : public testing::Test {
protected:
    void SetUp() override {
        g_identified = 0;
        g_answers = 0;
        g_defaultAnswers = 0;
        g_holds = 0;
        std::lock_guard lock(g_handledLock);
        g_handled.clear();
    }

    void StartServer(uint32_t recvTimeoutSec = 30, TKemCmdHandlerFunc identify = CountIdentify) {
        server = std::make_unique<ServerFixture>(recvTimeoutSec);
        g_invoker = &server->Invoker();
        server->Table().AddHandler("Identify", identify);
        server->Table().AddHandler("Echo", Echo);
        server->Table().AddHandler("Ask", Ask);
        server->Table().AddHandler("Throw", Throw);
        server->Table().AddHandler("Note", Note);
        server->Table().AddHandler("Hold", HoldForTeacher);
        ASSERT_TRUE(server->Start());
        ASSERT_NE(server->Port(), 0);
    }

    std::unique_ptr<SimulatedStudent> Connect(StudentIdentity id = {}) {
        auto student = std::make_unique<SimulatedStudent>(id);
        EXPECT_TRUE(student->Connect(server->Port()));
        return student;
    }

    // One Echo round trip; true when the answer came back intact.
    static bool RoundTrip(SimulatedStudent& student, const std::string& seq) {
        const size_t before = student.Count("Echo");
        if (!student.Send("Echo", {{"who", student.Identity().pc}, {"seq", seq}})) return false;
        const auto echo = student.WaitFor("Echo", before + 1);
        return echo && echo->Attr("seq") == seq && echo->Attr("who") == student.Identity().pc;
    }

    TKemSrvConn* FirstConnection() {
        CAutoCritSec lock(&server->Server().Lock());
        return static_cast<TKemSrvConn*>(server->Server().getConnection(0));
    }

    std::unique_ptr<ServerFixture> server;
};

TEST_F(TcpServerTest, StudentIsDispatchedPingedAfterSilenceAndRemovedWhenItCloses) {
    StartServer(1);
    auto student = Connect();
    ASSERT_TRUE(server->PumpUntil([] { return g_identified.load() == 1; }));
    student->SetAnswerPing(false);
    const auto ping = student->WaitFor("Ping");
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->raw, R"(<Ping pingtime="MQ=="/>)");
    ASSERT_TRUE(student->WaitForCount("Ping", 2));  // again after every further silence
    EXPECT_EQ(server->Server().ConnectionCount(), 1);

    student->CloseGracefully();
    EXPECT_TRUE(student->WaitForClosed());
    EXPECT_TRUE(server->PumpUntil([&] { return server->Server().ConnectionCount() == 0 && server->Changes() >= 1; }));
}

TEST_F(TcpServerTest, AnElementSplitIntoSingleBytesIsDispatchedOnceAfterItsLastByte) {
    StartServer();
    auto student = std::make_unique<SimulatedStudent>();
    ASSERT_TRUE(student->Connect(server->Port(), false));
    ASSERT_TRUE(student->SendRaw(WriteWireElement("Identify", {{"pc", "PC7"}}), 1));
    ASSERT_TRUE(RoundTrip(*student, "after"));
    EXPECT_EQ(g_identified.load(), 1);
}

TEST_F(TcpServerTest, BytesAfterAZeroByteInAChunkAreDropped) {
    StartServer();
    auto student = Connect();
    std::string chunk = WriteWireElement("Echo", {{"seq", "1"}});
    chunk += '\0';
    chunk += WriteWireElement("Echo", {{"seq", "2"}});
    ASSERT_TRUE(student->SendRaw(chunk));
    // The next element only after the chunk was read, or it would share the
    // read and be dropped with the rest.
    const auto first = student->WaitFor("Echo", 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Attr("seq"), "1");
    ASSERT_TRUE(RoundTrip(*student, "3"));
    const auto second = student->WaitFor("Echo", 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Attr("seq"), "3");
}

TEST_F(TcpServerTest, StopReturnsWithStudentsConnectedAndClosesThem) {
    StartServer();
    std::vector<std::unique_ptr<SimulatedStudent>> students;
    for (int i = 0; i < 5; ++i) students.push_back(Connect({"PC" + std::to_string(i)}));
    ASSERT_TRUE(server->PumpUntil([] { return g_identified.load() == 5; }));
    server->Stop();
    EXPECT_EQ(server->Server().ConnectionCount(), 0);
    for (auto& student : students) EXPECT_TRUE(student->WaitForClosed());
}

TEST_F(TcpServerTest, StopServesAQuestionPendingOnTheServerThread) {
    StartServer();
    auto student = Connect();
    ASSERT_TRUE(student->Send("Ask"));
    // Wait, without pumping, until the handler's question is queued.
    for (int i = 0; i < 10000 && server->Invoker().Pending() == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(server->Invoker().Pending(), 1u);
    server->Stop();
    EXPECT_EQ(g_answers.load(), 1);
    EXPECT_TRUE(student->WaitForClosed());
}

TEST_F(TcpServerTest, AQuestionAskedWhileTheProgramClosesGetsItsDefaultAnswer) {
    StartServer();
    auto student = Connect();
    ASSERT_TRUE(server->PumpUntil([] { return g_identified.load() == 1; }));
    server->Invoker().SetClosing(true);
    ASSERT_TRUE(student->Send("Ask"));
    EXPECT_TRUE(student->WaitFor("Pong"));
    EXPECT_EQ(g_defaultAnswers.load(), 1);
    EXPECT_EQ(g_answers.load(), 0);
    server->Stop();
}

TEST_F(TcpServerTest, SeveralChangesBeforeTheMainThreadLooksCauseOneRefresh) {
    StartServer();
    std::vector<std::unique_ptr<SimulatedStudent>> students;
    for (int i = 0; i < 3; ++i) students.push_back(Connect({"PC" + std::to_string(i)}));
    ASSERT_TRUE(server->PumpUntil([] { return g_identified.load() == 3; }));
    server->Invoker().Pump();
    const int before = server->Changes();
    for (auto& student : students) student->Reset();
    // Wait, without pumping, until the server has dropped all three.
    for (int i = 0; i < 10000 && server->Server().ConnectionCount() > 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(server->Server().ConnectionCount(), 0);
    // The refresh may wait for the pause after the previous one.
    ASSERT_TRUE(server->PumpUntil([&] { return server->Changes() > before; }));
    server->Invoker().Pump();
    EXPECT_EQ(server->Changes(), before + 1);
}

// A student that waits for the teacher is not read from; one that resets
// meanwhile is reported by every wait until it is looked at. It must be
// dropped then, not left (and woken for) until the teacher answers.
TEST_F(TcpServerTest, AStudentThatResetsWhileHeldForTheTeacherIsDroppedAtOnce) {
    StartServer();
    auto student = Connect();
    ASSERT_TRUE(server->PumpUntil([] { return g_identified.load() == 1; }));
    ASSERT_TRUE(student->Send("Hold"));
    ASSERT_TRUE(student->Send("Echo", {{"seq", "waits"}}));
    ASSERT_TRUE(server->PumpUntil([] { return g_holds.load() == 1; }));
    student->Reset();
    EXPECT_TRUE(server->PumpUntil([&] { return server->Server().ConnectionCount() == 0; }));
}

TEST_F(TcpServerTest, TeacherDisconnectClosesTheStudentAndTheServerDropsIt) {
    StartServer();
    auto student = Connect();
    ASSERT_TRUE(server->PumpUntil([] { return g_identified.load() == 1; }));
    {
        TKemSrvConn* conn = FirstConnection();
        ASSERT_NE(conn, nullptr);
        CConnRef ref(conn);
        conn->DoDisconnect();
        EXPECT_EQ(conn->SendText(BuildPongCmd(), kSendTimeoutMs), -2);
    }
    EXPECT_TRUE(student->WaitForClosed());
    EXPECT_TRUE(server->PumpUntil([&] { return server->Server().ConnectionCount() == 0 && server->Changes() >= 1; }));
}

TEST_F(TcpServerTest, AnExceptionInAHandlerClosesOnlyThatConnection) {
    StartServer();
    auto good = Connect({"GOOD"});
    auto bad = Connect({"BAD"});
    ASSERT_TRUE(server->PumpUntil([] { return g_identified.load() == 2; }));
    ASSERT_TRUE(bad->Send("Throw"));
    EXPECT_TRUE(bad->WaitForClosed());
    EXPECT_TRUE(RoundTrip(*good, "still here"));
    EXPECT_TRUE(server->PumpUntil([&] { return server->Server().ConnectionCount() == 1; }));
}

TEST_F(TcpServerTest, ConnectionsBeyondTheCapAreClosedAtOnce) {
    StartServer();
    server->Server().SetMaxConnections(2);
    auto first = Connect({"PC1"});
    auto second = Connect({"PC2"});
    ASSERT_TRUE(server->PumpUntil([] { return g_identified.load() == 2; }));
    auto third = Connect({"PC3"});
    EXPECT_TRUE(third->WaitForClosed());
    EXPECT_TRUE(RoundTrip(*first, "1"));
    EXPECT_TRUE(RoundTrip(*second, "2"));
    EXPECT_EQ(g_identified.load(), 2);
}

// Every unknown element once wrote a log line without limit, so one peer
// could slow every student with the file log on: a student's lines are
// rationed.
TEST_F(TcpServerTest, APeersFloodOfUnknownElementsIsLoggedSparinglyAndOthersGoOn) {
    LogCapture log;
    StartServer(30, LetInIdentify);
    // The peer's ration gives its burst and then a few lines a second: the
    // bound counts the seconds a slow or busy machine took for the flood.
    const auto start = std::chrono::steady_clock::now();
    auto flooder = Connect({"FLOOD"});
    auto good = Connect({"GOOD"});
    ASSERT_TRUE(server->PumpUntil([] { return g_identified.load() == 2; }));
    std::string flood;
    for (int i = 0; i < 3000; ++i) flood += "<Hello />";
    ASSERT_TRUE(flooder->SendRaw(flood));
    ASSERT_TRUE(RoundTrip(*flooder, "after the flood"));
    EXPECT_TRUE(RoundTrip(*good, "still here"));
    const size_t logged = Occurrences(log.Text(), "Unknown command=<Hello>");
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count() + 1;
    EXPECT_GE(logged, 1u);
    EXPECT_LE(logged, static_cast<size_t>(kPeerLogBurst + seconds * kPeerLogPerSecond));
    // Later, a line of that peer goes out again, after the count of drops.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(flooder->SendRaw("<Hello />"));
    ASSERT_TRUE(RoundTrip(*flooder, "once more"));
    EXPECT_TRUE(log.Contains("lines caused by student PCs were dropped"));
}

// One receive of a flooding peer carries hundreds of elements; another
// student's element that arrives meanwhile waits for one share of them, not
// for all.
TEST_F(TcpServerTest, AFloodDelaysAnotherStudentByAShareNotByAllItSent) {
    StartServer();
    auto flooder = Connect({"FLOOD"});
    auto other = Connect({"OTHER"});
    ASSERT_TRUE(server->PumpUntil([] { return g_identified.load() == 2; }));
    constexpr size_t kFlood = 400;
    std::string flood;
    for (size_t i = 0; i < kFlood; ++i) flood += WriteWireElement("Note", {{"who", "flood"}});
    ASSERT_TRUE(flooder->SendRaw(flood));
    ASSERT_TRUE(server->PumpUntil([] { return HandledCount() >= 1; }));
    ASSERT_TRUE(other->Send("Note", {{"who", "other"}}));
    ASSERT_TRUE(server->PumpUntil([] { return HandledCount() == kFlood + 1; }, 20s));
    std::lock_guard lock(g_handledLock);
    const auto at = std::find(g_handled.begin(), g_handled.end(), "other");
    ASSERT_NE(g_handled.end(), at);
    // Handled all at once, the flood would come first whole; in shares the
    // other's element is in long before its end.
    EXPECT_LT(static_cast<size_t>(at - g_handled.begin()), kFlood / 2);
    EXPECT_EQ(kFlood, static_cast<size_t>(std::count(g_handled.begin(), g_handled.end(), "flood")));
}

}  // namespace
