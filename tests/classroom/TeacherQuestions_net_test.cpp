// The program's own box about the students (a transfer's end) in turn with
// the students' questions and error boxes on a loopback server: it waits
// for the box that is open, a student's box that comes meanwhile waits for
// it, and it is shown once even when the server stops first.
#include "classroom/TeacherQuestions.h"

#include "classroom/KemCmd.h"
#include "classroom/KemSrvConn.h"
#include "schooldata/MessageBoxes.h"
#include "tests/support/ModalBoxes.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A student's question, as the log-on asks one.
void AskHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList*) {
    auto* srv = dynamic_cast<TKemSrvConn*>(conn);
    if (srv == nullptr || cmd == nullptr) return;
    AskTeacher(srv, cmd->GetAttr("text"), [](bool) {});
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

}  // namespace
