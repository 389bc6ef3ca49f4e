// The lines of connections that have not logged on: one ration for all of
// them, events and other lines alike, and one sum a second at most of what
// it dropped.

#include "classroom/ConnectionChurnLog.h"

#include "base/Logger.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kSum = "TcpServer: Verbindungen, nicht einzeln protokolliert: ";

// Events and the other lines of such connections (an Identify that names
// nobody, which its connection's scope asks about) take from the same
// ration; what it drops is summed up by event, the rest as other lines.
TEST(ConnectionChurnLog, EventsAndOtherLinesShareOneRationAndTheRestIsSummedUp) {
    LogCapture log;
    CConnectionChurnLog churn;
    CPeerLog stranger(churn.Senders(), 1);
    const int64_t now = 1000;
    unsigned written = 0;
    for (unsigned i = 0; i < CConnectionChurnLog::kLinesBurst; ++i) {
        if (const auto line = churn.Note(CConnectionChurnLog::kAccepted, now)) {
            LogInfo("HandleAccept: Accepted %u", i);
            ++written;
        }
    }
    EXPECT_EQ(CConnectionChurnLog::kLinesBurst, written);
    EXPECT_FALSE(churn.Note(CConnectionChurnLog::kAccepted, now));
    EXPECT_FALSE(churn.Note(CConnectionChurnLog::kMadeRoom, now));
    EXPECT_FALSE(churn.Note(CConnectionChurnLog::kMadeRoom, now));
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(stranger.TakeLine(now));
    // The stranger's drops are the ration's, not a logged-on peer's.
    EXPECT_EQ(9u, churn.Ration()->Dropped());
    EXPECT_NE(0, churn.DueMs());
    churn.Flush(now);
    const std::string text = log.Text();
    EXPECT_EQ(CConnectionChurnLog::kLinesBurst, Occurrences(text, "HandleAccept: Accepted"));
    EXPECT_TRUE(log.Contains(std::string(kSum) + "1 angenommen, 2 für neue geschlossen, 6 weitere Zeilen von ihnen"))
        << text;
    EXPECT_EQ(0, churn.DueMs());
    // Only what was dropped since.
    EXPECT_FALSE(stranger.TakeLine(now));
    churn.Flush(now + CConnectionChurnLog::kSumIntervalMs);
    EXPECT_TRUE(log.Contains(std::string(kSum) + "1 weitere Zeile von ihnen")) << log.Text();
}

// A connection that has logged on is no part of a wave: the line of its
// end is its own, however empty the ration is, and nothing is counted.
TEST(ConnectionChurnLog, TheLineOfALoggedOnConnectionIsNotTheWaves) {
    CConnectionChurnLog churn;
    for (unsigned i = 0; i < CConnectionChurnLog::kLinesBurst; ++i) (void)churn.Note(CConnectionChurnLog::kEnded, 1000);
    EXPECT_FALSE(churn.Note(CConnectionChurnLog::kEnded, 1000));
    const int64_t due = churn.DueMs();
    EXPECT_TRUE(churn.Note(CConnectionChurnLog::kEnded, 1000, true));
    EXPECT_EQ(due, churn.DueMs());
}

// However the drops come, the sums are a second apart, and each says what
// was dropped since the one before.
TEST(ConnectionChurnLog, SumsComeASecondApartAtMost) {
    LogCapture log;
    CConnectionChurnLog churn;
    const int64_t start = 1000;
    for (int64_t now = start; now < start + 5000; now += 100) {
        for (int i = 0; i < 40; ++i) (void)churn.Note(CConnectionChurnLog::kEnded, now);
        churn.Flush(now);
    }
    churn.Flush(start + 5000, true);
    const std::string text = log.Text();
    // At 1000, 2000, .. 5000, and the last one as the server ends.
    EXPECT_EQ(6u, Occurrences(text, kSum)) << text;
}

// A ration is its sender's: the connections of one address, however many
// and however often made again, draw on one ration, so they cannot use up
// the pool that others' first lines need; what they drop is summed.
TEST(ConnectionChurnLog, OneAddressesConnectionsShareOneRation) {
    LogCapture log;
    CConnectionChurnLog churn;
    const int64_t now = 1000;
    unsigned written = 0;
    for (int i = 0; i < 100; ++i) {
        CPeerLog connection(churn.Senders(), 1);
        if (const auto line = churn.Note(CConnectionChurnLog::kAccepted, now, connection)) ++written;
    }
    EXPECT_EQ(kSenderLogBurst, written);
    CPeerLog another(churn.Senders(), 2);
    EXPECT_TRUE(churn.Note(CConnectionChurnLog::kAccepted, now, another));
    churn.Flush(now);
    EXPECT_TRUE(log.Contains(std::string(kSum) + std::to_string(100 - kSenderLogBurst) + " angenommen")) << log.Text();
}

}  // namespace
