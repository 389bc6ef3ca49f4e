/*
 * Pure arithmetic for the wait window: clamps the showing times and stacks the parts top to
 * bottom, each centred horizontally.
 */
#include "ui/WaitWindowLayout.h"

#include <algorithm>

// Example: 5 gives 5000 ms, -3 gives 0 (done at once), 7200 gives 3600000.
int WaitMsForSeconds(int seconds) { return std::clamp(seconds, 0, kWaitMaxSeconds) * 1000; }

int ClampWaitMs(int ms) { return std::clamp(ms, kWaitMinMs, kWaitMaxMs); }

WaitWindowLayout ArrangeWaitWindow(QSize top, QSize bottom, std::optional<QSize> animation,
                                   std::optional<QSize> cancel) {
    constexpr int kMargin = 10;
    int widest = std::max(top.width(), bottom.width());
    if (animation) widest = std::max(widest, animation->width());
    if (cancel) widest = std::max(widest, cancel->width());
    const int width = std::max(widest + kMargin, kWaitMinWidth);
    const auto centred = [width](QSize part) { return (width - part.width()) / 2; };

    WaitWindowLayout layout;
    layout.top = QPoint(centred(top), 5);
    // The top label starts at y 5 and the next part 10 below its bottom, so y = height + 15.
    int y = top.height() + 15;
    if (animation) {
        layout.animation = QPoint(centred(*animation), y);
        y += animation->height() + kMargin;
    }
    layout.bottom = QPoint(centred(bottom), y);
    y += bottom.height() + kMargin;
    if (cancel) {
        // Within the cut client area, so the button stays reachable beside
        // and under an overlong message.
        const int at = std::min(y, kWaitMaxHeight - cancel->height() - kMargin);
        layout.cancel = QPoint((std::min(width, kWaitMaxWidth) - cancel->width()) / 2, at);
        y = at + cancel->height() + kMargin;
    }
    // Example: a 900-wide label makes width 910, puts the label at x 5, and the client cut to 800
    // clips its last 105 pixels.
    layout.client = QSize(std::min(width, kWaitMaxWidth), std::min(y, kWaitMaxHeight));
    return layout;
}
