// Log lines that peers cause are rationed by sender: a student's by his
// own ration and the pool of students, with the drops said at most once a
// second; a stranger's by its address's ration and the strangers' pool
// alone, which never takes a line from a student. Other lines are never
// rationed.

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

// A flood of strangers uses up their pool only: a logged-on student's lines
// all go out beside it, and the flood's drops are left to the pool's owner
// to sum up, not said as a student's.
TEST(PeerLog, LinesOfStrangersCountAgainstTheirPoolAlone) {
    LogCapture log;
    const uint64_t droppedBefore = PeerLogLinesDropped();
    const auto pool = std::make_shared<CLogRation>(10, 1);
    CSenderRations senders(pool);
    CPeerLog student(senders, 1);
    student.SetLoggedOn(std::make_shared<CLogRation>(kPeerLogBurst, kPeerLogPerSecond));
    for (uint32_t i = 0; i < 50; ++i) {
        CPeerLog stranger(senders, 100 + i);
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
    EXPECT_EQ(300u - strangers, pool->Dropped());
    EXPECT_EQ(0u, Occurrences(text, "LogLimit"));
    EXPECT_EQ(droppedBefore, PeerLogLinesDropped());
}

// A ration is its sender's, not a connection's: a sender that comes back on
// a new connection, or with a new advert, finds its ration as it left it,
// and draws on the pool with every line, so neither ration is refreshed by
// coming again. Other senders keep theirs.
TEST(PeerLog, ASendersRationIsFoundAgainWhateverCarriesItsLines) {
    const auto pool = std::make_shared<CLogRation>(1000, 1);
    CSenderRations senders(pool, 4, 1);
    int given = 0;
    for (int connection = 0; connection < 20; ++connection) {
        CPeerLog again(senders, 7);
        for (int line = 0; line < 3; ++line) given += again.TakeLine(5000) ? 1 : 0;
    }
    EXPECT_EQ(4, given);
    EXPECT_EQ(56u, pool->Dropped());  // the pool counts what its senders drop
    CPeerLog other(senders, 8);
    EXPECT_TRUE(other.TakeLine(5000));
    // A student's ration is his row's, as he logs on again and again.
    const auto row = std::make_shared<CLogRation>(2, 1);
    given = 0;
    for (int connection = 0; connection < 5; ++connection) {
        CPeerLog logOn(senders, 9);
        logOn.NameStudent(row);
        given += logOn.TakeLine(5000) ? 1 : 0;
        logOn.SetLoggedOn(row);
        given += logOn.TakeLine(5000) ? 1 : 0;
    }
    EXPECT_EQ(2, given);
}

// The table of senders is bounded: beyond it the one used longest ago gives
// its ration up (and starts afresh if it comes back), while the pool still
// bounds them all together.
TEST(PeerLog, TheSendersRememberedAreBoundedAndThePoolBoundsThemAll) {
    const auto pool = std::make_shared<CLogRation>(50, 1);
    CSenderRations senders(pool, 1, 1, 3);
    const std::shared_ptr<CLogRation> first = senders.For(1);
    EXPECT_EQ(first, senders.For(1));
    senders.For(2);
    senders.For(3);
    EXPECT_EQ(first, senders.For(1));  // used last now
    senders.For(4);                    // 2 goes
    EXPECT_EQ(first, senders.For(1));
    int given = 0;
    for (uint32_t address = 100; address < 1100; ++address) given += CPeerLog(senders, address).TakeLine(7000) ? 1 : 0;
    EXPECT_EQ(50, given);
}

// Once the stranger has logged on, his lines are his own: the strangers'
// pool, used up, no longer holds them back.
TEST(PeerLog, APeerThatLogsOnLeavesTheStrangersPool) {
    LogCapture log;
    CSenderRations senders(std::make_shared<CLogRation>(1, 1));
    CPeerLog peer(senders, 1);
    CPeerLogScope scope(peer);
    LogInfo("Identify: from pc=PC01");
    LogInfo("Identify: search for computer 'PC01'");
    peer.SetLoggedOn(std::make_shared<CLogRation>(kPeerLogBurst, kPeerLogPerSecond));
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
    const auto pool = std::make_shared<CLogRation>(1, 1);
    CSenderRations senders(pool);
    CPeerLog peer(senders, 1);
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
    EXPECT_EQ(2u, pool->Dropped());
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
