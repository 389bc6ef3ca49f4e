#include "console/screenviews/MosaicCycle.h"

void MosaicCycle::RequestNextTile() {
    m_host.StopTimer();
    int interval = kTileWaitMs;
    if (FCycleIndex == -1) {
        FCycleIndex = 0;
        interval = kCyclePauseMs;
    } else {
        if (FCycleIndex == 0) m_host.SyncTiles();
        m_host.RequestTile(FCycleIndex);
        ++FCycleIndex;
        if (FCycleIndex >= m_host.TileCount()) FCycleIndex = -1;
    }
    m_host.StartTimer(interval);
}

void MosaicCycle::Restart() {
    FCycleIndex = 0;
    RequestNextTile();
}
