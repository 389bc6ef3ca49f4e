/*
 * Tests ConsoleStudentCommands over a plain CKemUserList without any network: an IsAll row, two
 * logged-on students and one that is not connected. The cases check which rows each count,
 * selection and flag operation takes, and reading the peer address from a connection built on a
 * socket pair.
 */
#include "console/studentlist/ConsoleStudentCommands.h"

#include "classroom/KemSrvConn.h"
#include "classroom/KemUserList.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

class ConsoleStudentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        all = Add("Alle", true);
        all->IsAll = true;
        a = Add("A", true);
        b = Add("B", true);
        off = Add("Off", false);
    }
    CKemUser* Add(const char* name, bool loggedOn) {
        CKemUser* user = new CKemUser(name, "X", "", std::string("PC-") + name);
        user->State = loggedOn ? kUserLoggedOn : kUserNotConnected;
        list.Add(user);
        return user;
    }

    CKemUserList list;
    ConsoleStudentCommands commands{&list};
    CKemUser* all = nullptr;
    CKemUser* a = nullptr;
    CKemUser* b = nullptr;
    CKemUser* off = nullptr;
};

// Neither the IsAll row nor a student who is not logged on counts, though SetScreenViewAll sets
// the IsAll row too; turning one view off also sets that student's ScreenShotBreak.
TEST_F(ConsoleStudentCommandsTest, CountsTakeLoggedOnStudentsOnly) {
    off->ScreenView = true;
    off->ShareOpen = true;
    all->ScreenView = true;
    EXPECT_EQ(0, commands.CountScreenViews());
    EXPECT_EQ(0, commands.CountSharesOpen());
    commands.SetScreenViewAll(true);
    EXPECT_TRUE(all->ScreenView && a->ScreenView && b->ScreenView);
    EXPECT_EQ(2, commands.CountScreenViews());
    commands.SetScreenView(a, false);
    EXPECT_EQ(1, commands.CountScreenViews());
    EXPECT_TRUE(a->ScreenShotBreak);
    EXPECT_EQ(2, commands.CountLoggedOn());
}

// SetTransferSelectedAll reaches every row, the IsAll row and the absent student included.
TEST_F(ConsoleStudentCommandsTest, SelectionOfAllIncludesRowZero) {
    commands.SetTransferSelectedAll(false);
    for (CKemUser* user : {all, a, b, off}) EXPECT_FALSE(user->TransferSelected);
    commands.SetTransferSelected(b, true);
    EXPECT_TRUE(b->TransferSelected);
}

// The IsAll row's exam lock is ignored, but a student who is not logged on counts.
TEST_F(ConsoleStudentCommandsTest, ExamModeOfAnyStudentButNotRowZero) {
    all->SetBlockFlag(kLockKlausur, true);
    EXPECT_FALSE(commands.AnyExamMode());
    off->SetBlockFlag(kLockKlausur, true);
    EXPECT_TRUE(commands.AnyExamMode());
}

// A running transfer needs a logged-on, selected student whose file list has unfinished work; a
// student added later counts once a file is added to his list.
TEST_F(ConsoleStudentCommandsTest, RunningTransfersAreSelectedStudentsWithUnfinishedWork) {
    for (CKemUser* user : {a, b, off}) user->FileList->AddOrFind("/tmp/x", "{HOME}\\x", 1, 0);
    EXPECT_EQ(2, commands.CountTransferRunning());  // off is not logged on
    b->TransferSelected = false;
    EXPECT_EQ(1, commands.CountTransferRunning());
    a->FileList->Cancel();
    EXPECT_EQ(0, commands.CountTransferRunning());
    // A student who logged on after the start has nothing to transfer.
    CKemUser* late = Add("Late", true);
    EXPECT_EQ(0, commands.CountTransferRunning());
    late->FileList->AddOrFind("/tmp/x", "{HOME}\\x", 1, 0);
    EXPECT_EQ(1, commands.CountTransferRunning());
}

// Without a connection the address is 0. The connection is cleared from the student before it is
// released, and the other socket end is closed last.
TEST_F(ConsoleStudentCommandsTest, PeerAddressInHostOrder) {
    EXPECT_EQ(0u, commands.PeerAddress(a));
    int fds[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
    CSockAddrIn peer;
    peer.Set(0x0A000105, 50000);  // 10.0.1.5
    TKemSrvConn* conn = new TKemSrvConn(nullptr, fds[0], peer);
    a->ExchangeConn(conn);
    EXPECT_EQ(0x0A000105u, commands.PeerAddress(a));
    a->ClearConnIf(conn);
    conn->Release();
    close(fds[1]);
}

}  // namespace
