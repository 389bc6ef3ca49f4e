/*
 * Passes the bar view's calls to the controller and panel made in Attach; before Attach every call
 * does nothing and IsShown is false.
 */
#include "console/lockbar/LockBar.h"

#include "console/lockbar/LockBarPanel.h"

LockBar::LockBar() = default;

LockBar::~LockBar() = default;

void LockBar::Attach(ILockBarHost& host, QWidget* panel, QMenu* popup) {
    m_host = &host;
    m_controller = std::make_unique<LockBarController>(host);
    // The panel is a QObject child of the bar panel, so the widget tree owns it.
    m_panel = new LockBarPanel(panel, popup, *m_controller);
}

bool LockBar::IsShown() const { return m_host != nullptr && m_host->IsBarFace(); }

void LockBar::Show() {
    if (m_controller) m_controller->ShowKvBar();
}

void LockBar::Close() {
    if (IsShown()) m_host->LeaveBar();
}

void LockBar::Layout() {
    if (m_controller) m_controller->LayoutBar(m_controller->ButtonSize());
}

void LockBar::mmMinimierenClick() {
    if (m_controller) m_controller->mmMinimierenClick();
}
