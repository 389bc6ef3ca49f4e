#pragma once
// The console's one window, TfrmUserList, with its three faces in one
// window: the choice of school and class, the class's student list and the
// floating lock bar. The window stays thin: it builds the widgets, passes
// its events to TMainController and draws the state the controller decides.

#include "classroom/ListChange.h"
#include "console/ConsoleStudentCommands.h"
#include "console/MainController.h"
#include "console/MainView.h"
#include "console/StudentListHost.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <string>
#include <vector>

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
class TStudentListView;

class TfrmUserList : public QMainWindow, public IMainView, public IStudentListHost {
public:
    // The services must outlive the window.
    explicit TfrmUserList(ISessionServices& services, QWidget* parent = nullptr);
    ~TfrmUserList() override;

    TMainController& controller() { return *m_controller; }
    TStudentListView& studentList() { return *UserList; }
    // The menu commands.
    TMainWindowCommands& commands() { return *m_commands; }
    // The list refresh (the change notice's target).
    void RefreshUserList();
    // Repaints the rows of these entries only.
    void RepaintUserEntries(const std::vector<CKemUserRef>& entries);
    // A menu item by its object name; null when there is none.
    QAction* FindAction(const std::string& name) const;

    void ApplyState(const TMainViewState& state) override;
    void RefreshRows() override;
    void CloseWindow() override;
    TWindowBounds WindowBounds() const override;
    void SetWindowBounds(const TWindowBounds& bounds) override;
    void SetInputEnabled(bool enabled) override;

    // The student list's host.
    void SetStatusText(const std::string& text) override;
    void UpdateCaption() override;
    void UpdateListHeader() override;
    bool GetExamMode() override;
    void SetExamMode(bool on) override;
    TNameChoice NameChoice() override;
    int IconSize() override;
    bool IsBarFace() override;
    void LayoutBar() override;
    void ApplyTabControls(int tab) override;
    void ListLayoutChanged() override;
    int32_t GetTransferActive() override;
    void SetTransferActive(int32_t kind) override;
    bool IsScreenViewShown() override;
    bool IsMosaicShown() override;
    void ShowScreenView(CKemUser* user) override;
    void ShowMosaic() override;
    void CloseScreenView() override;
    void CloseMosaic() override;
    bool IsShareOpen() override;
    bool OpenExchangeShare() override;
    void CloseExchangeShare() override;
    void PopupAddDelAllUser() override;
    void WakeAllUsers() override;
    void DisconnectAllUsers() override;
    void RebootAllUsers() override;
    void ShutdownAllUsers() override;
    void AddUserToClass(CKemUser* user) override;
    void RemoveUserFromClass(CKemUser* user) override;
    void WakeUser(CKemUser* user) override;
    void DisconnectUser(CKemUser* user) override;
    void RebootUser(CKemUser* user) override;
    void ShutdownUser(CKemUser* user) override;
    int ShowExamDialog() override;
    void InfoBox(const std::string& text) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanels();
    void BuildMenus();
    void BuildPopups();
    QAction* AddAction(QMenu* menu, const char* name, const QString& caption);
    QMenu* AddMenu(QMenu* parent, const char* name, const QString& caption);
    void ChoiceActivated(int row);
    void ApplyChoiceList(const TMainViewState& state);
    void ApplyMenuVisibility(const TMainViewState& state);
    // The list's display columns from the width of its viewport.
    void FitDisplayColumns();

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
    TConsoleStudentCommands m_studentCommands;
    TStudentListView* UserList = nullptr;
    QWidget* sbPanel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QTimer* InitTimer = nullptr;
    QMenu* KvPopupMenu = nullptr;
    QMenu* jolPopupMenu = nullptr;
    std::map<std::string, QAction*> m_actions;

    TChoiceKind m_choiceKind = TChoiceKind::None;
    std::vector<TChoiceItem> m_shownItems;
    TBackAction m_backAction = TBackAction::Close;
    int32_t m_transferActive = 0;
    std::unique_ptr<TMainController> m_controller;
    std::unique_ptr<TMainWindowCommands> m_commands;
};

// The application's main window while it exists.
extern TfrmUserList* frmUserList;

// Refreshes the main window's list when the window exists.
void RefreshUserListForm();
// The server's change notice, on the main thread: rebuilds the list when its
// structure changed, else repaints the changed entries' rows.
void UserListChanged(const TListChange& change);

// Creates the main window (frmUserList) over the console's services; the
// program shows it and runs the event loop.
std::unique_ptr<TfrmUserList> CreateMainWindow(ISessionServices& services);
