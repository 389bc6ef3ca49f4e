// What the log says of a class logging on, with the log file on: a class or
// room that logs on at once is logged whole, every PC's Identify and its
// log-on, whether its PCs come from addresses of their own or all from one
// (behind NAT); and a log file that stalls (a network home that hangs)
// holds up nobody: students log on and are answered all along, and the log
// goes on, whole, once the file takes bytes again.

#include "base/LogIntf.h"
#include "classroom/KemTcpServer.h"
#include "classroom/ServerConstants.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RedialFlood.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"
#include "tests/support/StalledLogPipe.h"
#include "tests/support/StormClass.h"
#include "tests/support/StormClients.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Only so that a fault cannot hang the run.
constexpr auto kWaitLimit = 120s;

class LogonLogTest : public ::testing::Test {
protected:
    void Open(int students) {
        cls = std::make_unique<StormClass>(students);
        ASSERT_TRUE(cls->Open());
        server = std::make_unique<ServerFixture>();
        // The console's own bounds, not the fixture's.
        server->Server().SetMaxPendingPerAddress(0);
        server->Server().SetMaxPending(kMaxPendingConnections);
        StormClass::RegisterHandlers(server->Table());
        ASSERT_TRUE(server->Start());
    }
    void TearDown() override {
        if (server) server->Stop();
        server.reset();
        if (cls) cls->Close();
        cls.reset();
    }

    std::string IdentifyLine(int i, bool kv) const {
        return std::string(kv ? "KV Identify: from pc=" : "Identify: from pc=") + cls->Identity(i).pc + "  user=";
    }

    std::unique_ptr<StormClass> cls;
    std::unique_ptr<ServerFixture> server;
};

// Every PC's lines, as an administrator reads them when one PC did not get
// in: a class's own connections never use up a ration that strangers share.
TEST_F(LogonLogTest, AClassThatLogsOnAtOnceIsLoggedWhole) {
    struct Case {
        int students;
        bool ownAddresses;  // else all from one address, as behind NAT
        bool kv;
    };
    const Case cases[] = {
        {30, true, false}, {30, false, false}, {60, true, false}, {60, false, false}, {60, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.students) + (c.ownAddresses ? " PCs, own addresses" : " PCs, one address") +
                     (c.kv ? ", compact mode" : ""));
        Open(c.students);
        cls->SetKvMode(c.kv);
        LogCapture log(LogCapture::Output::File);
        std::vector<std::string> sources;
        for (int i = 0; c.ownAddresses && i < c.students; ++i) sources.push_back(RedialFlood::Address(i));
        {
            StormClients clients(cls->Identities(), server->Port(), sources, 0ms);
            clients.Go();
            ASSERT_TRUE(server->PumpUntil([&] { return clients.Done() + clients.Failed() == c.students; }, kWaitLimit));
            EXPECT_EQ(c.students, clients.Done());
        }
        const std::string text = log.Text();
        for (int i = 0; i < c.students; ++i) {
            EXPECT_EQ(1u, Occurrences(text, IdentifyLine(i, c.kv))) << IdentifyLine(i, c.kv);
            EXPECT_EQ(1u, Occurrences(text, cls->LogonLine(i))) << cls->LogonLine(i);
        }
        EXPECT_EQ(0u, Occurrences(text, "LogLimit:")) << text;
        TearDown();
    }
}

// The log file on a pipe whose reader stops, one page of buffer: the log's
// writer waits in its write, and nobody else does. Twenty members log on
// meanwhile, a member logged on before is answered after each of them, and
// once the reader reads again every line is there, in order, and the log
// goes on.
TEST_F(LogonLogTest, ALogFileThatStallsHoldsUpNobody) {
    constexpr int kMembers = 20;
    Open(kMembers + 2);
    StalledLogPipe pipe(false);
    ASSERT_TRUE(pipe.IsOpen());
    SimulatedStudent first(cls->Identity(0));
    ASSERT_TRUE(first.Connect(server->Port()));
    ASSERT_TRUE(server->PumpUntil([&] { return first.Count("SetBlock") > 0; }, kWaitLimit));
    pipe.Stop();

    std::vector<std::unique_ptr<SimulatedStudent>> members;
    size_t pings = 0;
    for (int i = 1; i <= kMembers; ++i) {
        members.push_back(std::make_unique<SimulatedStudent>(cls->Identity(i)));
        ASSERT_TRUE(members.back()->Connect(server->Port()));
        ASSERT_TRUE(server->PumpUntil([&] { return members.back()->Count("SetBlock") > 0; }, kWaitLimit)) << i;
        ASSERT_TRUE(first.Send("Ping"));
        ++pings;
        ASSERT_TRUE(server->PumpUntil([&] { return first.Count("Pong") >= pings; }, kWaitLimit)) << i;
    }
    // The log-ons wrote far more than the pipe holds: the writer waits.
    EXPECT_GT(pipe.Unread(), StalledLogPipe::kPipeBytes - 512);
    EXPECT_EQ(std::string::npos, pipe.Text().find(cls->LogonLine(kMembers)));

    pipe.Resume();
    SimulatedStudent last(cls->Identity(kMembers + 1));
    ASSERT_TRUE(last.Connect(server->Port()));
    ASSERT_TRUE(server->PumpUntil([&] { return last.Count("SetBlock") > 0; }, kWaitLimit));
    ASSERT_TRUE(GlobalLogIntf().Flush(120000));
    ASSERT_TRUE(server->PumpUntil([&] { return pipe.Text().find(cls->LogonLine(kMembers + 1)) != std::string::npos; },
                                  kWaitLimit));
    const std::string text = pipe.Text();
    size_t at = 0;
    for (int i = 0; i <= kMembers + 1; ++i) {
        const size_t found = text.find(cls->LogonLine(i), at);
        ASSERT_NE(std::string::npos, found) << cls->LogonLine(i);
        at = found;
    }
    EXPECT_EQ(0u, GlobalLogIntf().RecordsDropped());
}

}  // namespace
