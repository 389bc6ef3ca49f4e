/*
 * Draws every picture of the student list's cells with QPainter on a 24-unit grid and keeps them
 * ready for reuse. The constructor renders each index once through Render, which scales the
 * painter and hands it to DrawCell, and it stores that pixmap beside the greyed copy made by
 * DisabledPixmap. DrawCell picks a base drawing for each index, such as a monitor, printer or
 * speaker, and layers a highlight, shield, padlock, arrows or an eye on top of it. Check boxes are
 * drawn separately, in pixels, in four fixed states. Cell and CheckBox only pick from the stored
 * vectors, so nothing is drawn after construction.
 */
#include "console/studentlist/CellIcons.h"

#include "console/studentlist/UserListColumns.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Every picture is drawn on a 24-unit grid and scaled to the pixel size.
constexpr double kGrid = 24.0;

// Colours shared by several pictures, so that for example every padlock and every minus sign uses
// the same red.
const QColor kScreenBlue(70, 130, 200);
const QColor kDark(50, 50, 60);
const QColor kLockRed(200, 30, 30);
const QColor kOkGreen(30, 150, 60);
const QColor kHighlight(255, 220, 80);

void Monitor(QPainter& p, const QColor& screen) {
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(QColor(220, 220, 225));
    p.drawRoundedRect(QRectF(2.5, 3.5, 19, 13), 1.5, 1.5);
    p.setBrush(screen);
    p.drawRect(QRectF(4.5, 5.5, 15, 9));
    p.setBrush(kDark);
    p.drawRect(QRectF(10.5, 16.5, 3, 2.5));
    p.drawRect(QRectF(7, 19, 10, 1.8));
}

// Draws a small lock in the lower-right corner (x 13.5 to 22.5) so that it can overlay a device
// picture without hiding the whole picture.
void Padlock(QPainter& p, const QColor& colour) {
    p.setPen(QPen(colour, 1.8));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, so 0 to 180*16 gives the upper half-ellipse
    // that forms the shackle above the body.
    p.drawArc(QRectF(15, 9, 6, 7), 0, 180 * 16);
    p.setPen(QPen(Qt::white, 0.8));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(13.5, 13, 9, 8), 1, 1);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(18, 17), 1, 1);
}

// Draws a green badge in the top-left corner (x 1 to 8, y 1 to 10.5), placed opposite the padlock
// so that both can appear on one picture.
void Shield(QPainter& p) {
    QPainterPath path;
    path.moveTo(1, 1);
    path.lineTo(8, 1);
    path.lineTo(8, 5);
    path.quadTo(8, 9, 4.5, 10.5);
    path.quadTo(1, 9, 1, 5);
    path.closeSubpath();
    p.setPen(QPen(Qt::white, 0.8));
    p.setBrush(kOkGreen);
    p.drawPath(path);
}

// Draws a yellow rounded square over the whole grid as a background. Callers must draw it before
// the picture so that it stays behind.
void Highlight(QPainter& p) {
    p.setPen(QPen(QColor(200, 150, 0), 1));
    p.setBrush(kHighlight);
    p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 4, 4);
}

void Printer(QPainter& p) {
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 2.5, 10, 7));
    p.setBrush(QColor(150, 150, 160));
    p.drawRoundedRect(QRectF(2.5, 8.5, 19, 8), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 14, 10, 7));
    p.drawLine(QPointF(9, 17), QPointF(15, 17));
}

void Speaker(QPainter& p) {
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(QColor(90, 90, 100));
    const QPointF body[] = {{3, 9}, {7, 9}, {12, 4}, {12, 20}, {7, 15}, {3, 15}};
    p.drawPolygon(body, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kDark, 1.5));
    // Two arcs of 100 degrees centred on the right (from -50 to +50 degrees) form the sound waves,
    // the second arc wider than the first.
    p.drawArc(QRectF(9, 7, 8, 10), -50 * 16, 100 * 16);
    p.drawArc(QRectF(8, 4, 13, 16), -50 * 16, 100 * 16);
}

void Disc(QPainter& p) {
    // The gradient centre (9, 9) lies up and left of the disc centre (11, 11), which gives the
    // disc an off-centre shine.
    QRadialGradient gradient(QPointF(9, 9), 12);
    gradient.setColorAt(0, QColor(240, 240, 255));
    gradient.setColorAt(1, QColor(160, 170, 200));
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(gradient);
    p.drawEllipse(QPointF(11, 11), 9, 9);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(11, 11), 2.5, 2.5);
}

void Usb(QPainter& p) {
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(QColor(150, 150, 160));
    p.drawRect(QRectF(7, 2.5, 8, 7));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 4.5, 1.8, 1.8));
    p.drawRect(QRectF(11.7, 4.5, 1.8, 1.8));
    p.setBrush(QColor(40, 80, 160));
    p.drawRoundedRect(QRectF(5.5, 9.5, 11, 11), 2, 2);
}

void Globe(QPainter& p) {
    p.setPen(QPen(QColor(20, 60, 130), 1.2));
    p.setBrush(QColor(110, 170, 230));
    p.drawEllipse(QPointF(11, 11), 9, 9);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(11, 11), 4, 9);
    p.drawLine(QPointF(2, 11), QPointF(20, 11));
    p.drawLine(QPointF(11, 2), QPointF(11, 20));
    p.drawLine(QPointF(4, 6.5), QPointF(18, 6.5));
    p.drawLine(QPointF(4, 15.5), QPointF(18, 15.5));
}

// Draws a line with two barbs at the tip. Each barb is 3.2 units long and set 0.6 radians to
// either side of the reverse direction. For the upward arrow from (12, 10) to (12, 1.5), the angle
// is -pi/2, so both barbs run down from the tip.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double head = 3.2;
    const QPointF a(to.x() - head * std::cos(angle - 0.6), to.y() - head * std::sin(angle - 0.6));
    const QPointF b(to.x() - head * std::cos(angle + 0.6), to.y() - head * std::sin(angle + 0.6));
    p.drawLine(to, a);
    p.drawLine(to, b);
}

void Eye(QPainter& p, QRectF area) {
    QPainterPath path;
    path.moveTo(area.left(), area.center().y());
    // Each control point lies half the area's height beyond the edge. A quadratic curve reaches
    // half of that, so the outline just touches the top and bottom edges. For QRectF(2, 7, 20, 10)
    // the control y is 2 and the peak is at y 7.
    path.quadTo(area.center().x(), area.top() - area.height() * 0.5, area.right(), area.center().y());
    path.quadTo(area.center().x(), area.bottom() + area.height() * 0.5, area.left(), area.center().y());
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.setBrush(QColor(40, 110, 60));
    // The iris radius is 0.42 of the height and the pupil 0.45 of that. For height 10 this gives
    // 4.2 and 1.89.
    const double r = area.height() * 0.42;
    p.drawEllipse(area.center(), r, r);
    p.setBrush(Qt::black);
    p.drawEllipse(area.center(), r * 0.45, r * 0.45);
}

void Mosaic(QPainter& p) {
    p.setPen(QPen(kDark, 1));
    const QColor colours[] = {kScreenBlue, QColor(90, 170, 90), QColor(200, 120, 60), QColor(150, 100, 190)};
    int i = 0;
    // Four 8.5-unit squares filled row by row: colours[0] at top left, colours[1] at top right,
    // then the two lower squares.
    for (double y : {3.0, 12.5}) {
        for (double x : {3.0, 12.5}) {
            p.setBrush(colours[i++]);
            p.drawRect(QRectF(x, y, 8.5, 8.5));
        }
    }
}

void Sign(QPainter& p, bool plus, const QColor& colour, QPointF centre, double radius) {
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(Qt::white, radius * 0.4, Qt::SolidLine, Qt::RoundCap));
    const double arm = radius * 0.55;
    p.drawLine(QPointF(centre.x() - arm, centre.y()), QPointF(centre.x() + arm, centre.y()));
    if (plus) p.drawLine(QPointF(centre.x(), centre.y() - arm), QPointF(centre.x(), centre.y() + arm));
}

void Power(QPainter& p, const QColor& colour) {
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 125 degrees and spans 290 degrees, ending at 55 degrees. This leaves a
    // 70-degree gap centred on the top, where the vertical stroke sits.
    p.drawArc(QRectF(4, 4.5, 16, 16), 125 * 16, 290 * 16);
    p.drawLine(QPointF(12, 2.5), QPointF(12, 11));
}

void Unplug(QPainter& p) {
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(QColor(150, 150, 160));
    p.drawRoundedRect(QRectF(2, 8, 7, 8), 1, 1);
    p.drawRoundedRect(QRectF(15, 8, 7, 8), 1, 1);
    p.setPen(QPen(kDark, 1.6));
    p.drawLine(QPointF(9, 10), QPointF(11, 10));
    p.drawLine(QPointF(9, 14), QPointF(11, 14));
    p.setPen(QPen(kLockRed, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 3), QPointF(15, 21));
}

void Restart(QPainter& p) {
    p.setPen(QPen(QColor(30, 100, 180), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arc runs from 60 degrees through 280 degrees, leaving its gap at the upper right, where
    // the triangle head is drawn.
    p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 280 * 16);
    const QPointF head[] = {{14.5, 1.5}, {19.5, 6}, {13, 8}};
    p.setBrush(QColor(30, 100, 180));
    p.setPen(Qt::NoPen);
    p.drawPolygon(head, 3);
}

void Folder(QPainter& p, bool open) {
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(240, 200, 80));
    QPainterPath back;
    back.moveTo(2, 5);
    back.lineTo(9, 5);
    back.lineTo(11, 7.5);
    back.lineTo(21, 7.5);
    back.lineTo(21, 19);
    back.lineTo(2, 19);
    back.closeSubpath();
    p.drawPath(back);
    // A closed folder is the back shape alone. The open form adds the cable and a lighter front
    // flap, drawn last so that it covers the back.
    if (!open) return;
    // The shared folder: a network cable below it.
    p.setPen(QPen(kOkGreen, 2));
    p.drawLine(QPointF(11.5, 19), QPointF(11.5, 22.5));
    p.drawLine(QPointF(5, 22.5), QPointF(18, 22.5));
    p.setBrush(QColor(255, 225, 120));
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    const QPointF front[] = {{4, 10}, {23, 10}, {21, 19}, {2, 19}};
    p.drawPolygon(front, 4);
}

void Exam(QPainter& p, bool on) {
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 2.5, 13, 18));
    p.setPen(QPen(QColor(120, 120, 130), 1));
    for (double y : {6.5, 9.5, 12.5, 15.5}) p.drawLine(QPointF(7, y), QPointF(15, y));
    // The same red padlock as the lock cells, placed on the sheet when on is set.
    if (on) Padlock(p, kLockRed);
}

using LockDevice = void (*)(QPainter&);

// Common layering for lock cells: device first, then the shield, then the padlock, so that the
// overlays stay visible on top.
void DrawLockCell(QPainter& p, LockDevice device, bool protectedStyle, bool locked) {
    device(p);
    if (protectedStyle) Shield(p);
    if (locked) Padlock(p, kLockRed);
}

void PcDevice(QPainter& p) { Monitor(p, kScreenBlue); }

void DrawCell(QPainter& p, int index) {
    switch (index) {
        // Indexes 0 to 3 are all monitors: 2 and 3 add the shield and the odd ones add the
        // padlock. In each later pair, the odd index is the locked form.
        case 0: case 1: case 2: case 3: DrawLockCell(p, PcDevice, index >= 2, index % 2 == 1); break;
        case 4: case 5: DrawLockCell(p, Printer, false, index == 5); break;
        case 6: case 7: DrawLockCell(p, Speaker, false, index == 7); break;
        case 8: case 9: DrawLockCell(p, Disc, false, index == 9); break;
        case 10: case 11: DrawLockCell(p, Usb, false, index == 11); break;
        case 12: case 13: DrawLockCell(p, Globe, false, index == 13); break;
        case 14:
        case 15:
            // Index 15 differs from 14 only by the yellow background and a green screen. The same
            // odd-index highlight rule applies to 19, 21 and 31.
            if (index == 15) Highlight(p);
            Monitor(p, index == 15 ? QColor(60, 170, 80) : kScreenBlue);
            Arrow(p, {12, 10}, {12, 1.5}, kOkGreen);
            Arrow(p, {12, 10}, {3, 2.5}, kOkGreen);
            Arrow(p, {12, 10}, {21, 2.5}, kOkGreen);
            break;
        case 16:
            Monitor(p, QColor(230, 140, 40));
            Arrow(p, {12, 0.5}, {12, 10}, QColor(200, 80, 0));
            break;
        case 18: case 19:
            if (index == 19) Highlight(p);
            Eye(p, QRectF(2, 7, 20, 10));
            break;
        case 20: case 21:
            if (index == 21) Highlight(p);
            Mosaic(p);
            break;
        case 22: Sign(p, true, kOkGreen, {12, 12}, 9); break;
        case 23: Sign(p, false, kLockRed, {12, 12}, 9); break;
        case 27:
            Sign(p, true, kOkGreen, {8, 8}, 6.5);
            Sign(p, false, kLockRed, {16, 16}, 6.5);
            break;
        case 24: Unplug(p); break;
        case 25: Restart(p); break;
        case 26: Power(p, kLockRed); break;
        case 32: Power(p, kOkGreen); break;
        case 28: case 29: Folder(p, index == 29); break;
        case 30: case 31:
            if (index == 31) Highlight(p);
            Monitor(p, index == 31 ? QColor(60, 170, 80) : kScreenBlue);
            Eye(p, QRectF(6, 7, 12, 5.5));
            break;
        case 33: case 34: Exam(p, index == 34); break;
        // An index with no case, such as 17, leaves its pixmap fully transparent.
        default: break;
    }
}

QPixmap Render(int size, int index) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling by size/24 maps the grid to pixels: for size 32 the factor is about 1.333, so grid
    // point 24 lands on pixel 32.
    painter.scale(size / kGrid, size / kGrid);
    DrawCell(painter, index);
    return pixmap;
}

// Drawn in pixels without the grid scale, so the 13-pixel box spans 1.5 to 14.5 regardless of
// kCheckImageSize.
QPixmap RenderCheckBox(bool checked, bool enabled) {
    QPixmap pixmap(kCheckImageSize, kCheckImageSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor frame = enabled ? kDark : QColor(160, 160, 160);
    p.setPen(QPen(frame, 1));
    p.setBrush(enabled ? Qt::white : QColor(235, 235, 235));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    if (checked) {
        p.setPen(QPen(enabled ? kOkGreen : QColor(150, 150, 150), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 8), QPointF(7, 11));
        p.drawLine(QPointF(7, 11), QPointF(12, 4.5));
    }
    return pixmap;
}

}  // namespace

QPixmap DisabledPixmap(const QPixmap& pixmap) {
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Mixes the pixel's grey with 200 at a weight of one to two, which pushes every pixel
            // toward light grey. Black becomes 133 and white 218.
            const int grey = (qGray(line[x]) + 2 * 200) / 3;  // lighter grey
            // Halving alpha makes the greyed form half as opaque: 255 becomes 127, and fully
            // transparent pixels stay transparent.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
    return QPixmap::fromImage(image);
}

// Renders every index from 0 to kCellImageCount-1 once, so that m_enabled and m_disabled line up
// index by index.
CellIcons::CellIcons(int size) : m_size(size) {
    for (int index = 0; index < kCellImageCount; ++index) {
        m_enabled.push_back(Render(size, index));
        m_disabled.push_back(DisabledPixmap(m_enabled.back()));
    }
    // Order of the check-box indexes: 0 checked and enabled, 1 unchecked and enabled, 2 checked
    // and disabled, 3 unchecked and disabled.
    m_checkBoxes = {RenderCheckBox(true, true), RenderCheckBox(false, true), RenderCheckBox(true, false),
                    RenderCheckBox(false, false)};
}

QPixmap CellIcons::Cell(int index, bool enabled) const {
    // An out-of-range index gets a default-constructed, null pixmap instead of reading past the
    // vectors.
    if (index < 0 || index >= kCellImageCount) return {};
    return enabled ? m_enabled[static_cast<size_t>(index)] : m_disabled[static_cast<size_t>(index)];
}

QPixmap CellIcons::CheckBox(int index) const {
    if (index < 0 || index >= kCheckImageCount) return {};
    return m_checkBoxes[static_cast<size_t>(index)];
}
