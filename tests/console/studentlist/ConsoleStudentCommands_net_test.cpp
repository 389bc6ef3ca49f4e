/*
 * Sends console commands to two students connected to a loopback server and checks the exact wire
 * texts each one receives. The constructor saves the screen-stream settings and replaces them with
 * a multicast group, port and key that the commands must carry; the destructor puts the saved
 * values back. Settle sends a marker to both students and returns what arrived since the previous
 * marker, so every check sees only the texts of its own action.
 */
#include "console/studentlist/ConsoleStudentCommands.h"

#include "classroom/ScreenStream.h"
#include "tests/support/ClassFixture.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Wire = std::vector<std::string>;

constexpr uint32_t kPort = 3865;
constexpr uint32_t kGroup = 0xEF010203;  // 239.1.2.3

// Two connected students on a loopback server; the stream settings point at
// a group, so that the commands carry it.
class ConsoleStudentCommandsNetTest : public ::testing::Test {
public:
    // The saved values are read in the initializer, before SetScreenStreamValues replaces them.
    ConsoleStudentCommandsNetTest()
        : m_saved{ScreenStreamAddr.load(), ScreenStreamGroup.load(), ScreenStreamUdpPort.load(),
                  ScreenStreamKey.load(), false} {
        SetScreenStreamValues({kGroup, kGroup, kPort, 0x1234, true});
        first = cls.AddStudent("Meier", "Anna", "PC01");
        second = cls.AddStudent("Schulz", "Bert", "PC02");
    }
    ~ConsoleStudentCommandsNetTest() override { SetScreenStreamValues(m_saved); }

    // What each student received since the previous call: everything up to
    // a marker that this sends to both.
    std::vector<Wire> Settle() {
        // The count makes the nth call wait for the nth marker, which each student's received list
        // holds in order.
        ++m_markers;
        std::vector<Wire> out;
        CKemUser* entries[] = {first, second};
        for (size_t i = 0; i < 2; ++i) {
            entries[i]->SendText(WriteWireElement("TestMarker"));
            // A missing marker yields a one-element wire that no expectation holds, so the case
            // fails instead of comparing partial data.
            if (!cls.Student(i).WaitFor("TestMarker", m_markers)) {
                out.push_back({"(no marker)"});
                continue;
            }
            Wire wire;
            size_t seen = 0;
            // Keeps the elements between marker m_markers-1 and marker m_markers; on the third
            // call, what came after the second marker and before the third.
            for (const WireElement& e : cls.Student(i).Received()) {
                if (e.name == "TestMarker") {
                    if (++seen == m_markers) break;
                    wire.clear();
                    continue;
                }
                if (seen == m_markers - 1) wire.push_back(e.raw);
            }
            out.push_back(wire);
        }
        return out;
    }

    ScreenStreamValues m_saved;
    ClassFixture cls;
    // Declared after cls, so the list it is given already exists when it is built.
    ConsoleStudentCommands commands{&cls.List()};
    CKemUser* first = nullptr;
    CKemUser* second = nullptr;
    size_t m_markers = 0;
};

const std::string kReboot =
    WriteWireElement("Reboot", {{"timeout", "5"}, {"force", "0"}}, "Der PC wird jetzt neu gestartet!");
const std::string kClear = WriteWireElement("ClearDataPartition", {{"flags", "0"}});

// After each case all streams are stopped and the stop texts are settled away, so the next case
// begins from an empty wire.
TEST_F(ConsoleStudentCommandsNetTest, CommandsReachTheStudentsWithTheirWireTexts) {
    struct Case {
        const char* what;
        std::function<void(ConsoleStudentCommandsNetTest&)> action;
        std::vector<Wire> expected;  // first, second
    };
    const Case cases[] = {
        {"Reboot of one", [](auto& t) { t.commands.Reboot(t.second); }, {{}, {kReboot}}},
        {"RebootAll", [](auto& t) { t.commands.RebootAll(); }, {{kReboot}, {kReboot}}},
        {"ClearDataPartition of one", [](auto& t) { t.commands.ClearDataPartition(t.first); }, {{kClear}, {}}},
        {"ClearDataPartitionAll", [](auto& t) { t.commands.ClearDataPartitionAll(); }, {{kClear}, {kClear}}},
        {"Broadcast of a student's screen to the others",
         [](auto& t) {
             ASSERT_TRUE(t.commands.StartScreenSender(t.first));
             t.commands.StartScreenReceiversAll();
         },
         {{BuildSendScreenStartCmd(kGroup, kPort)}, {BuildRecvScreenStartCmd(kGroup, kPort)}}},
        {"The single view over TCP",
         [](auto& t) { ASSERT_TRUE(t.commands.StartScreenSendTcp(t.second, 0xFFFFFFFF, kPort, kPort)); },
         {{}, {BuildSendScreenStartTcpCmd(0xFFFFFFFF, kPort, kPort)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleStudentCommandsNetTest& self = *this;
        c.action(self);
        EXPECT_EQ(c.expected, Settle());
        commands.StopScreenStreamsAll();
        Settle();
    }
}

// Once stopped, each student gets the sender stop and then the receiver stop, the list has no
// sender left and the receiver flag is cleared.
TEST_F(ConsoleStudentCommandsNetTest, StopScreenStreamsAllStopsEveryStudentsStream) {
    ASSERT_TRUE(commands.StartScreenSender(first));
    commands.StartScreenReceiversAll();
    EXPECT_EQ(1, cls.List().IndexOfScreenSender());
    Settle();
    commands.StopScreenStreamsAll();
    const Wire stop = {BuildSendScreenStopCmd(kPort), BuildRecvScreenStopCmd(kPort)};
    EXPECT_EQ((std::vector<Wire>{stop, stop}), Settle());
    EXPECT_EQ(-1, cls.List().IndexOfScreenSender());
    EXPECT_FALSE(second->ScreenRecv);
}

}  // namespace
