#include "console/screenviews/PictureArea.h"

#include "base/StringFunctions.h"
#include "console/screenviews/ScreenViewTexts.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kLineMargin = 4;

}  // namespace

QString NoPictureLine(const std::string& firstNameName) {
    std::string line;
    FormatString(line, kNoPictureText, firstNameName.c_str());
    return QString::fromStdString(line);
}

void PaintNoPictureLine(QPainter& painter, const QRect& area, const QString& line, const QColor& colour) {
    if (area.width() <= 2 * kLineMargin || area.height() <= 0) return;
    const QRect inner = area.adjusted(kLineMargin, 0, -kLineMargin, 0);
    const QString shown = painter.fontMetrics().elidedText(line, Qt::ElideRight, inner.width());
    painter.save();
    painter.setClipRect(area);
    painter.setPen(colour);
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter.restore();
}
