#pragma once
// The lock bar's widgets in the main window's bar panel: seven flat buttons
// drawn with the student list's cell pictures, placed by the bar's layout,
// and the bar's items in its pop-up menu ("Darstellung2" with the direction
// and the four sizes). Clicks go to the LockBarController.
//
// Main thread only.

#include "console/lockbar/LockBarController.h"

#include <QObject>

#include <array>
#include <map>
#include <memory>

class CellIcons;
class QAction;
class QMenu;
class QToolButton;
class QWidget;

class LockBarPanel : public QObject {
public:
    // The panel and the menu belong to the window; the controller must
    // outlive this object.
    LockBarPanel(QWidget* panel, QMenu* popup, LockBarController& controller);
    ~LockBarPanel() override;

    // The buttons' places, pictures and the menu's ticks.
    void Apply(const LockBarState& state);
    QToolButton* Button(BarButton button) const { return m_buttons[static_cast<size_t>(button)]; }

private:
    void BuildMenuItems(QMenu* popup);
    void ShowPopup(QWidget* widget, const QPoint& at);
    const CellIcons& Icons(int size);

    QWidget* m_panel;
    QMenu* m_popup;
    LockBarController& m_controller;
    std::array<QToolButton*, kBarButtonCount> m_buttons{};
    QAction* m_vertical = nullptr;
    std::array<QAction*, 4> m_sizes{};
    std::map<int, std::unique_ptr<CellIcons>> m_icons;  // by size
};
