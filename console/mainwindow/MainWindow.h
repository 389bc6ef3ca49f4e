#pragma once
// The console's one window, TfrmUserList, with its three faces in one
// window: the choice of school and class, the class's student list and the
// floating lock bar. The window stays thin: it builds the widgets, passes
// its events to MainController and draws the state the controller decides.

#include "console/files/ClassFolders.h"
#include "console/files/ConsoleTransferEngine.h"
#include "console/files/FilesTab.h"
#include "console/lockbar/LockBarController.h"
#include "console/mainwindow/MainController.h"
#include "console/mainwindow/MainView.h"
#include "console/studentlist/ConsoleStudentCommands.h"
#include "console/studentlist/StudentListHost.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <string>

class ISessionServices;
class LockBarPanel;
class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;
class MainWindowCommands;
class StudentListView;

class TfrmUserList : public QMainWindow, public IMainView, public IStudentListHost, public IFilesTabWindow,
                     public ILockBarHost {
public:
    // The services must outlive the window.
    explicit TfrmUserList(ISessionServices& services, QWidget* parent = nullptr);
    ~TfrmUserList() override;

    MainController& controller() { return *m_controller; }
    StudentListView& studentList() { return *UserList; }
    // The menu commands.
    MainWindowCommands& commands() { return *m_commands; }
    // The controls of the files tab.
    FilesTab& filesTab() { return *m_filesTab; }
    // The lock bar of the bar face.
    LockBarController& lockBar() { return m_lockBar; }
    LockBarPanel& lockBarPanel() { return *m_lockBarPanel; }
    // The start without showing the window (the Kv mode: its bar is the
    // first thing shown).
    void StartWithoutShowing();
    // The list refresh (the change notice's target).
    void RefreshUserList();
    // A menu item by its object name; null when there is none.
    QAction* FindAction(const std::string& name) const;

    void ApplyState(const MainViewState& state) override;
    void RefreshRows() override;
    void CloseWindow() override;
    WindowRect WindowBounds() const override;
    void SetWindowBounds(const WindowRect& bounds) override;
    void SetInputEnabled(bool enabled) override;
    void SessionStarted() override;
    void ShowKvBar() override;

    // The student list's host.
    void SetStatusText(const std::string& text) override;
    void UpdateCaption() override;
    void UpdateListHeader() override;
    bool GetExamMode() override;
    void SetExamMode(bool on) override;
    NameStyle NameChoice() override;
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

    // The lock bar's window side.
    WindowRect FrameBounds() override;
    BarRect WorkArea() override;
    void MoveWindow(int left, int top) override;
    void SetSessionOpen(bool open) override;
    void SetSavedBounds(const WindowRect& bounds) override;
    void BarChanged(int size, bool vertical) override;
    void EnterBarFace(const std::string& backCaption) override;
    void ApplyBar(const LockBarState& state) override;
    bool AllRowLock(int type) override;
    void SetBlockAll(int type, bool on) override;
    void StopScreenStreamsAll() override;
    void SetScreenViewAll(bool on) override;
    int CountScreenViews() override;

    // The files tab's window side.
    void SetSelectMenuVisible(bool visible) override;
    void FileActionShown(int index) override;
    void RepaintList() override;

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
    void ApplyChoiceList(const MainViewState& state);
    void ApplyMenuVisibility(const MainViewState& state);
    // The window's border for the face: a tool window for the bar.
    void ApplyFaceFrame(MainFace face);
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
    ConsoleStudentCommands m_studentCommands;
    StudentListView* UserList = nullptr;
    QWidget* sbPanel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QTimer* InitTimer = nullptr;
    QMenu* KvPopupMenu = nullptr;
    QMenu* jolPopupMenu = nullptr;
    std::map<std::string, QAction*> m_actions;

    ChoiceKind m_choiceKind = ChoiceKind::None;
    std::vector<ChoiceItem> m_shownItems;
    BackAction m_backAction = BackAction::Close;
    std::unique_ptr<MainController> m_controller;
    std::unique_ptr<MainWindowCommands> m_commands;
    ConsoleTransferEngine m_transferEngine;
    ConsoleClassFolders m_classFolders;
    std::unique_ptr<IFileDialogs> m_fileDialogs;
    std::unique_ptr<FilesTab> m_filesTab;
    LockBarController m_lockBar{*this};
    LockBarPanel* m_lockBarPanel = nullptr;
};

// The application's main window while it exists.
extern TfrmUserList* frmUserList;

// Refreshes the main window's list when the window exists; the server's
// change notice runs it on the main thread.
void RefreshUserListForm();

// Creates the main window (frmUserList) over the console's services; the
// program shows it and runs the event loop.
std::unique_ptr<TfrmUserList> CreateMainWindow(ISessionServices& services);
