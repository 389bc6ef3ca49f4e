#pragma once
// The rules of the two screen views that need no window: the refresh
// intervals of the single-screen view, its picture sizes, where a view's
// window goes on the desktop, the size a picture is asked for, and which
// student a slide show goes to next.

#include <cstdint>
#include <vector>

// Refresh intervals in milliseconds: "Schnell" and the four fixed steps.
inline constexpr int32_t kIntervalFast = 50;
inline constexpr int32_t kInterval1s = 1000;
inline constexpr int32_t kInterval3s = 3000;
inline constexpr int32_t kInterval5s = 5000;
inline constexpr int32_t kInterval10s = 10000;
inline constexpr int32_t kDefaultInterval = kInterval3s;

// A student who has not answered a request of the slide show within this
// time is passed over, as the mosaic passes over a tile.
inline constexpr int32_t kScreenAnswerTimeoutMs = 5000;

// The smallest side of a picture asked for: a view that is not laid out yet
// or is minimised has no area, and a student asked for 0 x 0 pixels might
// answer with anything.
inline constexpr int32_t kMinRequestSide = 16;

// The single-screen view's window.
inline constexpr int kScreenFormMinWidth = 175;
inline constexpr int kScreenFormMinHeight = 125;
// The bounds the form remembers before its first full screen.
inline constexpr int kScreenSavedDefaultWidth = 960;
inline constexpr int kScreenSavedDefaultHeight = 540;

// The mosaic's window.
inline constexpr int kMosaicMinWidth = 320;
inline constexpr int kMosaicMinHeight = 240;

// One item of the menu "Aktualisierung".
struct IntervalItem {
    const char* name;
    const char* caption;
    int32_t ms;
};
inline constexpr IntervalItem kIntervalItems[] = {
    {"miFast", "Schnell", kIntervalFast},     {"mi1Sek", "1 Sekunde", kInterval1s},
    {"mi3Sek", "3 Sekunden", kInterval3s},    {"mi5Sek", "5 Sekunden", kInterval5s},
    {"mi10Sek", "10 Sekunden", kInterval10s},
};

// The tag of the size item "Vollbild".
inline constexpr int kFullScreenTag = -1;

// One size item, in the main menu and in the pop-up menu; the tag is the
// picture's width.
struct SizeItem {
    const char* menuName;
    const char* popupName;
    const char* caption;
    int tag;
};
inline constexpr SizeItem kSizeItems[] = {
    {"mi320x240", "N480x270", "480 x 270", 480},
    {"mi640x480", "N960x540", "960 x 540", 960},
    {"mi800x600", "N1440x810", "1440 x 810", 1440},
    {"mi1024x600", "N1920x1080", "1920 x 1080", 1920},
    {"mi1024x768", "N1024x768", "1024 x 768", 1024},
    {"mi1280x1024", "N1280x10241", "1280 x 1024", 1280},
    {"miFullScreen", "Vollbild1", "Vollbild", kFullScreenTag},
};

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

// A window's position and outer size.
struct ViewBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ViewBounds&) const = default;
};

// One of the five intervals: up to 50 ms "Schnell", then the next step up
// to 10 seconds; anything longer gives back the default of 3 seconds.
int32_t NormalizeInterval(int32_t ms);

// The picture size of a size item's tag; an unknown tag gives 480 x 270.
PictureSize PictureSizeForTag(int tag);
// Whether a size item puts the view on the full screen: "Vollbild" always,
// a picture size only when it is not lower than the screen.
bool SizeGoesFullScreen(int tag, int screenHeight);

// A side of a picture as it is asked for: never below kMinRequestSide.
int32_t RequestSide(int side);

// Where a view's window opens: a position left of or above the desktop
// moves to its edge (on a desktop from 0, 0 a negative position becomes 0),
// the size is at least the minimum, and the window is made to fit the
// desktop (cut to its size, moved left or up so that it ends inside it).
// desktop is the available area of the screen; the bounds are the outer
// ones, so the title bar is on it.
ViewBounds PlaceOnDesktop(ViewBounds wanted, int minWidth, int minHeight, const ViewBounds& desktop);

// The desktop among these (the available areas of the screens) that the
// title bar of a window with these outer bounds starts on, that is, that
// holds its top-left corner; -1 when none does.
int DesktopUnderTitleBar(const ViewBounds& bounds, const std::vector<ViewBounds>& desktops);

// The window that makes the picture area imageWidth x imageHeight: the
// frame, menu and borders (nonClient...) added, cut to the desktop and moved
// inside it from its current position.
ViewBounds BoundsForImage(const ViewBounds& current, int imageWidth, int imageHeight, int nonClientWidth,
                          int nonClientHeight, const ViewBounds& desktop);

// The slide show's next student: the first eligible one after position
// current in the list, else the first eligible one from the start (which can
// be the current one again); -1 when none is eligible. current is -1 when
// the view shows nobody.
int NextEligible(const std::vector<bool>& eligible, int current);

// The slide show's next student after one who can no longer be shown (his
// connection ended, he logged off): the list may since have moved his row
// (it puts the students logged on first) or let it go, so his place is
// where he stood when his turn began. placesNow holds, for each student
// listed after him then, in that order, his position in the list now (-1:
// no longer listed). The next is the first of them who is eligible now;
// after the last, the first eligible one from the start of the list; -1
// when none is eligible.
int NextAfterLeaving(const std::vector<bool>& eligible, const std::vector<int>& placesNow);
