// The program's own box about the students (a transfer's end) in turn with
// the students' questions and error boxes on a loopback server: it waits
// for the box that is open, a student's box that comes meanwhile waits for
// it, and it is shown once even when the server stops first. And what a
// full queue gives up for a newcomer.
#include "classroom/TeacherQuestions.h"

#include "classroom/KemCmd.h"
#include "classroom/KemSrvConn.h"
#include "schooldata/MessageBoxes.h"
#include "classroom/ServerConstants.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A student's question, as the log-on asks one.
void AskHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList*) {
    auto* srv = dynamic_cast<TKemSrvConn*>(conn);
    if (srv == nullptr || cmd == nullptr) return;
    AskTeacher(srv, cmd->GetAttr("text"), [](bool) {});
}

// A student's error box, as a failed transfer shows one.
void TellHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList*) {
    auto* srv = dynamic_cast<TKemSrvConn*>(conn);
    if (srv == nullptr || cmd == nullptr) return;
    TellTeacher(srv, {cmd->GetAttr("text"), {}}, [] {});
}

class TeacherQuestionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Table().AddHandler("Ask", AskHandler);
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(student.Connect(server.Port(), false));
    }

    void ShowInTurn(const std::string& text) {
        ShowAfterTeacherQuestions(server.Server(), [text] { InfoBox(text); });
    }
    bool Closed(const std::string& text) { return boxes.Closed(text); }

    ServerFixture server;
    SimulatedStudent student;
    orvtest::ModalBoxes boxes{[this] { server.Invoker().PumpUntil([] { return false; }, 10ms); }};
};

TEST_F(TeacherQuestionsTest, TheOwnBoxWaitsForTheStudentsOpenBox) {
    boxes.actions["Frage"] = [this] { ShowInTurn("Ende"); };
    ASSERT_TRUE(student.Send("Ask", {{"text", "Frage"}}));
    ASSERT_TRUE(server.PumpUntil([&] { return Closed("Ende"); }, 10s));
    EXPECT_EQ(boxes.mostOpen, 1);
    EXPECT_EQ(boxes.events, (std::vector<std::string>{"auf: Frage", "zu: Frage", "auf: Ende", "zu: Ende"}));
}

TEST_F(TeacherQuestionsTest, AStudentsBoxWaitsForTheOwnBoxThatIsOpen) {
    boxes.actions["Ende"] = [this] { ASSERT_TRUE(student.Send("Ask", {{"text", "Frage"}})); };
    ShowInTurn("Ende");
    ASSERT_TRUE(server.PumpUntil([&] { return Closed("Frage"); }, 10s));
    EXPECT_EQ(boxes.mostOpen, 1);
    EXPECT_EQ(boxes.events, (std::vector<std::string>{"auf: Ende", "zu: Ende", "auf: Frage", "zu: Frage"}));
}

// The server stops before the box had its turn: it is shown all the same,
// once.
TEST_F(TeacherQuestionsTest, TheOwnBoxIsShownOnceAlsoWhenTheServerStopsFirst) {
    ShowInTurn("Ende");
    server.Stop();
    server.PumpUntil([&] { return Closed("Ende"); }, 5s);
    server.Invoker().Pump();
    EXPECT_EQ(boxes.events, (std::vector<std::string>{"auf: Ende", "zu: Ende"}));
}

// The queue is full: one address holds eight error boxes, seven others
// eight questions each. A newcomer from the first asks: its address holds
// as many boxes as the busiest, but none that can go, so the oldest
// question of the busiest goes for it, and it waits.
TEST(TeacherQuestionsQueue, ErrorBoxesDoNotMakeTheirAddressTheOneThatGivesUpAQuestion) {
    orvtest::RecordingMessageBoxes boxes;
    ServerFixture server;
    server.Table().AddHandler("Ask", AskHandler);
    server.Table().AddHandler("Tell", TellHandler);
    ASSERT_TRUE(server.Start());
    // Each waits until the server has queued it, so that the queue's order
    // is the order written here: a connection's first bytes may otherwise be
    // read after those of a later one, which would make another question the
    // oldest. The main thread does not pump until the end: the first
    // question's box stays open, and the others wait behind it.
    const auto write = [&](const char* from, const char* kind, const std::string& text) {
        const int fd = ConnectLoopbackFrom(server.Port(), from);
        const std::string element = WriteWireElement(kind, {{"text", text}});
        send(fd, element.data(), element.size(), MSG_NOSIGNAL);
        return fd;
    };
    size_t queued = 0;
    const auto put = [&](const char* from, const char* kind, const std::string& text) {
        const int fd = write(from, kind, text);
        ++queued;
        EXPECT_TRUE(ServerFixture::WaitUnpumped([&] { return server.QuestionsPending() == queued; }))
            << text << " from " << from;
        return fd;
    };
    std::vector<int> fds{put("127.0.0.2", "Ask", "Offen")};
    constexpr int kEach = 8;
    for (int i = 0; i < kEach; ++i) fds.push_back(put("127.0.0.3", "Tell", "Fehler"));
    std::vector<int> questions;
    for (int address = 4; address < 4 + static_cast<int>(kMaxQuestionsWaiting) / kEach - 1; ++address) {
        const std::string from = "127.0.0." + std::to_string(address);
        for (int i = 0; i < kEach; ++i) questions.push_back(put(from.c_str(), "Ask", "Frage"));
    }
    ASSERT_EQ(kMaxQuestionsWaiting + 1, server.QuestionsPending());

    const int newcomer = write("127.0.0.3", "Ask", "Neu");
    EXPECT_TRUE(ClosedByServer(questions.front(), 10000ms)) << "the oldest of the busiest";
    EXPECT_FALSE(ClosedByServer(newcomer, 200ms));
    EXPECT_EQ(kMaxQuestionsWaiting + 1, server.QuestionsPending());
    for (size_t i = 1; i < questions.size(); ++i) EXPECT_FALSE(ClosedByServer(questions[i], 0ms)) << i;
    server.Stop();
    for (int fd : fds) close(fd);
    for (int fd : questions) close(fd);
    close(newcomer);
}

}  // namespace
