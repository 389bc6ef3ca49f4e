// Sixty student PCs that hear the same advert connect at once, all from one
// address as behind NAT or on a terminal server: every one is accepted and
// logs on at the first try, and the listen queue drops none (a dropped
// connection would wait a second for its retry). The storm runs in a network
// namespace of its own where the system allows one, so that the kernel's
// overflow counter counts this test alone.

#include "classroom/KemTcpServer.h"
#include "classroom/ServerConstants.h"
#include "tests/support/NetworkNamespace.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/StormClass.h"
#include "tests/support/StormClients.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

using namespace std::chrono_literals;

constexpr int kStudents = 60;

// The exit code of the storm: 0 when everybody logged on without a drop.
// Forked before any thread exists, so nothing is held in the child.
int RunStorm() {
    StormClass cls(kStudents);
    if (!cls.Open()) return 2;
    int result = 1;
    {
        ServerFixture server;
        // The console's own bounds on connections that wait to log on: they
        // must not shut out a room behind one address.
        server.Server().SetMaxPendingPerAddress(0);
        server.Server().SetMaxPending(kMaxPendingConnections);
        StormClass::RegisterHandlers(server.Table());
        if (!server.Start()) return 3;
        const long overflowsBefore = ListenOverflows();
        {
            StormClients clients(cls.Identities(), server.Port());
            clients.Go();
            const bool finished = clients.Wait(120s);
            const long overflows = ListenOverflows() - overflowsBefore;
            const int rows = cls.LoggedOnRows();
            std::fprintf(stderr, "storm: %d logged on, %d failed, %d rows, %ld listen-queue overflows\n",
                         clients.Done(), clients.Failed(), rows, overflows);
            if (finished && clients.Done() == kStudents && rows == kStudents && overflows == 0) result = 0;
        }
        server.Stop();
    }
    cls.Close();
    return result;
}

TEST(LogonStorm, SixtyStudentsConnectingAtOnceAllLogOnWithoutADrop) {
    std::optional<int> result = RunInOwnNetworkNamespace(RunStorm);
    // Without a namespace the counter is the machine's: another program's
    // drops could add to it, but none of ours would go unseen.
    if (!result) result = RunStorm();
    EXPECT_EQ(0, *result);
}

}  // namespace
