// Log lines that peers cause are rationed per peer and for all peers, and
// what is dropped is counted and said; other lines are never rationed.

#include "base/Logger.h"
#include "base/PeerLog.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(PeerLog, ARationGivesItsBurstThenSomePerSecond) {
    CLogRation ration(3, 10);
    int given = 0;
    for (int i = 0; i < 10; ++i) given += ration.Take(1000) ? 1 : 0;
    EXPECT_EQ(3, given);
    EXPECT_EQ(7u, ration.Dropped());
    EXPECT_FALSE(ration.Take(1050));  // half a line's worth
    EXPECT_TRUE(ration.Take(1100));
    EXPECT_FALSE(ration.Take(1100));
    given = 0;
    for (int i = 0; i < 10; ++i) given += ration.Take(100000) ? 1 : 0;
    EXPECT_EQ(3, given);  // never more than the burst
}

TEST(PeerLog, APeersLinesAreRationedAndTheDropsAreSaidLinesOfOthersNever) {
    LogCapture log;
    const uint64_t droppedBefore = PeerLogLinesDropped();
    CLogRation ration(5, 20);
    {
        CPeerLogScope peer(&ration);
        for (int i = 0; i < 100; ++i) LogError("Unknown command=<Hello> ");
    }
    for (int i = 0; i < 20; ++i) LogInfo("the teacher's own line");
    EXPECT_EQ(5u, Occurrences(log.Text(), "Unknown command=<Hello>"));
    EXPECT_EQ(20u, Occurrences(log.Text(), "the teacher's own line"));
    EXPECT_EQ(95u, PeerLogLinesDropped() - droppedBefore);

    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    {
        CPeerLogScope peer(&ration);
        LogError("Unknown command=<Later> ");
    }
    const std::string text = log.Text();
    EXPECT_NE(std::string::npos, text.find("LogLimit: 95 lines caused by student PCs were dropped"));
    EXPECT_LT(text.find("LogLimit: 95"), text.find("Unknown command=<Later>"));
}

}  // namespace
