#pragma once
// The mosaic's request cycle without widgets: one tile is asked for its
// picture at a time; the next request follows the picture or, at the
// latest, kTileWaitMs later; after the last tile the cycle pauses for
// kCyclePauseMs, and each cycle starts by bringing the tiles in line with
// the students whose view flag is set. A tile whose student is not waited
// for (he cannot be asked, or is asked only now and then, below) costs the
// cycle no wait.

#include <cstdint>

inline constexpr int kTileWaitMs = 5000;
inline constexpr int kCyclePauseMs = 500;
// A student who let his wait run out is asked in every this many cycles
// only, until he answers again.
inline constexpr int kSilentAskEvery = 5;

// What the cycle drives: the mosaic form.
class IMosaicCycleHost {
public:
    virtual ~IMosaicCycleHost() = default;
    virtual void SyncTiles() = 0;
    virtual int TileCount() = 0;
    // Asks the tile's student for a picture when he is to be asked; true
    // when the cycle is to wait for his answer.
    virtual bool RequestTile(int index) = 0;
    virtual void StopTimer() = 0;
    virtual void StartTimer(int ms) = 0;
};

class MosaicCycle {
public:
    explicit MosaicCycle(IMosaicCycleHost& host) : m_host(host) {}

    // The next step: the pause after a cycle, or the request of the next
    // tile that is waited for (the first one after a sync); then the timer
    // runs for the step.
    void RequestNextTile();
    // Starts over with a sync and the first tile.
    void Restart();

    // The next tile to ask; -1 after the last tile of a cycle.
    int32_t CycleIndex() const { return FCycleIndex; }

private:
    IMosaicCycleHost& m_host;
    int32_t FCycleIndex = 0;
};

// How often one tile's student is asked. A student whose PC does not answer
// (switched off without logging off, hanging) would cost every cycle the
// whole wait; after one wait that ran out he is asked only in every
// kSilentAskEvery-th cycle, and then without holding the cycle, until any
// answer of his comes.
class AnswerPacing {
public:
    // The cycle has come to the tile: whether to ask the student now.
    bool TakeTurn();
    // Whether the cycle waits for the answer of a student asked now.
    bool WaitForAnswer() const { return !m_silent; }
    // His wait ran out; true the first time, when he turns silent.
    bool MissedAnswer();
    // An answer of his came: a picture, late or not, or a refusal.
    void Answered();
    bool Silent() const { return m_silent; }

private:
    bool m_silent = false;
    int m_turnsSinceAsked = 0;
};
