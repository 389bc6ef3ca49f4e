#pragma once
// The console's one window, TfrmUserList, with its three faces in one
// window: the choice of school and class, the class's student list and the
// floating lock bar. The window stays thin: it builds the widgets, passes
// its events to TMainController and draws the state the controller decides.

#include "console/MainController.h"
#include "console/MainView.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <string>

class ISessionServices;
class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;
class TMainWindowCommands;

class TfrmUserList : public QMainWindow, public IMainView {
public:
    // The services must outlive the window.
    explicit TfrmUserList(ISessionServices& services, QWidget* parent = nullptr);
    ~TfrmUserList() override;

    TMainController& controller() { return *m_controller; }
    // The menu commands.
    TMainWindowCommands& commands() { return *m_commands; }
    // The list refresh (the change notice's target).
    void RefreshUserList();
    // A menu item by its object name; null when there is none.
    QAction* FindAction(const std::string& name) const;

    void ApplyState(const TMainViewState& state) override;
    void RefreshRows() override;
    void CloseWindow() override;
    TWindowBounds WindowBounds() const override;
    void SetWindowBounds(const TWindowBounds& bounds) override;
    void SetInputEnabled(bool enabled) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanels();
    void BuildMenus();
    void BuildPopups();
    QAction* AddAction(QMenu* menu, const char* name, const QString& caption);
    QMenu* AddMenu(QMenu* parent, const char* name, const QString& caption);
    void ChoiceActivated(int row);
    void ApplyChoiceList(const TMainViewState& state);

    QStackedWidget* m_stack = nullptr;
    QWidget* selPanel = nullptr;
    QLabel* lvHeader = nullptr;
    QListWidget* lv = nullptr;
    QWidget* usrListPanel = nullptr;
    QLabel* listHeader = nullptr;
    QTabBar* TabSet1 = nullptr;
    QComboBox* cbFileAction = nullptr;
    QComboBox* cbAusteilen = nullptr;
    QToolButton* btnClearAusteilen = nullptr;
    QToolButton* btnTransfer = nullptr;
    QListWidget* UserList = nullptr;
    QWidget* sbPanel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QTimer* InitTimer = nullptr;
    QMenu* KvPopupMenu = nullptr;
    QMenu* jolPopupMenu = nullptr;
    std::map<std::string, QAction*> m_actions;

    TChoiceKind m_choiceKind = TChoiceKind::None;
    std::vector<TChoiceItem> m_shownItems;
    TBackAction m_backAction = TBackAction::Close;
    std::unique_ptr<TMainController> m_controller;
    std::unique_ptr<TMainWindowCommands> m_commands;
};

// The application's main window while it exists.
extern TfrmUserList* frmUserList;

// Refreshes the main window's list when the window exists; the server's
// change notice runs it on the main thread.
void RefreshUserListForm();

// Creates the main window (frmUserList) over the console's services; the
// program shows it and runs the event loop.
std::unique_ptr<TfrmUserList> CreateMainWindow(ISessionServices& services);
