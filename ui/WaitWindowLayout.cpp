#include "ui/WaitWindowLayout.h"

#include <algorithm>

int WaitMsForSeconds(int seconds) { return std::clamp(seconds, 0, kWaitMaxSeconds) * 1000; }

int ClampWaitMs(int ms) { return std::clamp(ms, kWaitMinMs, kWaitMaxMs); }

WaitWindowLayout ArrangeWaitWindow(QSize top, QSize bottom, std::optional<QSize> animation) {
    constexpr int kMargin = 10;
    int widest = std::max(top.width(), bottom.width());
    if (animation) widest = std::max(widest, animation->width());
    const int width = std::max(widest + kMargin, kWaitMinWidth);
    const auto centred = [width](QSize part) { return (width - part.width()) / 2; };

    WaitWindowLayout layout;
    layout.top = QPoint(centred(top), 5);
    int y = top.height() + 15;
    if (animation) {
        layout.animation = QPoint(centred(*animation), y);
        y += animation->height() + kMargin;
    }
    layout.bottom = QPoint(centred(bottom), y);
    y += bottom.height() + kMargin;
    layout.client = QSize(std::min(width, kWaitMaxWidth), std::min(y, kWaitMaxHeight));
    return layout;
}
