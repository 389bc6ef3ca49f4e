/*
 * Checks that the teacher's commands on the user list and on single users reach the connected
 * students with the expected wire texts, and that they set or clear the users' flags as expected.
 * Each test builds a Class of two connected students and one unconnected entry, and runs a list or
 * user action. It then reads back, through Settle, what each student received up to a marker sent
 * after the action. The stream tests pin the order of start and stop commands, and the
 * DisconnectAll test separates entries that are removed from entries that are only disconnected.
 * WakeAll points wake packets at a local UDP receiver and restores the previous target when done.
 */
#include "classroom/KemUserList.h"

#include "base/WakeOnLan.h"
#include "classroom/ScreenStream.h"
#include "classroom/UserCommands.h"
#include "tests/support/ClassFixture.h"
#include "tests/support/StudentWire.h"
#include "tests/support/UdpReceiver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Wire = std::vector<std::string>;

// A class of two connected students (Meier, Anna with both names; a room
// computer without names) and one member who is not connected.
struct Class {
    // Only the first two entries get a student connection; the third, made with AddEntry, has
    // none, so commands meant for every student must skip it.
    Class() {
        named = cls.AddStudent("Meier", "Anna", "PC01");
        nameless = cls.AddStudent("", "", "PC02");
        absent = cls.AddEntry("Schulz", "Udo", "PC03");
    }
    // What student i received before the marker that this sends to all.
    std::vector<Wire> Settle() {
        std::vector<Wire> out;
        // Holds only the two connected users, in the same order as cls.Student(i), so index i
        // pairs a user with the connection that receives its texts.
        CKemUser* entries[] = {named, nameless};
        for (size_t i = 0; i < cls.StudentCount(); ++i) {
            Wire wire;
            // The marker goes out on the same connection after the action's texts, so everything
            // before it in Received() was sent by the action.
            entries[i]->SendText(WriteWireElement("TestMarker"));
            // A missing marker is recorded as a single "(no marker)" entry, so the comparison
            // fails visibly instead of silently matching an empty list.
            if (!cls.Student(i).WaitFor("TestMarker")) {
                out.push_back({"(no marker)"});
                continue;
            }
            for (const WireElement& e : cls.Student(i).Received()) {
                if (e.name == "TestMarker") break;
                wire.push_back(e.raw);
            }
            out.push_back(wire);
        }
        return out;
    }
    ClassFixture cls;
    CKemUser* named = nullptr;
    CKemUser* nameless = nullptr;
    CKemUser* absent = nullptr;
};

// Expected power texts with timeout 5 and force 0; comparing them with the raw received text also
// checks how the attributes are encoded on the wire.
const std::string kReboot =
    WriteWireElement("Reboot", {{"timeout", "5"}, {"force", "0"}}, "Der PC wird jetzt neu gestartet!");
const std::string kShutdown =
    WriteWireElement("Shutdown", {{"timeout", "5"}, {"force", "0"}}, "Der PC wird jetzt ausgeschaltet!");
// RequestIdentify sends this release of the screen block ahead of each GetIdentify, as the
// identify cases below expect.
const std::string kRelease = WriteWireElement("BlockPc", {{"block", "0"}});
const std::string kCloseShare = WriteWireElement("CloseShare");

TEST(UserCommands, EachCommandReachesExactlyTheRightStudentsWithItsWireText) {
    const std::string openShare =
        WriteWireElement("OpenShare", {{"remote", "\\\\TEACHER\\OrvVandelTausch"}, {"lnk", "OrvVandelTausch.lnk"}});
    struct Case {
        const char* what;
        bool shareOpen;
        std::function<void(Class&)> action;
        std::vector<Wire> expected;  // named, nameless
    };
    // List index 0 is row zero, so index 1 is the named student: SetShareOpenAt(1, true) with the
    // share closed sends CloseShare to that student only. Index 9 lies outside the list and sends
    // nothing. RequestIdentifyAll asks only the student without names, and row zero gets nothing.
    const Case cases[] = {
        {"RebootAll", false, [](Class& c) { c.cls.List().RebootAll(); }, {{kReboot}, {kReboot}}},
        {"ShutdownAll", false, [](Class& c) { c.cls.List().ShutdownAll(); }, {{kShutdown}, {kShutdown}}},
        {"Reboot of one", false, [](Class& c) { c.nameless->Reboot(); }, {{}, {kReboot}}},
        {"ClearDataPartitionAll", false, [](Class& c) { c.cls.List().ClearDataPartitionAll(); },
         {{WriteWireElement("ClearDataPartition", {{"flags", "0"}})},
          {WriteWireElement("ClearDataPartition", {{"flags", "0"}})}}},
        {"RequestIdentifyAll asks only for missing names", false,
         [](Class& c) { c.cls.List().RequestIdentifyAll(); },
         {{}, {kRelease, WriteWireElement("GetIdentify", {{"force", "0"}})}}},
        {"RequestIdentify forced", false, [](Class& c) { c.named->RequestIdentify(true); },
         {{kRelease, WriteWireElement("GetIdentify", {{"force", "1"}})}, {}}},
        {"RequestIdentify on row 0", false, [](Class& c) { c.cls.RowZero()->RequestIdentify(false); }, {{}, {}}},
        {"SetShareOpenAll with the share open", true, [](Class& c) { c.cls.List().SetShareOpenAll(true); },
         {{openShare}, {openShare}}},
        {"SetShareOpenAt without the share", false, [](Class& c) { c.cls.List().SetShareOpenAt(1, true); },
         {{kCloseShare}, {}}},
        {"SetShareOpenAt outside the list", true, [](Class& c) { c.cls.List().SetShareOpenAt(9, true); }, {{}, {}}},
        {"SetShareOpenAll off", true, [](Class& c) { c.cls.List().SetShareOpenAll(false); },
         {{kCloseShare}, {kCloseShare}}},
        {"Reboot stops the student's streams first", false,
         [](Class& c) {
             // A nonzero StreamPort makes Reboot first send the stops for both stream directions
             // on that port, and only then the Reboot text.
             c.named->StreamPort = 3865;
             c.named->Reboot();
         },
         {{BuildSendScreenStopCmd(3865), BuildRecvScreenStopCmd(3865), kReboot}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh class for each case, so no text from an earlier case reaches Settle.
        Class cl;
        // The open flag decides what SetShareOpen(true) sends: OpenShare with the remote path and
        // link name when it is set, CloseShare when it is not.
        cl.cls.List().SetShareState({c.shareOpen, "/srv/tausch", "\\\\TEACHER\\OrvVandelTausch", "OrvVandelTausch.lnk"});
        ASSERT_NE(nullptr, cl.named);
        ASSERT_NE(nullptr, cl.nameless);
        c.action(cl);
        EXPECT_EQ(c.expected, cl.Settle());
    }
}

// Shutting down must end any screen view of the student and set ScreenShotBreak, so that no
// screenshot is requested from a machine going down.
TEST(UserCommands, PowerCommandsStopTheViewOfTheScreen) {
    Class c;
    c.named->ScreenView = true;
    c.named->ScreenShotBreak = false;
    c.cls.List().ShutdownAll();
    EXPECT_FALSE(c.named->ScreenView);
    EXPECT_TRUE(c.named->ScreenShotBreak);
}

TEST(UserCommands, DisconnectAllRemovesAcceptedEntriesAndDisconnectsTheOthers) {
    Class c;
    c.named->Accepted = true;
    // Keeps a reference to the entry while DisconnectAll removes it from the list, so c.named can
    // still be used in the checks below.
    CKemUserRef keepNamed = CKemUserRef::Share(c.named);
    c.cls.List().DisconnectAll();
    EXPECT_FALSE(c.cls.List().Contains(c.named));
    EXPECT_TRUE(c.cls.List().Contains(c.nameless));
    EXPECT_EQ(kUserNotConnected, c.nameless->State.load());
    EXPECT_FALSE(c.nameless->HasConn());
    // Row zero has no connection to close and keeps its logged-on state.
    EXPECT_EQ(kUserLoggedOn, c.cls.RowZero()->State.load());
    EXPECT_TRUE(c.cls.Student(0).WaitForClosed());
    EXPECT_TRUE(c.cls.Student(1).WaitForClosed());
}

TEST(UserCommands, DisconnectStopsTheStudentsStreamBeforeTheConnectionEnds) {
    Class c;
    const uint32_t port = 3865;
    ASSERT_TRUE(c.named->StartScreenRecv(0, port));
    CKemUserRef keep = CKemUserRef::Share(c.named);
    c.named->Disconnect();
    ASSERT_TRUE(c.cls.Student(0).WaitForClosed());
    Wire tail;
    for (const WireElement& e : c.cls.Student(0).Received()) tail.push_back(e.raw);
    const Wire expected = {BuildRecvScreenStartCmd(0, port), BuildSendScreenStopCmd(port),
                           BuildRecvScreenStopCmd(port)};
    // The stops for both directions arrive after the earlier start and before the connection
    // closes.
    EXPECT_EQ(expected, tail);
    EXPECT_FALSE(c.named->ScreenRecv);
    EXPECT_EQ(0u, c.named->StreamPort.load());
}

TEST(UserCommands, CountersAndFlagsOverTheList) {
    Class c;
    CKemUserList& list = c.cls.List();
    // Row zero is index 0, so SetScreenViewAt(1, false) below acts on the named student: it clears
    // that view and sets ScreenShotBreak, and the count drops from 2 to 1.
    list.SetScreenViewAll(true);
    EXPECT_TRUE(c.cls.RowZero()->ScreenView);
    EXPECT_EQ(2, list.CountScreenViews());  // the absent member is not logged on
    list.SetScreenViewAt(1, false);
    EXPECT_TRUE(c.named->ScreenShotBreak);
    EXPECT_EQ(1, list.CountScreenViews());
    list.SetTransferSelectedAll(false);
    // Index 2 is the nameless student; index -1 selects no one.
    list.SetTransferSelected(2, true);
    list.SetTransferSelected(-1, true);
    EXPECT_FALSE(c.named->TransferSelected);
    EXPECT_TRUE(c.nameless->TransferSelected);
    EXPECT_FALSE(list.AnyExamMode());
    // The exam lock on an entry without a connection still counts for AnyExamMode.
    c.absent->SetBlockFlag(kLockKlausur, true);
    EXPECT_TRUE(list.AnyExamMode());
}

TEST(UserCommands, BroadcastFromAStudentTurnsTheFormerSenderIntoAReceiver) {
    Class c;
    CKemUserList& list = c.cls.List();
    const uint32_t group = 0xEF010203;  // 239.1.2.3
    const uint32_t port = 3865;
    ASSERT_TRUE(list.StartScreenSender(c.named, group, port));
    EXPECT_EQ(c.named, list.FindScreenSender());
    EXPECT_EQ(1, list.IndexOfScreenSender());
    // A second sender takes over: the former sender, at index 1, gets stops for both directions
    // and then a receive start on the same group and port, so ScreenRecv is set and StreamPort
    // stays at the port.
    ASSERT_TRUE(list.StartScreenSender(c.nameless, group, port));
    EXPECT_EQ(2, list.IndexOfScreenSender());
    EXPECT_TRUE(c.named->ScreenRecv);
    EXPECT_EQ(port, c.named->StreamPort.load());
    const std::vector<Wire> expected = {
        {BuildSendScreenStartCmd(group, port), BuildSendScreenStopCmd(port), BuildRecvScreenStopCmd(port),
         BuildRecvScreenStartCmd(group, port)},
        {BuildSendScreenStartCmd(group, port)}};
    EXPECT_EQ(expected, c.Settle());
}

TEST(UserCommands, StreamStartsWithoutAConnectionFail) {
    Class c;
    CKemUserList& list = c.cls.List();
    // Without a connection every start fails and leaves StreamPort at 0 and ScreenTcp unset.
    EXPECT_FALSE(c.absent->StartScreenSend(0, 3865));
    EXPECT_EQ(0u, c.absent->StreamPort.load());
    EXPECT_FALSE(c.absent->StartScreenRecv(0, 3865));
    EXPECT_EQ(0u, c.absent->StreamPort.load());
    EXPECT_FALSE(c.absent->StartScreenSendTcp(0, 3865, 4000));
    EXPECT_FALSE(c.absent->ScreenTcp);
    // Count() is one past the last index and -1 is before the first, so both are refused.
    EXPECT_FALSE(list.StartScreenReceiverAt(list.Count(), 0, 3865));
    EXPECT_FALSE(list.StartScreenReceiverAt(-1, 0, 3865));
    EXPECT_FALSE(list.StartScreenSender(nullptr, 0, 3865));
    EXPECT_FALSE(list.StartScreenReceiver(nullptr, 0, 3865));
    // Stopping the stream of no user counts as success, unlike starting one.
    EXPECT_TRUE(list.StopUserScreenStream(nullptr));
    // Index 2 is the nameless student, the only one that receives the start.
    ASSERT_TRUE(list.StartScreenReceiverAt(2, 0, 3865));
    EXPECT_TRUE(c.nameless->ScreenRecv);
    EXPECT_EQ((std::vector<Wire>{{}, {BuildRecvScreenStartCmd(0, 3865)}}), c.Settle());
}


TEST(UserCommands, WakeAllSendsOneMagicPacketPerMacOfEachStudentNotLoggedOn) {
    orvtest::UdpReceiver receiver;
    // Wake packets go to a UDP receiver on loopback; the previous target is kept and restored
    // after the inner scope has destroyed the class.
    const TWakeupTarget old = SetWakeupTarget({INADDR_LOOPBACK, receiver.Port()});
    {
        Class c;
        // Entries are split on ';' and trimmed, and dashes are optional: this list gives two MACs,
        // ending in 55 and 66, and the blank entry gives none.
        c.absent->MacList = ";00-11-22-33-44-55; ;001122334466 ";
        c.named->MacList = "00-11-22-33-44-77";  // logged on: none
        // Row zero is logged on, so its MAC is not woken either.
        c.cls.RowZero()->MacList = "00-11-22-33-44-88";
        CKemUser* empty = c.cls.AddEntry("Leer", "Lea", "PC04");
        // A list of only a separator and blanks sends no packet, which keeps the total at two.
        empty->MacList = " ; ";
        c.cls.List().WakeAll();
        const std::vector<std::string> packets = receiver.DrainUntilSentinel();
        ASSERT_EQ(2u, packets.size());
        const std::string macs[] = {std::string("\x00\x11\x22\x33\x44\x55", 6),
                                    std::string("\x00\x11\x22\x33\x44\x66", 6)};
        for (size_t i = 0; i < 2; ++i) {
            ASSERT_EQ(static_cast<size_t>(kWakeupPacketSize), packets[i].size());
            EXPECT_EQ(macs[i], packets[i].substr(0, 6));
            // Each packet must contain six 0xFF bytes followed directly by its MAC, besides
            // starting with the MAC.
            EXPECT_NE(std::string::npos, packets[i].find(std::string(6, '\xFF') + macs[i]));
        }
    }
    SetWakeupTarget(old);
}

}  // namespace
