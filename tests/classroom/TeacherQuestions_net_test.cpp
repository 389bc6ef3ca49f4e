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

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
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
// as many boxes as the busiest, but none that can go, so a question of the
// busiest goes for it, and it waits.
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

    // Seven addresses hold as many questions each: the one that asked last
    // gives up its oldest, so that the questions that waited longest stay.
    const size_t lastAddress = questions.size() - kEach;
    const int newcomer = write("127.0.0.3", "Ask", "Neu");
    EXPECT_TRUE(ClosedByServer(questions[lastAddress], 10000ms)) << "the oldest of the busiest that asked last";
    EXPECT_FALSE(ClosedByServer(newcomer, 200ms));
    EXPECT_EQ(kMaxQuestionsWaiting + 1, server.QuestionsPending());
    for (size_t i = 0; i < questions.size(); ++i) {
        if (i == lastAddress) continue;
        EXPECT_FALSE(ClosedByServer(questions[i], 0ms)) << i;
    }
    server.Stop();
    for (int fd : fds) close(fd);
    for (int fd : questions) close(fd);
    close(newcomer);
}

// A teacher's box open, a guest from an address of his own, and a flood
// from as many addresses as the queue has places, each holding one
// question, driven one step at a time: each question is handled (queued,
// or room made by one close) before the next is written, since a
// connection's first bytes could otherwise be read after a later one's.
class QueueScene {
public:
    static constexpr int kFloodAddresses = static_cast<int>(kMaxQuestionsWaiting);

    QueueScene() {
        server.Table().AddHandler("Ask", AskHandler);
        if (server.Start()) OpenBox();
    }
    ~QueueScene() {
        server.Stop();
        for (const Asker& asker : m_open) close(asker.fd);
    }
    QueueScene(const QueueScene&) = delete;
    QueueScene& operator=(const QueueScene&) = delete;

    // A question that the teacher's box stands for: the ones that follow wait.
    void OpenBox() { Ask("127.0.0.2", "Offen", kOther); }
    void Guest() { Ask(kGuestAddress, "Gast", kGuest); }
    // Another question from the guest's address, before he asks.
    void GuestAddressAsks() { Ask(kGuestAddress, "Vorher", kOther); }
    void Flood(int address) { Ask(FloodAddress(address), "Fremd", address); }
    void FloodOnce() {
        for (int address = 0; address < kFloodAddresses; ++address) Flood(address);
    }
    // Each flood address whose connection was closed asks again.
    void ClosedAskAgain() {
        for (const int address : std::exchange(m_closedFlood, {})) Flood(address);
    }
    // The flood's address closes the connection whose question waits.
    void Withdraw(int address) {
        const auto it = std::find_if(m_open.begin(), m_open.end(), [&](const Asker& a) { return a.who == address; });
        ASSERT_NE(it, m_open.end()) << "no question of " << address << " waits";
        const size_t before = server.QuestionsPending();
        close(it->fd);
        m_open.erase(it);
        EXPECT_TRUE(ServerFixture::WaitUnpumped([&] { return server.QuestionsPending() == before - 1; }))
            << "withdrawn by " << address;
    }
    // Every flood address whose question waits withdraws it and asks again.
    void WithdrawAndAskAgain() {
        for (int address = 0; address < kFloodAddresses; ++address) {
            if (!Waits(address)) continue;
            Withdraw(address);
            Flood(address);
        }
    }
    // The teacher answers every question that waits; the connections
    // answered are closed, as their students would be let in or turned away.
    void AnswerAll() {
        EXPECT_TRUE(server.PumpUntil([&] { return server.QuestionsPending() == 0; }, 30s));
        for (const Asker& asker : std::exchange(m_open, {})) close(asker.fd);
    }

    bool GuestWaits() const { return Waits(kGuest); }
    bool GuestAsked() const {
        const std::vector<MessageBoxRequest> shown = boxes.Shown();
        return std::any_of(shown.begin(), shown.end(), [](const MessageBoxRequest& b) { return b.text == "Gast"; });
    }

    ServerFixture server;

private:
    static constexpr int kGuest = -1;
    static constexpr int kOther = -2;
    static constexpr const char* kGuestAddress = "127.0.0.3";

    struct Asker {
        int fd;
        int who;  // the flood's address, kGuest or kOther
    };

    static std::string FloodAddress(int address) { return "127.0.1." + std::to_string(address + 1); }
    bool Waits(int who) const {
        return std::any_of(m_open.begin(), m_open.end(), [who](const Asker& a) { return a.who == who; });
    }

    // Until the server has queued the question, or closed one connection to
    // make room (the newcomer's own, perhaps).
    void Ask(const std::string& from, const std::string& text, int who) {
        const size_t before = server.QuestionsPending();
        const int fd = ConnectLoopbackFrom(server.Port(), from.c_str());
        ASSERT_GE(fd, 0) << from;
        const std::string element = WriteWireElement("Ask", {{"text", text}});
        send(fd, element.data(), element.size(), MSG_NOSIGNAL);
        m_open.push_back({fd, who});
        std::vector<int> fds;
        for (const Asker& asker : m_open) fds.push_back(asker.fd);
        for (int i = 0; i < 10000; ++i) {
            const int closed = FirstClosedByServer(fds, 1ms);
            if (closed >= 0) {
                close(m_open[static_cast<size_t>(closed)].fd);
                if (m_open[static_cast<size_t>(closed)].who >= 0)
                    m_closedFlood.push_back(m_open[static_cast<size_t>(closed)].who);
                m_open.erase(m_open.begin() + closed);
                return;
            }
            if (server.QuestionsPending() != before) return;
        }
        ADD_FAILURE() << text << " from " << from << " was neither queued nor made room for";
    }

    orvtest::RecordingMessageBoxes boxes;
    std::vector<Asker> m_open;  // connections the server has not closed
    std::vector<int> m_closedFlood;
};

struct GuestCase {
    const char* name;
    void (*play)(QueueScene&);
};

void PrintTo(const GuestCase& c, std::ostream* out) { *out << c.name; }

class HonestGuestTest : public ::testing::TestWithParam<GuestCase> {};

// However the flood's addresses ask, again when closed, or withdrawing and
// asking again, the guest who asks once keeps his place, every place of the
// queue stays taken, and the teacher gets to his question.
TEST_P(HonestGuestTest, KeepsHisPlaceAgainstAsManyAddressesAsTheQueueHasPlaces) {
    QueueScene scene;
    ASSERT_EQ(1u, scene.server.QuestionsPending());
    GetParam().play(scene);
    ASSERT_FALSE(testing::Test::HasFailure());
    EXPECT_TRUE(scene.GuestWaits());
    EXPECT_EQ(kMaxQuestionsWaiting + 1, scene.server.QuestionsPending());
    scene.AnswerAll();
    EXPECT_TRUE(scene.GuestAsked());
}

constexpr int kRounds = 3;

const GuestCase kGuestCases[] = {
    {"AskingBeforeTheFlood", [](QueueScene& s) { s.Guest(); s.FloodOnce(); }},
    {"AskingAfterTheFlood", [](QueueScene& s) { s.FloodOnce(); s.Guest(); }},
    {"AskingBeforeAFloodThatAsksAgainWhenClosed",
     [](QueueScene& s) {
         s.Guest();
         s.FloodOnce();
         for (int round = 0; round < kRounds; ++round) s.ClosedAskAgain();
     }},
    {"AskingAfterAFloodThatAsksAgainWhenClosed",
     [](QueueScene& s) {
         s.FloodOnce();
         s.Guest();
         for (int round = 0; round < kRounds; ++round) s.ClosedAskAgain();
     }},
    {"AskingBeforeAFloodThatWithdrawsAndAsksAgain",
     [](QueueScene& s) {
         s.Guest();
         s.FloodOnce();
         for (int round = 0; round < kRounds; ++round) {
             s.WithdrawAndAskAgain();
             s.ClosedAskAgain();
         }
     }},
    {"AskingBetweenRoundsOfAFloodThatWithdrawsAndAsksAgain",
     [](QueueScene& s) {
         s.FloodOnce();
         s.WithdrawAndAskAgain();
         s.Guest();
         for (int round = 0; round < kRounds; ++round) {
             s.WithdrawAndAskAgain();
             s.ClosedAskAgain();
         }
     }},
    // The place he takes is one that a flood address left: it gets no
    // better one by asking again.
    {"TakingThePlaceAFloodAddressWithdrewFrom",
     [](QueueScene& s) {
         s.FloodOnce();
         s.Withdraw(0);
         s.Guest();
         s.Flood(0);
     }},
    // His address (a class's) lost a question at its own bound, and the
    // teacher answered one of its later ones: the loss does not count any
    // more.
    {"AskingBeforeTheFloodFromAnAddressAnsweredSinceItLostAQuestion",
     [](QueueScene& s) {
         for (size_t i = 0; i <= kMaxQuestionsPerAddress; ++i) s.GuestAddressAsks();
         s.AnswerAll();
         s.OpenBox();
         s.Guest();
         s.FloodOnce();
     }},
    {"AskingAfterTheFloodFromAnAddressAnsweredSinceItLostAQuestion",
     [](QueueScene& s) {
         for (size_t i = 0; i <= kMaxQuestionsPerAddress; ++i) s.GuestAddressAsks();
         s.AnswerAll();
         s.OpenBox();
         s.FloodOnce();
         s.Guest();
     }},
};

INSTANTIATE_TEST_SUITE_P(Floods, HonestGuestTest, ::testing::ValuesIn(kGuestCases),
                         [](const ::testing::TestParamInfo<GuestCase>& info) { return std::string(info.param.name); });

}  // namespace
