/*
 * Turns the bar's clicks and the stored Kv settings into calls on ILockBarHost. ShowKvBar reads
 * the stored place, size and direction and enters the bar face. LayoutBar computes the layout,
 * reads each button's state from row 0 or the mosaic, and keeps the frame on the work area.
 * m_state holds the last layout and button states, and every change reaches the window through
 * ApplyBar.
 */
#include "console/lockbar/LockBarController.h"

#include "console/lockbar/LockBarTexts.h"
#include "console/startup/ProgramMode.h"
#include "schooldata/SettingsCatalogue.h"

#include <algorithm>

bool LockBarController::IsKvModeForm() { return glbKvMode; }

void LockBarController::mmMinimierenClick() {
    // The full window's bounds are saved first, since ShowKvBar then moves the window to the bar's
    // stored place.
    m_host.SetSavedBounds(m_host.WindowBounds());
    ShowKvBar();
}

void LockBarController::ShowKvBar() {
    // A later end of the restored full console's session asks nothing.
    m_host.SetSessionOpen(false);
    int top = ReadSettingInt(settings::KvPosY);
    int left = ReadSettingInt(settings::KvPosX);
    m_size = ReadSettingInt(settings::KvSize);
    m_vertical = ReadSettingInt(settings::KvDirection) > 0;
    // A negative stored position goes to 10, and a huge one is capped at 1 << 24 so the frame
    // arithmetic cannot overflow; LayoutBar later pulls the bar onto the work area.
    if (top < 0) top = kBarFallbackPosition;
    if (left < 0) left = kBarFallbackPosition;
    top = std::min(top, kBarFarthestPosition);
    left = std::min(left, kBarFarthestPosition);
    m_host.BarChanged(SnapBarSize(m_size), m_vertical);
    m_host.MoveWindow(left, top);
    ShowBarFace();
}

void LockBarController::ShowBarFace() {
    // The item restores the full window there, whatever the number of
    // classes; only the Kv mode ends with it.
    m_host.EnterBarFace(glbKvMode ? kBarQuit : kBarRestoreFull);
}

void LockBarController::LayoutBar(int size) {
    m_state.layout = ComputeBarLayout(size, m_vertical, glbKvMode);
    m_state.vertical = m_vertical;
    m_size = m_state.layout.size;
    m_host.BarChanged(m_size, m_vertical);
    for (int button = kBtnDark; button < kBarButtonCount; ++button) {
        const int type = kBarButtonLockType[static_cast<size_t>(button)];
        m_state.on[static_cast<size_t>(button)] = type > 0 ? m_host.AllRowLock(type) : m_host.IsMosaicShown();
    }
    m_host.ApplyBar(m_state);
    const WindowRect frame = m_host.FrameBounds();
    const BarRect window{frame.left, frame.top, frame.width, frame.height};
    const BarRect kept = KeepOnWorkArea(window, m_host.WorkArea());
    // The window moves only when it has to: a frame at left 3000 on a work area at 0 that is 1920
    // wide, with a bar 40 wide, goes to 1880.
    if (kept.left != window.left || kept.top != window.top) m_host.MoveWindow(kept.left, kept.top);
}

void LockBarController::SetButtonState(BarButton button, bool on) {
    m_state.on[static_cast<size_t>(button)] = on;
    m_host.ApplyBar(m_state);
}

void LockBarController::ToggleLockAll(BarButton button, int type) {
    // The flag is read back after it is set, so the button shows what row 0 actually holds.
    m_host.SetBlockAll(type, !m_host.AllRowLock(type));
    SetButtonState(button, m_host.AllRowLock(type));
}

void LockBarController::ToggleMosaic() {
    m_host.StopScreenStreamsAll();
    m_host.CloseScreenView();
    if (m_host.IsMosaicShown()) {
        m_host.SetScreenViewAll(false);
        m_host.CloseMosaic();
        SetButtonState(kBtnMosaik, false);
        return;
    }
    m_host.SetScreenViewAll(true);
    // When no student's screen can be shown, the screen views stay switched on, but the mosaic
    // stays closed and its button stays off.
    if (m_host.CountScreenViews() <= 0) return;
    m_host.ShowMosaic();
    SetButtonState(kBtnMosaik, true);
}

void LockBarController::KvVertikalClick() {
    m_vertical = !m_vertical;
    LayoutBar(m_size);
}

void LockBarController::ButtonClick(BarButton button) {
    if (button == kBtnMosaik) {
        ToggleMosaic();
        return;
    }
    ToggleLockAll(button, kBarButtonLockType[static_cast<size_t>(button)]);
}
