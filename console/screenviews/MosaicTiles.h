#pragma once
// The mosaic's tiles (CPanelWinList): one per student marked for viewing,
// kept in line with the student list, laid out as the largest tiles that let
// them all fit the window, or one of them zoomed over the whole window. Their
// pictures are decoded on the list's own decode threads.
//
// Main thread only.

#include "console/screenviews/MosaicLayout.h"
#include "console/screenviews/MosaicTile.h"
#include "console/screenviews/PictureRefusals.h"
#include "ui/JpegDecodeQueue.h"

#include <memory>
#include <vector>

class TfrmMosaik;

class CPanelWinList {
public:
    // decoder: DecodeJpegImage unless a test puts its own.
    explicit CPanelWinList(TfrmMosaik* form, JpegDecodeQueue::Decoder decoder = {});
    ~CPanelWinList();
    CPanelWinList(const CPanelWinList&) = delete;
    CPanelWinList& operator=(const CPanelWinList&) = delete;

    // No tile zoomed, every tile freed, and their pictures' decodes dropped.
    void Clear();
    int Count() const { return static_cast<int>(m_tiles.size()); }
    TPanelWin* At(int index) const;
    TPanelWin* FindTile(const CKemUser* user) const;
    TPanelWin* Zoomed() const { return FZoomed; }

    // The tile size for the form's client area; false without tiles.
    bool ComputeTileSize();
    // Places the tiles, or the zoomed one over the whole client area. With
    // resizeForm the form's client area is fitted to the grid.
    void Arrange(bool resizeForm = true);
    // Zooms the tile, or returns to the grid when one is zoomed.
    void ToggleZoom(TPanelWin* tile);
    // A tile for every logged-on student with the view flag (new ones at the
    // end); the tiles of the others go. Lays out again when tiles came or
    // went.
    void SyncTiles();
    // Asks the student of tile index for a picture of its picture area;
    // false when there is no such tile or he cannot be asked.
    bool RequestTile(int index);
    // Pictures of the tiles waiting for their decode or being decoded.
    size_t PendingDecodes() const { return m_decoder.Pending(); }

    MosaicGrid Grid() const { return MosaicGrid{FColumns, FRows, FTileWidth, FTileHeight}; }
    double Aspect() const { return FAspect; }
    TileExtras Extras() const { return TileExtras{FExtraWidth, FExtraHeight}; }

private:
    TPanelWin* AddTile(CKemUser* user);
    void RemoveAt(size_t index);
    void LogRefused(TPanelWin* tile, const JpegImage& refused);

    // Before the tiles, which drop their decodes when they go.
    JpegDecodeQueue m_decoder;
    RefusedPictureLog m_refusals;
    std::vector<std::unique_ptr<TPanelWin>> m_tiles;
    double FAspect = kDefaultAspect;
    TPanelWin* FZoomed = nullptr;
    TfrmMosaik* FForm;
    bool FChanged = false;
    int FColumns = 1;
    int FRows = 1;
    int FTileWidth = kInitialTileWidth;
    int FTileHeight = kInitialTileHeight;
    int FExtraWidth = kInitialExtraWidth;
    int FExtraHeight = kInitialExtraHeight;
};
