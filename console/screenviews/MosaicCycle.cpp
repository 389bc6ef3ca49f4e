/*
 * Steps the mosaic's request cycle through its host and paces students who stop answering. The
 * host's single timer calls each next step.
 */
#include "console/screenviews/MosaicCycle.h"

void MosaicCycle::RequestNextTile() {
    m_host.StopTimer();
    // With 3 awaited tiles, the steps go: sync and ask 0, ask 1, ask 2 (index becomes -1), then
    // this branch pauses for kCyclePauseMs and resets to 0.
    if (FCycleIndex == -1) {
        FCycleIndex = 0;
        m_host.StartTimer(kCyclePauseMs);
        return;
    }
    if (FCycleIndex == 0) m_host.SyncTiles();
    // Tiles that are not waited for are passed over within the same step.
    while (FCycleIndex != -1) {
        const bool wait = m_host.RequestTile(FCycleIndex);
        ++FCycleIndex;
        if (FCycleIndex >= m_host.TileCount()) FCycleIndex = -1;
        if (wait) {
            m_host.StartTimer(kTileWaitMs);
            return;
        }
    }
    // Nobody left in this cycle to wait for: straight to the pause.
    FCycleIndex = 0;
    m_host.StartTimer(kCyclePauseMs);
}

void MosaicCycle::Restart() {
    FCycleIndex = 0;
    RequestNextTile();
}

bool AnswerPacing::TakeTurn() {
    if (!m_silent) return true;
    // While silent, turns return false until the fifth one since the count was reset, which asks
    // once and starts counting again.
    if (++m_turnsSinceAsked < kSilentAskEvery) return false;
    m_turnsSinceAsked = 0;
    return true;
}

bool AnswerPacing::MissedAnswer() {
    m_turnsSinceAsked = 0;
    if (m_silent) return false;
    m_silent = true;
    return true;
}

void AnswerPacing::Answered() {
    m_silent = false;
    m_turnsSinceAsked = 0;
}
