#pragma once
// One tile of the mosaic (TPanelWin): a student's name above the last picture
// of his desktop, stretched into the tile. The tile keeps the picture's JPEG
// and decodes it once, when it is first painted, at the smallest scale that
// still fills the picture area; a larger area (a zoom) decodes it again.

#include "classroom/KemUser.h"
#include "classroom/ScreenShots.h"

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>
#include <string>

class TPanelWin : public QWidget {
public:
    // Takes a reference on user for the tile's life.
    TPanelWin(QWidget* parent, CKemUser* user, const std::string& caption);
    ~TPanelWin() override;

    // Places the tile in its parent and sets its four rectangles.
    void SetTileBounds(int left, int top, int width, int height);
    // The tile's picture becomes jpeg (empty: none), painted anew.
    void LoadScreenshot(const std::string& jpeg);

    CKemUser* User() const { return FUser.Get(); }
    const std::string& Caption() const { return FCaption; }
    bool Marked() const { return FMarked; }
    void SetMarked(bool marked) { FMarked = marked; }
    const TScreenRect& TileRect() const { return FTileRect; }
    const TScreenRect& PictureRect() const { return FPictureRect; }
    bool HasPicture() const { return !FPictureData.empty(); }
    // The decoded picture as last painted; null before or when it could
    // not be decoded.
    const QImage& Decoded() const { return m_decoded; }

    std::function<void(TPanelWin*)> onDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PaintPicture(class QPainter& painter);
    bool NeedsDecode() const;
    void DecodePicture();

    std::string FPictureData;  // the last JPEG
    std::string FCaption;      // "Name, Vorname", also the tile's tool tip
    bool FMarked = false;      // found in the current sync
    CKemUserRef FUser;
    TScreenRect FTileRect;
    TScreenRect FFrameRect;
    TScreenRect FCaptionRect;
    TScreenRect FPictureRect;

    QImage m_decoded;
    QSize m_decodedFor;        // the picture area it was decoded for
    bool m_decodeDue = false;  // a new picture waits for its decode
    bool m_decodedAll = false; // a larger area would not give more pixels
};
