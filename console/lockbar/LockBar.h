#pragma once
// The lock bar as one of the console's views: the main window's bar face.
// Made with the other view windows before the main window exists, it is
// attached to the window once the window has built its bar panel and pop-up
// menu; until then it is never shown.
//
// Main thread only.

#include "console/lockbar/LockBarController.h"
#include "console/views/ConsoleViews.h"

#include <memory>

class LockBarPanel;
class QMenu;
class QWidget;

class LockBar : public IBarView {
public:
    LockBar();
    ~LockBar() override;

    // The window the bar is the face of (it must outlive the bar), its bar
    // panel and the bar's pop-up menu.
    void Attach(ILockBarHost& host, QWidget* panel, QMenu* popup);

    bool IsShown() const override;
    // The bar at the place the Kv mode stored.
    void Show() override;
    void Close() override;
    void Layout() override;

    // "Minimieren": the full window is kept and the bar shown.
    void mmMinimierenClick();
    // Null until attached.
    LockBarController* Controller() { return m_controller.get(); }
    LockBarPanel* Panel() { return m_panel; }

private:
    ILockBarHost* m_host = nullptr;
    std::unique_ptr<LockBarController> m_controller;
    LockBarPanel* m_panel = nullptr;  // a child of the bar panel
};
