#pragma once
// The mosaic's request cycle without widgets: one tile is asked for its
// picture at a time; the next request follows the picture or, at the
// latest, kTileWaitMs later; after the last tile the cycle pauses for
// kCyclePauseMs, and each cycle starts by bringing the tiles in line with
// the students whose view flag is set.

#include <cstdint>

inline constexpr int kTileWaitMs = 5000;
inline constexpr int kCyclePauseMs = 500;

// What the cycle drives: the mosaic form.
class IMosaicCycleHost {
public:
    virtual ~IMosaicCycleHost() = default;
    virtual void SyncTiles() = 0;
    virtual int TileCount() = 0;
    // Asks the tile's student for a picture; false when it could not.
    virtual bool RequestTile(int index) = 0;
    virtual void StopTimer() = 0;
    virtual void StartTimer(int ms) = 0;
};

class MosaicCycle {
public:
    explicit MosaicCycle(IMosaicCycleHost& host) : m_host(host) {}

    // The next step: the pause after a cycle, or the request of the next
    // tile (the first one after a sync); then the timer runs for the step.
    void RequestNextTile();
    // Starts over with a sync and the first tile.
    void Restart();

    // The next tile to ask; -1 after the last tile of a cycle.
    int32_t CycleIndex() const { return FCycleIndex; }

private:
    IMosaicCycleHost& m_host;
    int32_t FCycleIndex = 0;
};
