#pragma once
// One tile of the mosaic (TPanelWin): a student's name above the last picture
// of his desktop, stretched into the tile. The tile keeps the picture's JPEG
// and has it decoded on the mosaic's decode threads at the smallest scale
// that still fills the picture area, and again when the area grows (a zoom);
// it shows the last decoded picture until the next one is ready. While the
// student's pictures fail and there is none to show, the area says so.

#include "classroom/KemUser.h"
#include "classroom/ScreenShots.h"
#include "console/screenviews/MosaicCycle.h"
#include "console/screenviews/ScreenViewRules.h"
#include "ui/JpegDecodeQueue.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class TPanelWin : public QWidget {
public:
    // Takes a reference on user for the tile's life; its pictures are
    // decoded on decoder, which must outlive the tile.
    TPanelWin(QWidget* parent, CKemUser* user, const std::string& caption, JpegDecodeQueue& decoder);
    ~TPanelWin() override;

    // Places the tile in its parent and sets its four rectangles.
    void SetTileBounds(int left, int top, int width, int height);
    // The size the student was last asked for: the picture that answers the
    // request may declare at most kAskedAreaFactor times its area.
    void SetAskedSize(PictureSize asked) { m_asked = asked; }
    // The tile's picture becomes jpeg (empty: none), decoded for the area.
    void LoadScreenshot(const std::string& jpeg);
    // The student's answer failed: refused, no answer in time, or he could
    // not be asked. The area says so while it has no picture to show.
    void MarkFailed();

    CKemUser* User() const { return FUser.Get(); }
    const std::string& Caption() const { return FCaption; }
    bool Marked() const { return FMarked; }
    void SetMarked(bool marked) { FMarked = marked; }
    const TScreenRect& TileRect() const { return FTileRect; }
    const TScreenRect& PictureRect() const { return FPictureRect; }
    bool HasPicture() const { return FPictureData != nullptr; }
    // The picture as last decoded; null before, or when it could not be.
    const QImage& Decoded() const { return m_decoded; }
    // A decode of the picture is under way.
    bool Decoding() const { return m_decoding; }
    // The line the picture area shows instead of a picture; empty when it
    // shows none.
    QString NoPictureText() const;
    AnswerPacing& Pacing() { return m_pacing; }

    std::function<void(TPanelWin*)> onDoubleClick;
    // A picture of the student was refused by the decoder.
    std::function<void(TPanelWin*, const JpegImage&)> onRefused;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PaintPicture(class QPainter& painter);
    bool NeedsDecode() const;
    void RequestDecode();
    void TakeDecoded(JpegImage decoded);

    std::shared_ptr<const std::string> FPictureData;  // the last JPEG; null: none
    std::string FCaption;      // "Name, Vorname", also the tile's tool tip
    bool FMarked = false;      // found in the current sync
    CKemUserRef FUser;
    TScreenRect FTileRect;
    TScreenRect FFrameRect;
    TScreenRect FCaptionRect;
    TScreenRect FPictureRect;

    JpegDecodeQueue& m_decoder;
    QString m_noPictureLine;
    AnswerPacing m_pacing;
    PictureSize m_asked;         // of the last request
    PictureSize m_pictureAsked;  // of the request the picture answered
    QImage m_decoded;
    QSize m_decodedFor;          // the picture area the last decode was asked for
    bool m_decoding = false;
    bool m_decodedAll = false;   // a larger area would not give more pixels
    bool m_failed = false;       // the last answer failed
};
