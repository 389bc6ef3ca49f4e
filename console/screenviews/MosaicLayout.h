#pragma once
// The mosaic's geometry without widgets: the parts of one tile, and the
// search for the largest tile that still lets every tile fit the window,
// with the grid that places them. The text height of a tile's caption is
// passed in, so that the rules are the same in a test as on any screen.

#include "classroom/ScreenShots.h"

#include <vector>

// The tile size before the first layout.
inline constexpr int kInitialTileWidth = 32;
inline constexpr int kInitialTileHeight = 24;
// What a tile adds around its picture before it is measured.
inline constexpr int kInitialExtraWidth = 10;
inline constexpr int kInitialExtraHeight = 24;
// The search starts at this picture width; one step below it is the
// smallest picture a tile gets.
inline constexpr int kFirstPictureWidth = 24;
// The tile the extras are measured on.
inline constexpr int kMeasureTileWidth = 160;
// The aspect of the teacher's screen until it is measured.
inline constexpr double kDefaultAspect = 4.0 / 3.0;

// The parts of a tile in its own coordinates: the tile, its black frame two
// pixels inside, the caption line and the picture below it.
struct TileRects {
    TScreenRect tile;
    TScreenRect frame;
    TScreenRect caption;
    TScreenRect picture;
};

inline int RectWidth(const TScreenRect& rect) { return rect.right - rect.left; }
inline int RectHeight(const TScreenRect& rect) { return rect.bottom - rect.top; }

// The rectangle moved inwards by `by` on every side.
TScreenRect ShrinkRect(const TScreenRect& rect, int by);

// The parts of a tile of width x height whose caption text is textHeight
// high: the picture is (width - 10) x (height - textHeight - 16).
TileRects ComputeTileRects(int width, int height, int textHeight);

// Tile size minus picture size.
struct TileExtras {
    int width = kInitialExtraWidth;
    int height = kInitialExtraHeight;
};
// The extras as measured on a tile of 160 x trunc(160 / aspect).
TileExtras MeasureTileExtras(double aspect, int textHeight);

// Width over height of a screen; the default aspect for a screen without
// area.
double ScreenAspect(int width, int height);

struct MosaicGrid {
    int columns = 1;
    int rows = 1;
    int tileWidth = kInitialTileWidth;
    int tileHeight = kInitialTileHeight;
    bool operator==(const MosaicGrid&) const = default;
};

// The grid that tiles for a picture width of w give in the client area.
MosaicGrid TryTileWidth(int w, int clientWidth, int clientHeight, double aspect, const TileExtras& extras);

// The grid of the largest picture width for which columns x rows still holds
// tileCount tiles (tileCount > 0), searched upwards from 24: the first width
// that holds fewer decides, and the width one below it is taken, 23 at
// least. A client too small for that many tiles of the smallest width still
// gets at least one column and enough rows for every tile, so that the
// client area grows to show them all.
MosaicGrid ComputeTileSize(int tileCount, int clientWidth, int clientHeight, double aspect, const TileExtras& extras);

// The client area that shows the grid exactly.
inline int GridWidth(const MosaicGrid& grid) { return grid.columns * grid.tileWidth; }
inline int GridHeight(const MosaicGrid& grid) { return grid.rows * grid.tileHeight; }

struct TilePosition {
    int left = 0;
    int top = 0;
    bool operator==(const TilePosition&) const = default;
};

// Where each of count tiles goes: in list order from the top left, a new
// row after every `columns` tiles.
std::vector<TilePosition> PlaceTiles(const MosaicGrid& grid, int count);
