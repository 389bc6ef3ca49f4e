#include "console/lockbar/BarLayout.h"

namespace {

constexpr int kBarMargin = 2;      // before the first button and after each
constexpr int kButtonPadding = 4;  // a button is this much larger than its size
constexpr int kAcrossPadding = 6;  // the bar's depth beyond the size

constexpr std::array<BarButton, 3> kKvButtons = {kBtnDark, kBtnSound, kBtnInet};
constexpr std::array<BarButton, kBarButtonCount> kFullButtons = {kBtnDark, kBtnPrinter, kBtnSound, kBtnCD,
                                                                 kBtnUSB,  kBtnInet,    kBtnMosaik};

}  // namespace

int SnapBarSize(int size) {
    if (size < 32) return 24;
    if (size < 48) return 32;
    if (size < 64) return 48;
    return 64;
}

BarLayout ComputeBarLayout(int size, bool vertical, bool kvMode) {
    BarLayout layout;
    layout.size = SnapBarSize(size);
    layout.iconSize = layout.size < 32 ? 24 : 32;
    const int edge = layout.size + kButtonPadding;
    int pos = kBarMargin;
    auto place = [&](BarButton button) {
        BarButtonPlace& placed = layout.buttons[button];
        placed.visible = true;
        placed.rect = vertical ? BarRect{kBarMargin, pos, edge, edge} : BarRect{pos, kBarMargin, edge, edge};
        pos += edge + kBarMargin;
    };
    if (kvMode) {
        for (BarButton button : kKvButtons) place(button);
    } else {
        for (BarButton button : kFullButtons) place(button);
    }
    const int across = layout.size + kAcrossPadding;
    layout.clientWidth = vertical ? across : pos;
    layout.clientHeight = vertical ? pos : across;
    return layout;
}

BarRect KeepOnWorkArea(const BarRect& window, const BarRect& workArea) {
    // The far edges are compared as last allowed places: a stored place near
    // the end of the number range must not overflow and stay off the screen.
    BarRect kept = window;
    const int lastTop = workArea.top + workArea.height - kept.height;
    const int lastLeft = workArea.left + workArea.width - kept.width;
    if (kept.top < workArea.top)
        kept.top = workArea.top;
    else if (kept.top > lastTop)
        kept.top = lastTop;
    if (kept.left < workArea.left)
        kept.left = workArea.left;
    else if (kept.left > lastLeft)
        kept.left = lastLeft;
    return kept;
}
