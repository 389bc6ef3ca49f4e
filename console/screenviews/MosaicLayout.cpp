#include "console/screenviews/MosaicLayout.h"

#include <algorithm>
#include <cmath>

TScreenRect ShrinkRect(const TScreenRect& rect, int by) {
    return TScreenRect{rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

TileRects ComputeTileRects(int width, int height, int textHeight) {
    TileRects rects;
    rects.tile = TScreenRect{0, 0, width, height};
    rects.frame = ShrinkRect(rects.tile, 2);
    rects.caption = ShrinkRect(rects.frame, 3);
    rects.caption.bottom = rects.caption.top + textHeight + 4;
    rects.picture = ShrinkRect(rects.frame, 3);
    rects.picture.top = rects.caption.bottom + 2;
    return rects;
}

TileExtras MeasureTileExtras(double aspect, int textHeight) {
    const int height = static_cast<int>(kMeasureTileWidth / aspect);
    const TileRects rects = ComputeTileRects(kMeasureTileWidth, height, textHeight);
    return TileExtras{kMeasureTileWidth - RectWidth(rects.picture), height - RectHeight(rects.picture)};
}

double ScreenAspect(int width, int height) {
    if (width <= 0 || height <= 0) return kDefaultAspect;
    return static_cast<double>(width) / static_cast<double>(height);
}

MosaicGrid TryTileWidth(int w, int clientWidth, int clientHeight, double aspect, const TileExtras& extras) {
    MosaicGrid grid;
    grid.tileWidth = w + extras.width;
    grid.tileHeight = static_cast<int>((w + 0.5) / aspect) + extras.height;
    grid.columns = grid.tileWidth > 0 ? std::max(clientWidth, 0) / grid.tileWidth : 0;
    grid.rows = grid.tileHeight > 0 ? std::max(clientHeight, 0) / grid.tileHeight : 0;
    return grid;
}

MosaicGrid ComputeTileSize(int tileCount, int clientWidth, int clientHeight, double aspect, const TileExtras& extras) {
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = kDefaultAspect;
    tileCount = std::max(tileCount, 1);
    // The count only falls as the width grows, and reaches 0 once a tile is
    // wider than the client, so the search ends.
    int w = kFirstPictureWidth;
    while (true) {
        const MosaicGrid grid = TryTileWidth(w, clientWidth, clientHeight, aspect, extras);
        if (static_cast<long long>(grid.columns) * grid.rows < tileCount) break;
        ++w;
    }
    MosaicGrid grid = TryTileWidth(w - 1, clientWidth, clientHeight, aspect, extras);
    grid.columns = std::max(grid.columns, 1);
    grid.rows = std::max(grid.rows, (tileCount + grid.columns - 1) / grid.columns);
    return grid;
}

std::vector<TilePosition> PlaceTiles(const MosaicGrid& grid, int count) {
    std::vector<TilePosition> positions;
    const int columns = std::max(grid.columns, 1);
    for (int i = 0; i < count; ++i) {
        positions.push_back(TilePosition{(i % columns) * grid.tileWidth, (i / columns) * grid.tileHeight});
    }
    return positions;
}
