// The lock bar's rules with a fake window: the stored place, size and
// direction, the size snapping, the buttons following row 0, the mosaic
// button, "Minimieren" and the work area.
#include "console/lockbar/LockBarController.h"

#include "console/startup/ProgramMode.h"
#include "tests/console/ProgramModeScope.h"
#include "tests/support/SchoolFixture.h"
#include "schooldata/ConfigFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Records moves, lock changes and mosaic calls in calls. It keeps the last applied state in shown,
// and holds row 0's locks in rowZero, indexed by lock type.
class FakeBarHost : public ILockBarHost {
public:
    WindowRect WindowBounds() const override { return window; }
    // Uses the client size of the last applied layout at the window's place. Pulling the bar back
    // onto the work area therefore works with the bar's own size, not with the 499 × 727 window.
    WindowRect FrameBounds() override { return {window.left, window.top, shown.layout.clientWidth, shown.layout.clientHeight}; }
    BarRect WorkArea() override { return {0, 0, 800, 600}; }
    void MoveWindow(int left, int top) override {
        window.left = left;
        window.top = top;
        calls.push_back("Move " + std::to_string(left) + "," + std::to_string(top));
    }
    void SetSessionOpen(bool open) override { sessionOpen = open; }
    void SetSavedBounds(const WindowRect& bounds) override { saved = bounds; }
    void BarChanged(int size, bool vertical) override {
        barSize = size;
        barVertical = vertical;
    }
    void EnterBarFace(const std::string& caption) override {
        backCaption = caption;
        barFace = true;
        calls.push_back("EnterBarFace");
    }
    bool IsBarFace() const override { return barFace; }
    void LeaveBar() override {
        barFace = false;
        calls.push_back("LeaveBar");
    }
    void ApplyBar(const LockBarState& state) override { shown = state; }
    // The clicks in these tests use lock types 1 for dark, 3 for sound and 6 for internet.
    bool AllRowLock(int type) override { return rowZero[static_cast<size_t>(type)]; }
    void SetBlockAll(int type, bool on) override {
        calls.push_back("SetBlockAll " + std::to_string(type) + " " + (on ? "1" : "0"));
        rowZero[static_cast<size_t>(type)] = on;
    }
    void StopScreenStreamsAll() override { calls.push_back("StopScreenStreamsAll"); }
    void SetScreenViewAll(bool on) override { calls.push_back(std::string("SetScreenViewAll ") + (on ? "1" : "0")); }
    int CountScreenViews() override { return viewers; }
    bool IsMosaicShown() override { return mosaic; }
    void ShowMosaic() override {
        calls.push_back("ShowMosaic");
        mosaic = true;
    }
    void CloseMosaic() override {
        calls.push_back("CloseMosaic");
        mosaic = false;
    }
    void CloseScreenView() override { calls.push_back("CloseScreenView"); }

    // The full window's bounds, which mmMinimierenClick must save unchanged.
    WindowRect window{300, 200, 499, 727};
    WindowRect saved;
    LockBarState shown;
    std::vector<std::string> calls;
    std::array<bool, 8> rowZero{};
    bool sessionOpen = true;
    int barSize = 0;
    bool barVertical = false;
    std::string backCaption;
    bool barFace = false;
    int viewers = 0;
    bool mosaic = false;
};

// bar keeps a reference to host. Assigning a new FakeBarHost in place therefore resets the fake
// without breaking that reference.
class LockBarControllerTest : public orvtest::SchoolFixture {
protected:
    void Configure(const std::string& config) {
        root().WriteFile("common/ORV/Vandel/OrvVandel.xml",
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config>" + config +
                             "</Config>\r\n<Room name=\"R1\"></Room>\r\n</Root>\r\n");
        ASSERT_TRUE(LoadConfigs());
    }
    // ShowKvBar and the refresh that follows it in the window.
    void ShowBar() {
        bar.ShowKvBar();
        bar.LayoutBar(bar.ButtonSize());
    }

    orvtest::ProgramModeScope mode;
    FakeBarHost host;
    LockBarController bar{host};
};

TEST_F(LockBarControllerTest, StoredPlaceSizeAndDirectionWithTheirFallbacks) {
    struct Case {
        const char* config;
        bool kv;
        int left, top, size;
        bool vertical;
        int width, height;
    };
    // Without a place, or with a negative one, the bar goes to 10,10. In the Kv mode KvSize 40
    // becomes 32 and 10 becomes 24. Otherwise 100 becomes 64 and 24 stays 24. Three buttons at 24
    // + 6 = 30 give a vertical bar 30 wide and 2 + 3 × 30 = 92 high. Seven buttons at 70 give a
    // width of 2 + 7 × 70 = 492.
    const Case cases[] = {
        {"", true, 10, 10, 32, false, 116, 38},
        {"<KvPosX>-5</KvPosX><KvPosY>-5</KvPosY>", true, 10, 10, 32, false, 116, 38},
        {"<KvPosX>120</KvPosX><KvPosY>40</KvPosY><KvSize>40</KvSize>", true, 120, 40, 32, false, 116, 38},
        {"<KvSize>10</KvSize><KvDirection>1</KvDirection>", true, 10, 10, 24, true, 30, 92},
        {"<KvSize>100</KvSize>", false, 10, 10, 64, false, 492, 70},
        {"<KvSize>24</KvSize>", false, 10, 10, 24, false, 212, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        // Rebuilds the fixture for each case, so each case reads only its own configuration.
        TearDown();
        SetUp();
        Configure(c.config);
        glbKvMode = c.kv;
        host = FakeBarHost();
        ShowBar();
        // Showing the bar always closes the session on the host.
        EXPECT_FALSE(host.sessionOpen);
        EXPECT_EQ(host.window.left, c.left);
        EXPECT_EQ(host.window.top, c.top);
        EXPECT_EQ(bar.ButtonSize(), c.size);
        EXPECT_EQ(host.barSize, c.size);
        EXPECT_EQ(host.barVertical, c.vertical);
        EXPECT_EQ(host.shown.layout.clientWidth, c.width);
        EXPECT_EQ(host.shown.layout.clientHeight, c.height);
        EXPECT_EQ(host.backCaption, c.kv ? "Beenden" : "Zurück");
    }
}

TEST_F(LockBarControllerTest, ABarBeyondTheWorkAreaIsPulledBack) {
    Configure("<KvPosX>790</KvPosX><KvPosY>700</KvPosY>");
    glbKvMode = true;
    ShowBar();
    // The bar would reach 790 + 116 = 906, so it is pulled back to 800 − 116 = 684. The top is
    // pulled back to 600 − 38 = 562.
    EXPECT_EQ(host.window.left, 800 - 116);
    EXPECT_EQ(host.window.top, 600 - 38);
}

TEST_F(LockBarControllerTest, LockButtonsToggleAllAndFollowRowZero) {
    Configure("");
    glbKvMode = true;
    host.rowZero[3] = true;  // sound locked by the system's default
    ShowBar();
    EXPECT_FALSE(host.shown.on[kBtnDark]);
    EXPECT_TRUE(host.shown.on[kBtnSound]);
    host.calls.clear();
    // Each click asks for the opposite of row 0's current lock and shows the new state. Dark goes
    // on and then off, sound goes from its preset on to off, and internet goes on.
    bar.ButtonClick(kBtnDark);
    EXPECT_TRUE(host.shown.on[kBtnDark]);
    bar.ButtonClick(kBtnDark);
    EXPECT_FALSE(host.shown.on[kBtnDark]);
    bar.ButtonClick(kBtnSound);
    bar.ButtonClick(kBtnInet);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"SetBlockAll 1 1", "SetBlockAll 1 0", "SetBlockAll 3 0",
                                                    "SetBlockAll 6 1"}));
    EXPECT_FALSE(host.shown.on[kBtnSound]);
    EXPECT_TRUE(host.shown.on[kBtnInet]);
}

TEST_F(LockBarControllerTest, MosaicButtonNeedsSomebodyToShow) {
    Configure("");
    ShowBar();
    host.calls.clear();
    bar.ButtonClick(kBtnMosaik);
    // With nobody viewing, the streams are stopped and screen view is switched on, but no mosaic
    // is shown, so the button stays off.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"StopScreenStreamsAll", "CloseScreenView", "SetScreenViewAll 1"}));
    EXPECT_FALSE(host.shown.on[kBtnMosaik]);

    host.viewers = 2;
    host.calls.clear();
    bar.ButtonClick(kBtnMosaik);
    EXPECT_EQ(host.calls.back(), "ShowMosaic");
    EXPECT_TRUE(host.shown.on[kBtnMosaik]);
    host.calls.clear();
    // A second click while the mosaic is shown switches screen view off and closes the mosaic.
    bar.ButtonClick(kBtnMosaik);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"StopScreenStreamsAll", "CloseScreenView", "SetScreenViewAll 0",
                                                    "CloseMosaic"}));
    EXPECT_FALSE(host.shown.on[kBtnMosaik]);
}

TEST_F(LockBarControllerTest, DirectionAndSizeItemsLayTheBarOutAgain) {
    Configure("<KvSize>48</KvSize>");
    glbKvMode = true;
    ShowBar();
    // Size 48 is kept, so the pitch is 54: 2 + 3 × 54 = 164 wide. Turning the bar vertical swaps
    // this to 54 × 164.
    EXPECT_EQ(host.shown.layout.clientWidth, 2 + 3 * 54);
    bar.KvVertikalClick();
    EXPECT_TRUE(host.shown.vertical);
    EXPECT_EQ(host.shown.layout.clientWidth, 54);
    EXPECT_EQ(host.shown.layout.clientHeight, 164);
    EXPECT_TRUE(host.barVertical);
    // An explicit size goes straight into the layout and is reported to the host.
    bar.LayoutBar(24);
    EXPECT_EQ(host.shown.layout.size, 24);
    EXPECT_EQ(host.barSize, 24);
}

TEST_F(LockBarControllerTest, MinimiseKeepsTheFullWindowAndUsesTheKvModePlace) {
    Configure("<KvPosX>55</KvPosX><KvPosY>66</KvPosY>");
    // The full window's bounds are saved before the move to the KvPosX/KvPosY place. The caption
    // matches the one used outside the Kv mode.
    bar.mmMinimierenClick();
    EXPECT_EQ(host.saved, (WindowRect{300, 200, 499, 727}));
    EXPECT_EQ(host.window.left, 55);
    EXPECT_EQ(host.window.top, 66);
    EXPECT_FALSE(host.sessionOpen);
    EXPECT_EQ(host.backCaption, "Zurück");
}

}  // namespace
