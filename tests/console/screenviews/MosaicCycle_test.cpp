#include "console/screenviews/MosaicCycle.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Records the cycle's steps as short words: "sync", "ask 2", "timer 5000".
class RecordingHost : public IMosaicCycleHost {
public:
    void SyncTiles() override {
        steps.push_back("sync");
        tiles = tilesAfterSync;
    }
    int TileCount() override { return tiles; }
    bool RequestTile(int index) override {
        steps.push_back("ask " + std::to_string(index));
        return notWaitedFor.count(index) == 0;
    }
    void StopTimer() override { running = false; }
    void StartTimer(int ms) override {
        running = true;
        steps.push_back("timer " + std::to_string(ms));
    }

    int tiles = 0;
    int tilesAfterSync = 0;
    std::set<int> notWaitedFor;  // tiles whose RequestTile says: do not wait
    bool running = false;
    std::vector<std::string> steps;
};

TEST(MosaicCycle, AsksEachTileThenPausesThenSyncsAgain) {
    RecordingHost host;
    host.tilesAfterSync = 3;
    MosaicCycle cycle(host);
    cycle.Restart();
    for (int i = 0; i < 5; ++i) cycle.RequestNextTile();
    const std::vector<std::string> expected{"sync",  "ask 0", "timer 5000", "ask 1", "timer 5000", "ask 2",
                                            "timer 5000", "timer 500", "sync", "ask 0", "timer 5000",
                                            "ask 1", "timer 5000"};
    EXPECT_EQ(expected, host.steps);
    EXPECT_TRUE(host.running);
}

TEST(MosaicCycle, TheLastTileEndsTheCycle) {
    RecordingHost host;
    host.tilesAfterSync = 2;
    MosaicCycle cycle(host);
    cycle.Restart();
    EXPECT_EQ(1, cycle.CycleIndex());
    cycle.RequestNextTile();
    EXPECT_EQ(-1, cycle.CycleIndex());
    cycle.RequestNextTile();
    EXPECT_EQ(0, cycle.CycleIndex());
}

TEST(MosaicCycle, WithoutTilesEveryCycleIsOneWaitAndOnePause) {
    RecordingHost host;
    MosaicCycle cycle(host);
    cycle.Restart();
    cycle.RequestNextTile();
    const std::vector<std::string> expected{"sync", "ask 0", "timer 5000", "timer 500"};
    EXPECT_EQ(expected, host.steps);
}

TEST(MosaicCycle, RestartMidCycleSyncsAndBeginsAtTheFirstTile) {
    RecordingHost host;
    host.tilesAfterSync = 4;
    MosaicCycle cycle(host);
    cycle.Restart();
    cycle.RequestNextTile();
    host.steps.clear();
    cycle.Restart();
    const std::vector<std::string> expected{"sync", "ask 0", "timer 5000"};
    EXPECT_EQ(expected, host.steps);
}

// A tile whose student cannot be asked, or is asked without being waited
// for, costs no wait: the cycle goes on to the next tile at once, and to the
// pause when none is left.
TEST(MosaicCycle, ATileNotWaitedForCostsNoWait) {
    struct Case {
        const char* name;
        std::set<int> notWaitedFor;
        std::vector<std::string> steps;
        int32_t index;  // after the steps
    };
    const Case cases[] = {
        {"the middle one", {1}, {"sync", "ask 0", "timer 5000", "ask 1", "ask 2", "timer 5000", "timer 500"}, 0},
        {"the last one", {2}, {"sync", "ask 0", "timer 5000", "ask 1", "timer 5000", "ask 2", "timer 500"}, 0},
        {"every one", {0, 1, 2}, {"sync", "ask 0", "ask 1", "ask 2", "timer 500", "sync", "ask 0", "ask 1", "ask 2",
                                  "timer 500"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        host.tilesAfterSync = 3;
        host.notWaitedFor = c.notWaitedFor;
        MosaicCycle cycle(host);
        cycle.Restart();
        while (host.steps.size() < c.steps.size()) cycle.RequestNextTile();
        EXPECT_EQ(c.steps, host.steps);
        EXPECT_EQ(c.index, cycle.CycleIndex());
        EXPECT_TRUE(host.running);
    }
}

// A student whose wait ran out is asked in every fifth cycle only, and not
// waited for, until an answer of his comes; turning silent is reported once.
TEST(AnswerPacing, ASilentStudentIsAskedEveryFifthCycleUntilHeAnswers) {
    AnswerPacing pacing;
    EXPECT_TRUE(pacing.TakeTurn());
    EXPECT_TRUE(pacing.WaitForAnswer());
    EXPECT_TRUE(pacing.MissedAnswer());
    EXPECT_TRUE(pacing.Silent());
    std::string asked;
    for (int cycle = 0; cycle < 15; ++cycle) {
        const bool ask = pacing.TakeTurn();
        asked += ask ? 'x' : '.';
        if (ask) {
            EXPECT_FALSE(pacing.WaitForAnswer());
            // Still no answer: he stays silent, and nothing new is reported.
            EXPECT_FALSE(pacing.MissedAnswer());
        }
    }
    EXPECT_EQ("....x....x....x", asked);

    pacing.Answered();
    EXPECT_FALSE(pacing.Silent());
    for (int cycle = 0; cycle < 3; ++cycle) EXPECT_TRUE(pacing.TakeTurn());
    EXPECT_TRUE(pacing.WaitForAnswer());
    EXPECT_TRUE(pacing.MissedAnswer());
}

}  // namespace
