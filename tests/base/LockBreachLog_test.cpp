// The line a program writes for a breach of the lock rule: at most one a
// minute, whatever the breaches' rate, and the breaches in between counted
// into the next line.

#include "base/LockBreachLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr int64_t kMinute = CLockBreachLog::kIntervalMs;

TEST(LockBreachLog, OneLineAMinuteAndTheBreachesBetweenCountedIntoTheNext) {
    struct Case {
        int64_t atMs;
        const char* text;
        std::optional<std::string> line;
    };
    const std::string quiet = "Lock discipline broken: ";
    const Case cases[] = {
        // The clock may start anywhere, also below a minute.
        {5, "first", quiet + "first"},
        {6, "second", std::nullopt},
        {5 + kMinute - 1, "third", std::nullopt},
        {5 + kMinute, "fourth", quiet + "fourth (2 more breach(es) since the last such line, not logged)"},
        {5 + kMinute + 1, "fifth", std::nullopt},
        // A long quiet time: the one held back is still counted.
        {100 * kMinute, "sixth", quiet + "sixth (1 more breach(es) since the last such line, not logged)"},
        {101 * kMinute, "seventh", quiet + "seventh"},
    };
    CLockBreachLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.line, log.Note(c.text, c.atMs));
    }
}

// A monotonic clock may read less than a minute when the first breach comes
// (it counts from the machine's start): that breach is told all the same.
TEST(LockBreachLog, TheFirstBreachIsToldHoweverEarlyItComes) {
    for (const int64_t at : {int64_t{0}, int64_t{1}, kMinute - 1}) {
        CLockBreachLog log;
        EXPECT_EQ(std::optional<std::string>("Lock discipline broken: x"), log.Note("x", at)) << at;
        EXPECT_EQ(std::nullopt, log.Note("y", at + 1)) << at;
    }
}

}  // namespace
