#include "console/screenviews/MosaicCycle.h"

#include <gtest/gtest.h>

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
        return true;
    }
    void StopTimer() override { running = false; }
    void StartTimer(int ms) override {
        running = true;
        steps.push_back("timer " + std::to_string(ms));
    }

    int tiles = 0;
    int tilesAfterSync = 0;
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

}  // namespace
