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

// The sum of the drops that the log's LogLimit lines in text say.
size_t SaidDrops(const std::string& text) {
    const std::string lead = "LogLimit: ";
    const std::string tail = " lines caused by student PCs were dropped";
    size_t said = 0;
    for (size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
        const size_t number = at + lead.size();
        const size_t end = text.find_first_not_of("0123456789", number);
        if (end == number || end == std::string::npos || text.compare(end, tail.size(), tail) != 0) continue;
        said += std::stoul(text.substr(number, end - number));
    }
    return said;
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
    constexpr unsigned kBurst = 5;
    constexpr unsigned kPerSecond = 20;
    LogCapture log;
    const uint64_t droppedBefore = PeerLogLinesDropped();
    CLogRation ration(kBurst, kPerSecond);
    // The burst, and what the ration gave back while the lines were written:
    // a line per 50 ms, however long a slow or busy machine took for them.
    const auto start = std::chrono::steady_clock::now();
    {
        CPeerLogScope peer(&ration);
        for (int i = 0; i < 100; ++i) LogError("Unknown command=<Hello> ");
    }
    const auto writing = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    for (int i = 0; i < 20; ++i) LogInfo("the teacher's own line");
    const size_t given = Occurrences(log.Text(), "Unknown command=<Hello>");
    EXPECT_GE(given, kBurst);
    EXPECT_LE(given, kBurst + static_cast<size_t>(writing.count()) * kPerSecond / 1000);
    EXPECT_EQ(20u, Occurrences(log.Text(), "the teacher's own line"));
    EXPECT_EQ(100u - given, PeerLogLinesDropped() - droppedBefore);

    // A line's worth and more later, the next line goes out, after the count
    // of those dropped.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    {
        CPeerLogScope peer(&ration);
        LogError("Unknown command=<Later> ");
    }
    // Said once the next line goes out: once, or at each line the ration
    // gave back meanwhile.
    const std::string text = log.Text();
    const size_t later = text.find("Unknown command=<Later>");
    ASSERT_NE(std::string::npos, later);
    EXPECT_EQ(100u - given, SaidDrops(text.substr(0, later)));
    EXPECT_EQ(0u, SaidDrops(text.substr(later)));
}

}  // namespace
