// Commands to a whole class of which one student PC has stopped taking data:
// its commands wait on its connection, which is closed when they do not go
// out within the send time-out, and every other student gets its commands at
// once.

#include "classroom/KemUserList.h"

#include "classroom/KemCmdBuilders.h"
#include "classroom/KemSrvConn.h"
#include "classroom/ScreenStream.h"
#include "classroom/ServerConstants.h"
#include "classroom/UserCommands.h"
#include "tests/support/ClassFixture.h"
#include "tests/support/ReadingWatchdog.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr size_t kStudents = 30;
constexpr size_t kStalled = 14;  // in the middle, so that students follow it
constexpr uint32_t kPort = 3865;

// Writes filler on the console's side of a connection whose student does not
// read, until the buffers of both sides are full and stay full over a pause.
bool FillUntilStalled(int fd) {
    const std::string filler = WriteWireElement("Filler", {}, std::string(48 * 1024, 'x'));
    size_t offset = 0;
    for (int round = 0; round < 200; ++round) {
        bool wrote = false;
        for (;;) {
            const ssize_t n = send(fd, filler.data() + offset, filler.size() - offset, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
            if (n <= 0) break;
            wrote = true;
            offset = (offset + static_cast<size_t>(n)) % filler.size();
        }
        if (!wrote && round > 0) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// Full buffers alone do not stall a connection for good: the kernel may
// compact the receive queue of a student that does not read and open its
// window again at the next probe, and a short command then goes out. Filler
// that no buffer can take whole, queued on the connection itself, stays at
// the front of its queue: what is sent after it waits behind it until the
// send time-out closes the connection. It leaves room in the queue's bound
// for the commands.
bool QueueFillerThatCannotGoOut(TKemSrvConn& conn) {
    const std::string filler =
        WriteWireElement("Filler", {}, std::string(kSendQueueMaxBytes - 64 * 1024, 'x'));
    return conn.SendText(filler, kSendTimeoutMs) == static_cast<int>(filler.size());
}

std::string Names(const std::vector<WireElement>& elements) {
    std::string names;
    for (const WireElement& e : elements) names += e.name + " ";
    return names;
}

std::vector<std::string> RawTexts(const std::vector<WireElement>& elements) {
    std::vector<std::string> out;
    for (const WireElement& e : elements) out.push_back(e.raw);
    return out;
}

TEST(BulkCommands, StudentThatStopsReadingIsClosedAndEveryOtherGetsItsCommands) {
    ClassFixture cls;
    std::vector<CKemUser*> users;
    for (size_t i = 0; i < kStudents; ++i) {
        const std::string number = std::to_string(i + 1);
        CKemUser* user = cls.AddStudent("Name" + number, "Vorname" + number, "PC" + number);
        ASSERT_NE(nullptr, user) << i;
        user->StreamPort = kPort;  // so that each entry gets three elements
        users.push_back(user);
    }
    SimulatedStudent& stalled = cls.Student(kStalled);
    stalled.SetReading(false);
    RefPtr<TKemSrvConn> stalledConn = users[kStalled]->GetConn();
    ASSERT_TRUE(stalledConn);
    ASSERT_TRUE(FillUntilStalled(stalledConn->GetHandle()));
    ASSERT_TRUE(QueueFillerThatCannotGoOut(*stalledConn));

    {
        ReadingWatchdog watchdog(stalled);
        cls.List().RebootAll();
        ASSERT_FALSE(watchdog.Finish()) << "RebootAll did not return while one student did not read";
    }
    // What waits for it did not go out within the send time-out: the
    // connection is closed, and what follows for that student is refused.
    // The limit only keeps a fault from hanging the run.
    const auto hangGuard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!stalledConn->IsClosing() && std::chrono::steady_clock::now() < hangGuard)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(stalledConn->IsClosing());
    EXPECT_EQ(kSocketNoSocket, users[kStalled]->SendText(BuildPongCmd()));

    const std::string reboot = BuildRebootCmd(kRebootText, kPowerTimeoutSec, kPowerForce);
    const std::vector<std::string> expected = {BuildSendScreenStopCmd(kPort), BuildRecvScreenStopCmd(kPort), reboot};
    for (size_t i = 0; i < kStudents; ++i) {
        if (i == kStalled) continue;
        SCOPED_TRACE(i);
        ASSERT_TRUE(cls.Student(i).WaitFor("Reboot"));
        EXPECT_EQ(expected, RawTexts(cls.Student(i).Received()));
        EXPECT_FALSE(users[i]->ScreenView);
        EXPECT_TRUE(users[i]->ScreenShotBreak);
        EXPECT_EQ(0u, users[i]->StreamPort.load());
    }

    // The next command to all costs nothing more for the closed connection.
    {
        ReadingWatchdog watchdog(stalled);
        cls.List().ClearDataPartitionAll();
        ASSERT_FALSE(watchdog.Finish());
    }
    const std::string clear = BuildClearDataPartitionCmd(kClearDataPartitionFlags);
    for (size_t i = 0; i < kStudents; ++i) {
        if (i == kStalled) continue;
        SCOPED_TRACE(i);
        ASSERT_TRUE(cls.Student(i).WaitFor("ClearDataPartition"))
            << "closed: " << cls.Student(i).IsClosedByPeer() << ", received: " << Names(cls.Student(i).Received());
        EXPECT_EQ(clear, cls.Student(i).Received().back().raw);
    }

    // Once it reads again it finds the filler and the end of the stream, and
    // no command after the stall, not even a part of one.
    stalled.SetReading(true);
    EXPECT_TRUE(stalled.WaitForClosed(30s));
    for (const char* name : {"SendScreenStop", "RecvScreenStop", "Reboot", "ClearDataPartition"}) {
        EXPECT_EQ(0u, stalled.Count(name)) << name;
    }
}

}  // namespace
