#include "console/screenviews/MosaicLayout.h"

#include <gtest/gtest.h>

#include <string>

// For the checks only: the rectangle record has no comparison of its own.
static bool operator==(const TScreenRect& a, const TScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

constexpr int kTextHeight = 13;

struct Client {
    int width;
    int height;
    double aspect;
};

std::string Describe(const Client& client, int n) {
    return std::to_string(client.width) + "x" + std::to_string(client.height) + " aspect " +
           std::to_string(client.aspect) + " n=" + std::to_string(n);
}

long long Holds(const MosaicGrid& grid) { return static_cast<long long>(grid.columns) * grid.rows; }

TEST(MosaicLayout, TileHasFramedCaptionAbovePicture) {
    const TileRects rects = ComputeTileRects(120, 90, kTextHeight);
    EXPECT_EQ((TScreenRect{0, 0, 120, 90}), rects.tile);
    EXPECT_EQ((TScreenRect{2, 2, 118, 88}), rects.frame);
    EXPECT_EQ((TScreenRect{5, 5, 115, 5 + kTextHeight + 4}), rects.caption);
    EXPECT_EQ((TScreenRect{5, rects.caption.bottom + 2, 115, 85}), rects.picture);
    EXPECT_EQ(120 - 10, RectWidth(rects.picture));
    EXPECT_EQ(90 - kTextHeight - 16, RectHeight(rects.picture));
}

TEST(MosaicLayout, ExtrasAreMeasuredOnTheWideTile) {
    for (const double aspect : {4.0 / 3.0, 16.0 / 9.0, 16.0 / 10.0, 5.0 / 4.0}) {
        const TileExtras extras = MeasureTileExtras(aspect, kTextHeight);
        EXPECT_EQ(10, extras.width) << aspect;
        EXPECT_EQ(kTextHeight + 16, extras.height) << aspect;
    }
}

TEST(MosaicLayout, AspectOfAScreenWithoutAreaIsFourToThree) {
    EXPECT_DOUBLE_EQ(16.0 / 9.0, ScreenAspect(1920, 1080));
    EXPECT_DOUBLE_EQ(4.0 / 3.0, ScreenAspect(0, 1080));
    EXPECT_DOUBLE_EQ(4.0 / 3.0, ScreenAspect(1920, -1));
}

TEST(MosaicLayout, TryTileWidthGivesTileSizeAndGrid) {
    const TileExtras extras{10, 29};
    const MosaicGrid grid = TryTileWidth(100, 640, 480, 4.0 / 3.0, extras);
    EXPECT_EQ(110, grid.tileWidth);
    EXPECT_EQ(static_cast<int>(100.5 / (4.0 / 3.0)) + 29, grid.tileHeight);
    EXPECT_EQ(640 / 110, grid.columns);
    EXPECT_EQ(480 / grid.tileHeight, grid.rows);
}

// The chosen width is the largest for which the grid holds every tile, the
// grid fits the client, and laying out again in the client shrunk to the
// grid gives the same grid.
TEST(MosaicLayout, ChoosesLargestTileThatHoldsAllAndIsStable) {
    const Client clients[] = {
        {640, 480, 4.0 / 3.0},  {640, 480, 16.0 / 9.0}, {1024, 768, 16.0 / 10.0}, {1920, 1080, 16.0 / 9.0},
        {480, 900, 4.0 / 3.0},  {1500, 300, 16.0 / 9.0}, {800, 600, 5.0 / 4.0},   {2560, 1400, 21.0 / 9.0},
    };
    for (const Client& client : clients) {
        const TileExtras extras = MeasureTileExtras(client.aspect, kTextHeight);
        for (int n = 1; n <= 60; ++n) {
            SCOPED_TRACE(Describe(client, n));
            const MosaicGrid grid = ComputeTileSize(n, client.width, client.height, client.aspect, extras);
            const int w = grid.tileWidth - extras.width;
            ASSERT_GE(Holds(grid), n);
            ASSERT_GE(grid.columns, 1);
            ASSERT_GE(grid.rows, 1);
            if (w < kFirstPictureWidth) continue;  // the floor, below
            EXPECT_EQ(grid, TryTileWidth(w, client.width, client.height, client.aspect, extras));
            EXPECT_LT(Holds(TryTileWidth(w + 1, client.width, client.height, client.aspect, extras)), n);
            EXPECT_LE(GridWidth(grid), client.width);
            EXPECT_LE(GridHeight(grid), client.height);
            EXPECT_EQ(grid, ComputeTileSize(n, GridWidth(grid), GridHeight(grid), client.aspect, extras));
        }
    }
}

// Clients too small even for the smallest tile: at least one column and
// row, and rows enough for every tile, so that the grown client shows all.
TEST(MosaicLayout, TinyClientsStillPlaceEveryTile) {
    const Client clients[] = {
        {0, 0, 4.0 / 3.0},   {-5, -5, 4.0 / 3.0}, {10, 10, 16.0 / 9.0}, {100, 50, 4.0 / 3.0},
        {33, 400, 4.0 / 3.0}, {400, 20, 16.0 / 9.0}, {320, 240, 4.0 / 3.0}, {640, 480, 16.0 / 9.0},
    };
    for (const Client& client : clients) {
        const TileExtras extras = MeasureTileExtras(client.aspect, kTextHeight);
        for (int n : {1, 2, 5, 17, 60, 200}) {
            SCOPED_TRACE(Describe(client, n));
            const MosaicGrid grid = ComputeTileSize(n, client.width, client.height, client.aspect, extras);
            ASSERT_GE(grid.columns, 1);
            ASSERT_GE(grid.rows, 1);
            ASSERT_GE(Holds(grid), n);
            EXPECT_GE(grid.tileWidth - extras.width, kFirstPictureWidth - 1);
            for (const TilePosition& position : PlaceTiles(grid, n)) {
                EXPECT_LE(position.left + grid.tileWidth, GridWidth(grid));
                EXPECT_LE(position.top + grid.tileHeight, GridHeight(grid));
            }
        }
    }
}

TEST(MosaicLayout, SmallestTileIsOneStepBelowTheFirstWidth) {
    const TileExtras extras{10, 29};
    const MosaicGrid grid = ComputeTileSize(5, 100, 50, 4.0 / 3.0, extras);
    EXPECT_EQ(kFirstPictureWidth - 1 + extras.width, grid.tileWidth);
    EXPECT_EQ(3, grid.columns);  // 100 / 33
    EXPECT_EQ(2, grid.rows);     // grown from 1 so that five tiles fit
}

TEST(MosaicLayout, ANonsenseAspectCountsAsFourToThree) {
    const TileExtras extras{10, 29};
    EXPECT_EQ(ComputeTileSize(7, 640, 480, 4.0 / 3.0, extras), ComputeTileSize(7, 640, 480, 0.0, extras));
    EXPECT_EQ(ComputeTileSize(7, 640, 480, 4.0 / 3.0, extras), ComputeTileSize(7, 640, 480, -2.0, extras));
}

TEST(MosaicLayout, TilesFillRowsInListOrder) {
    const MosaicGrid grid{3, 2, 100, 80};
    const std::vector<TilePosition> expected{{0, 0}, {100, 0}, {200, 0}, {0, 80}, {100, 80}};
    EXPECT_EQ(expected, PlaceTiles(grid, 5));
    EXPECT_TRUE(PlaceTiles(grid, 0).empty());
}

}  // namespace
