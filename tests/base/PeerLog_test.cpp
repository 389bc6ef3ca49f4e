// Log lines that peers cause are rationed: a logged-on peer's per peer and
// for all of them, with the drops said at most once a second; those of a
// peer not logged on against their own shared ration alone, which never
// takes a line from a logged-on one. Other lines are never rationed.

#include "base/Logger.h"
#include "base/PeerLog.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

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
    // A time seen before the last one gives nothing back twice.
    EXPECT_FALSE(ration.Take(99000));
    EXPECT_FALSE(ration.Take(100000));
}

TEST(PeerLog, ALoggedOnPeersLinesAreRationedAndTheDropsAreSaidLinesOfOthersNever) {
    LogCapture log;
    const uint64_t droppedBefore = PeerLogLinesDropped();
    CPeerLog peer;
    peer.SetLoggedOn();
    // The burst, and what the ration gave back while the lines were written,
    // however long a slow or busy machine took for them.
    const Clock::time_point start = Clock::now();
    {
        CPeerLogScope scope(peer);
        for (int i = 0; i < 100; ++i) LogError("Unknown command=<Hello> ");
    }
    const auto writing = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    for (int i = 0; i < 20; ++i) LogInfo("the teacher's own line");
    std::string text = log.Text();
    const size_t given = Occurrences(text, "Unknown command=<Hello>");
    EXPECT_GE(given, static_cast<size_t>(kPeerLogBurst));
    EXPECT_LE(given, kPeerLogBurst + static_cast<size_t>(writing.count()) * kPeerLogPerSecond / 1000);
    EXPECT_EQ(20u, Occurrences(text, "the teacher's own line"));
    EXPECT_EQ(100u - given, PeerLogLinesDropped() - droppedBefore);
    // Said before the next line that went out, the teacher's; all of them
    // once a second has passed, at the next line.
    const size_t teacher = text.find("the teacher's own line");
    EXPECT_GT(SaidDrops(text.substr(0, teacher)), 0u) << text;
    std::this_thread::sleep_for(std::chrono::milliseconds(kDroppedLinesIntervalMs + 100));
    LogInfo("the teacher's later line");
    text = log.Text();
    EXPECT_EQ(100u - given, SaidDrops(text)) << text;
}

// A flood of peers that never logged on uses up their shared ration only: a
// logged-on peer's lines all go out beside it, and the flood's drops are
// left to the ration's owner to sum up, not said as a logged-on peer's.
TEST(PeerLog, LinesOfPeersNotLoggedOnCountAgainstTheirSharedRationAlone) {
    LogCapture log;
    const uint64_t droppedBefore = PeerLogLinesDropped();
    const auto waiting = std::make_shared<CLogRation>(10, 1);
    CPeerLog student;
    student.ShareWaitingRation(waiting);
    student.SetLoggedOn();
    for (int i = 0; i < 50; ++i) {
        CPeerLog stranger;
        stranger.ShareWaitingRation(waiting);
        {
            CPeerLogScope scope(stranger);
            for (int line = 0; line < 6; ++line) LogDebug("Identify: search for user 'nobody'");
        }
        if (i % 5 != 0) continue;
        CPeerLogScope scope(student);
        LogInfo("Anmeldung von Anna Berg erfolgreich.");
    }
    const std::string text = log.Text();
    EXPECT_EQ(10u, Occurrences(text, "Anmeldung von Anna Berg erfolgreich."));
    const size_t strangers = Occurrences(text, "search for user");
    EXPECT_GE(strangers, 10u);
    EXPECT_LE(strangers, 12u);  // a line or two more a second
    EXPECT_EQ(300u - strangers, waiting->Dropped());
    EXPECT_EQ(0u, Occurrences(text, "LogLimit"));
    EXPECT_EQ(droppedBefore, PeerLogLinesDropped());
}

// Once the stranger has logged on, his lines are his own: the shared
// ration, used up, no longer holds them back.
TEST(PeerLog, APeerThatLogsOnLeavesTheSharedRation) {
    LogCapture log;
    const auto waiting = std::make_shared<CLogRation>(1, 1);
    CPeerLog peer;
    peer.ShareWaitingRation(waiting);
    CPeerLogScope scope(peer);
    LogInfo("Identify: from pc=PC01");
    LogInfo("Identify: search for computer 'PC01'");
    peer.SetLoggedOn();
    LogInfo("Anmeldung von Anna Berg erfolgreich.");
    const std::string text = log.Text();
    EXPECT_TRUE(log.Contains("Identify: from pc=PC01"));
    EXPECT_FALSE(log.Contains("search for computer"));
    EXPECT_TRUE(log.Contains("Anmeldung von Anna Berg erfolgreich.")) << text;
}

// A line whose ration was asked beforehand is not asked again, even in a
// peer's scope whose ration is used up.
TEST(PeerLog, AnUnrationedScopeLetsItsLinesOutInsideAPeersScope) {
    LogCapture log;
    const auto waiting = std::make_shared<CLogRation>(1, 1);
    CPeerLog peer;
    peer.ShareWaitingRation(waiting);
    CPeerLogScope scope(peer);
    LogInfo("the one line of the ration");
    LogInfo("a line dropped");
    {
        CUnrationedLogScope paid;
        LogInfo("a line paid for before");
    }
    LogInfo("again dropped");
    EXPECT_TRUE(log.Contains("the one line of the ration"));
    EXPECT_TRUE(log.Contains("a line paid for before"));
    EXPECT_FALSE(log.Contains("dropped"));
    EXPECT_EQ(2u, waiting->Dropped());
}

// However often lines are dropped between lines that go out, their count
// is said once a second at most.
TEST(PeerLog, TheDropsAreSaidOnceASecondAtMost) {
    LogCapture log;
    CPeerLog peer;
    peer.SetLoggedOn();
    const Clock::time_point start = Clock::now();
    for (int round = 0; round < 40; ++round) {
        {
            CPeerLogScope scope(peer);
            for (int i = 0; i < static_cast<int>(kPeerLogBurst) + 5; ++i) LogInfo("a student's line");
        }
        LogInfo("the teacher's line %d", round);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
    const size_t said = Occurrences(log.Text(), "LogLimit:");
    EXPECT_GE(said, 1u);
    EXPECT_LE(said, static_cast<size_t>(seconds) + 1) << log.Text();
}

}  // namespace
