#pragma once
// The lock bar without widgets: the bar face of the main window with its
// lock buttons for all students and the mosaic button. In the Kv mode the
// bar is the whole console; in the full console the teacher shrinks the
// class window to it ("Minimieren") and restores it. This decides the bar's
// size, direction, button states and place; the window draws it and offers
// the window, the students and the views through ILockBarHost.
//
// Main thread only.

#include "console/lockbar/BarLayout.h"
#include "console/mainwindow/MainViewState.h"

#include <array>
#include <string>

struct LockBarState {
    BarLayout layout;
    bool vertical = false;
    std::array<bool, kBarButtonCount> on{};  // the image of each button: off or on
    bool operator==(const LockBarState& other) const {
        return vertical == other.vertical && on == other.on && layout.size == other.layout.size &&
               layout.clientWidth == other.layout.clientWidth && layout.clientHeight == other.layout.clientHeight;
    }
};

class ILockBarHost {
public:
    virtual ~ILockBarHost() = default;

    // The window: its position with its inner size (as it is kept and
    // restored), its frame's position and size, the work area of the screen
    // it is on, and a move of its frame.
    virtual WindowRect WindowBounds() const = 0;
    virtual WindowRect FrameBounds() = 0;
    virtual BarRect WorkArea() = 0;
    virtual void MoveWindow(int left, int top) = 0;
    // The main window's state while it shows the bar.
    virtual void SetSessionOpen(bool open) = 0;
    virtual void SetSavedBounds(const WindowRect& bounds) = 0;
    virtual void BarChanged(int size, bool vertical) = 0;
    // The bar face: no menu, a tool window, tab 0 and its status text, no
    // hover cell, the return item's caption; then the list is refreshed,
    // which lays the bar out.
    virtual void EnterBarFace(const std::string& backCaption) = 0;
    virtual bool IsBarFace() const = 0;
    // Leaving the bar as its return item does: the full console comes back,
    // the Kv mode ends.
    virtual void LeaveBar() = 0;
    virtual void ApplyBar(const LockBarState& state) = 0;

    // Row 0's lock flag of a type, and the commands to all students.
    virtual bool AllRowLock(int type) = 0;
    virtual void SetBlockAll(int type, bool on) = 0;
    virtual void StopScreenStreamsAll() = 0;
    virtual void SetScreenViewAll(bool on) = 0;
    virtual int CountScreenViews() = 0;
    // The views.
    virtual bool IsMosaicShown() = 0;
    virtual void ShowMosaic() = 0;
    virtual void CloseMosaic() = 0;
    virtual void CloseScreenView() = 0;
};

class LockBarController {
public:
    explicit LockBarController(ILockBarHost& host) : m_host(host) {}

    // "Minimieren": the full window is kept and the bar shown.
    void mmMinimierenClick();
    // The bar at the position, size and direction stored by the Kv mode.
    void ShowKvBar();
    void ShowBarFace();
    void LayoutBar(int size);
    void ToggleLockAll(BarButton button, int type);
    void ToggleMosaic();
    void KvVertikalClick();
    // A click on a bar button: its lock for all, or the mosaic.
    void ButtonClick(BarButton button);
    void SetButtonState(BarButton button, bool on);
    static bool IsKvModeForm();

    int ButtonSize() const { return m_size; }
    bool Vertical() const { return m_vertical; }
    const LockBarState& state() const { return m_state; }

private:
    ILockBarHost& m_host;
    int m_size = 32;  // FBarButtonSize
    bool m_vertical = false;
    LockBarState m_state;
};
