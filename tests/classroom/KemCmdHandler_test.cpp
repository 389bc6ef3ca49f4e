/*
 * Tests for the command table that maps element names to handler functions. Lookup ignores case,
 * registering a known name swaps the handler in place, a default handler takes unknown names, and
 * DispatchAll drains a TKemCmdList in arrival order. Each recording handler appends a tag and the
 * element name to g_calls, and SetUp clears it, so a test can compare the exact call sequence with
 * an expected vector.
 */
#include "classroom/KemCmdHandler.h"

#include "classroom/KemCmd.h"
#include "classroom/KemCmdList.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each entry is a handler tag, a colon and the element's Name as it arrived, so the case of the
// sent name stays visible.
std::vector<std::string> g_calls;

void RecordA(TTcpConn*, TKemCmd* cmd, TKemCmdList*) { g_calls.push_back("A:" + cmd->Name); }
void RecordB(TTcpConn*, TKemCmd* cmd, TKemCmdList*) { g_calls.push_back("B:" + cmd->Name); }
void RecordDefault(TTcpConn*, TKemCmd* cmd, TKemCmdList*) { g_calls.push_back("default:" + cmd->Name); }

class KemCmdHandlerTest : public testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }

    static void Feed(TKemCmdList& list, std::string text) { list.Feed(text); }

    TKemCmdHandler table;
};

TEST_F(KemCmdHandlerTest, FindsNamesWithoutRegardToCase) {
    table.AddHandler("Ping", RecordA);
    EXPECT_EQ(table.FindHandler("PING"), RecordA);
    EXPECT_EQ(table.FindHandler("ping"), RecordA);
    // A prefix of a registered name is not a match.
    EXPECT_EQ(table.FindHandler("Pin"), nullptr);
}

TEST_F(KemCmdHandlerTest, RegisteringAKnownNameReplacesInPlaceAndReturnsTheOld) {
    EXPECT_EQ(table.AddHandler("Ping", RecordA), nullptr);
    // A name that differs only in case replaces the entry and returns the handler it held.
    EXPECT_EQ(table.AddHandler("PING", RecordB), RecordA);
    EXPECT_EQ(table.FindHandler("Ping"), RecordB);
}

TEST_F(KemCmdHandlerTest, AnEmptyNameOrNoHandlerChangesNothing) {
    EXPECT_EQ(table.AddHandler("", RecordA), nullptr);
    EXPECT_EQ(table.FindHandler(""), nullptr);
    table.AddHandler("Ping", RecordA);
    // A null handler leaves the existing entry in place and returns null, not the old handler.
    EXPECT_EQ(table.AddHandler("Ping", nullptr), nullptr);
    EXPECT_EQ(table.FindHandler("Ping"), RecordA);
}

TEST_F(KemCmdHandlerTest, DefaultHandlerStartsAsUnknownAndCanBeReplaced) {
    EXPECT_EQ(table.GetDefaultHandler(), UnknownCommandHandler);
    EXPECT_EQ(table.SetDefaultHandler(RecordDefault), UnknownCommandHandler);
    EXPECT_EQ(table.GetDefaultHandler(), RecordDefault);
}

TEST_F(KemCmdHandlerTest, DispatchAllRunsEveryElementInArrivalOrderAndEmptiesTheQueue) {
    table.AddHandler("Ping", RecordA);
    table.AddHandler("Pong", RecordB);
    table.SetDefaultHandler(RecordDefault);
    TKemCmdList list;
    // Hello has no entry and goes to the default handler, while PING and ping both reach RecordA,
    // each recorded with the name as sent.
    Feed(list, "<PING /><Hello /><Pong /><ping />");
    table.DispatchAll(nullptr, &list);
    const std::vector<std::string> expected = {"A:PING", "default:Hello", "B:Pong", "A:ping"};
    EXPECT_EQ(g_calls, expected);
    // Dispatching pops every element, so the list ends empty.
    EXPECT_EQ(list.Size(), 0u);
}

TEST_F(KemCmdHandlerTest, UnknownNameIsLoggedAndTheNextElementStillRuns) {
    table.AddHandler("Ping", RecordA);
    TKemCmdList list;
    Feed(list, "<Hello /><Ping />");
    LogCapture log;
    table.DispatchAll(nullptr, &list);
    EXPECT_EQ(g_calls, std::vector<std::string>{"A:Ping"});
    // With no default set, the table's initial UnknownCommandHandler writes the name in angle
    // brackets to the log.
    EXPECT_TRUE(log.Contains("Unknown command=<Hello>")) << log.Text();
}

TEST_F(KemCmdHandlerTest, AHostileNameReachesTheLogCleanedAndCut) {
    TKemCmdList list;
    // The name carries a carriage return and 200 letters; the log must show the return as a
    // question mark and no run of 100 letters.
    Feed(list, "<Evil\rForged:" + std::string(200, 'x') + " />");
    LogCapture log;
    table.DispatchAll(nullptr, &list);
    const std::string text = log.Text();
    EXPECT_TRUE(log.Contains("Unknown command=<Evil?Forged:xxx")) << text;
    EXPECT_EQ(text.find(std::string(100, 'x')), std::string::npos);
    EXPECT_EQ(text.find("\rForged"), std::string::npos);
}

TEST_F(KemCmdHandlerTest, DispatchIgnoresAnEmptyElement) {
    table.SetDefaultHandler(RecordDefault);
    TKemCmd empty;
    // Both an element with an empty Name and a null element reach no handler, not even the
    // default.
    table.Dispatch(nullptr, &empty, nullptr);
    table.Dispatch(nullptr, nullptr, nullptr);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(KemCmdHandlerTest, TheGlobalTableIsOneObject) {
    // Every call returns a reference to the same object, which starts with UnknownCommandHandler
    // as its default.
    EXPECT_EQ(&glbKemCmdHandler(), &glbKemCmdHandler());
    EXPECT_EQ(glbKemCmdHandler().GetDefaultHandler(), UnknownCommandHandler);
}

}  // namespace
