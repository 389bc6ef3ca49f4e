#include "console/screenviews/ScreenViewRules.h"

#include "schooldata/TextHelpers.h"

#include <algorithm>

namespace {

// The picture size of each tag: 16:9 steps and the two classic screens.
struct TagSize {
    int tag;
    PictureSize size;
};
constexpr TagSize kTagSizes[] = {
    {480, {480, 270}},   {960, {960, 540}},   {1440, {1440, 810}},
    {1920, {1920, 1080}}, {1024, {1024, 768}}, {1280, {1280, 1024}},
};

// FitToDesktop works from the desktop's origin; the available area of a
// screen can start elsewhere (a panel on top, a second screen).
ViewBounds FitInside(ViewBounds bounds, const ViewBounds& desktop) {
    int left = bounds.left - desktop.left;
    int top = bounds.top - desktop.top;
    FitToDesktop(left, top, bounds.width, bounds.height, desktop.width, desktop.height);
    bounds.left = left + desktop.left;
    bounds.top = top + desktop.top;
    return bounds;
}

}  // namespace

int32_t NormalizeInterval(int32_t ms) {
    if (ms <= kIntervalFast) return kIntervalFast;
    if (ms <= kInterval1s) return kInterval1s;
    if (ms <= kInterval3s) return kInterval3s;
    if (ms <= kInterval5s) return kInterval5s;
    if (ms <= kInterval10s) return kInterval10s;
    return kDefaultInterval;
}

PictureSize PictureSizeForTag(int tag) {
    for (const TagSize& entry : kTagSizes) {
        if (entry.tag == tag) return entry.size;
    }
    return kTagSizes[0].size;
}

bool SizeGoesFullScreen(int tag, int screenHeight) {
    if (tag == kFullScreenTag) return true;
    return PictureSizeForTag(tag).height >= screenHeight;
}

int32_t RequestSide(int side) { return std::max<int32_t>(side, kMinRequestSide); }

ViewBounds PlaceOnDesktop(ViewBounds wanted, int minWidth, int minHeight, const ViewBounds& desktop) {
    // A window past the right or bottom edge is moved back by its size
    // below; clamping first keeps the sums small.
    wanted.left = std::clamp(wanted.left, desktop.left, desktop.left + desktop.width);
    wanted.top = std::clamp(wanted.top, desktop.top, desktop.top + desktop.height);
    wanted.width = std::max(wanted.width, minWidth);
    wanted.height = std::max(wanted.height, minHeight);
    return FitInside(wanted, desktop);
}

int DesktopUnderTitleBar(const ViewBounds& bounds, const std::vector<ViewBounds>& desktops) {
    for (size_t i = 0; i < desktops.size(); ++i) {
        const ViewBounds& desktop = desktops[i];
        const bool insideX = bounds.left >= desktop.left && int64_t{bounds.left} - desktop.left < desktop.width;
        const bool insideY = bounds.top >= desktop.top && int64_t{bounds.top} - desktop.top < desktop.height;
        if (insideX && insideY) return static_cast<int>(i);
    }
    return -1;
}

ViewBounds BoundsForImage(const ViewBounds& current, int imageWidth, int imageHeight, int nonClientWidth,
                          int nonClientHeight, const ViewBounds& desktop) {
    ViewBounds bounds = current;
    bounds.width = imageWidth + nonClientWidth;
    bounds.height = imageHeight + nonClientHeight;
    return FitInside(bounds, desktop);
}

int NextEligible(const std::vector<bool>& eligible, int current) {
    const int count = static_cast<int>(eligible.size());
    for (int i = std::max(current + 1, 0); i < count; ++i) {
        if (eligible[static_cast<size_t>(i)]) return i;
    }
    for (int i = 0; i < count; ++i) {
        if (eligible[static_cast<size_t>(i)]) return i;
    }
    return -1;
}

int NextAfterLeaving(const std::vector<bool>& eligible, const std::vector<int>& placesNow) {
    for (const int place : placesNow) {
        if (place >= 0 && place < static_cast<int>(eligible.size()) && eligible[static_cast<size_t>(place)]) return place;
    }
    return NextEligible(eligible, -1);
}
