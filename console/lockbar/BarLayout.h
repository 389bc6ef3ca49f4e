#pragma once
// Where the lock bar's seven buttons go, as pure arithmetic: the button size
// snapped to 24, 32, 48 or 64 pixels, the buttons in a row or a column with
// 2 pixels around each, only screen, sound and internet in the Kv mode, and
// the bar kept on the work area of its screen.

#include <array>

// The seven buttons in their order on the bar.
enum BarButton { kBtnDark, kBtnPrinter, kBtnSound, kBtnCD, kBtnUSB, kBtnInet, kBtnMosaik, kBarButtonCount };

// The lock type of each lock button (1 PC screen ... 6 internet); the
// mosaic button has none (0).
inline constexpr std::array<int, kBarButtonCount> kBarButtonLockType = {1, 2, 3, 4, 5, 6, 0};
// The image of each button when off; the next index is its image when on.
inline constexpr std::array<int, kBarButtonCount> kBarButtonImage = {0, 4, 6, 8, 10, 12, 20};

struct BarRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const BarRect&) const = default;
};

struct BarButtonPlace {
    bool visible = false;
    BarRect rect;
    bool operator==(const BarButtonPlace&) const = default;
};

struct BarLayout {
    int size = 32;      // the snapped button size (FBarButtonSize)
    int iconSize = 32;  // the icon set: 24 below 32, else 32
    int clientWidth = 0;
    int clientHeight = 0;
    std::array<BarButtonPlace, kBarButtonCount> buttons{};
};

// 24 below 32, 32 below 48, 48 below 64, else 64.
int SnapBarSize(int size);
BarLayout ComputeBarLayout(int size, bool vertical, bool kvMode);
// The window moved onto the work area: a top above it goes to its top, else
// a bottom below it moves the window up to end there; the same across.
BarRect KeepOnWorkArea(const BarRect& window, const BarRect& workArea);
