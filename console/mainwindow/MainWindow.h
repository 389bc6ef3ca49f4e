#pragma once
// The console's one window, TfrmUserList, with its three faces in one
// window: the choice of school and class, the class's student list and the
// floating lock bar. The window stays thin: it builds the widgets, passes
// its events to MainController and draws the state the controller decides.
// It owns the views (ConsoleViews, made first and gone last), its dialogs,
// the command set with its menus (MainWindowCommands) and the controller;
// the student list reaches each of them directly.

#include "classroom/ListChange.h"
#include "console/files/ClassFolders.h"
#include "console/files/ConsoleTransferEngine.h"
#include "console/files/FilesTab.h"
#include "console/lockbar/LockBarController.h"
#include "console/mainwindow/MainController.h"
#include "console/mainwindow/MainView.h"
#include "console/studentlist/ConsoleStudentCommands.h"
#include "console/studentlist/StudentListHost.h"
#include "console/views/ConsoleViews.h"

#include <QMainWindow>
#include <QPoint>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CKemUserList;
class ConsoleContext;
class ConsoleDialogs;
class ISessionServices;
class LockBar;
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

class TfrmUserList : public QMainWindow,
                     public IMainView,
                     public IStudentListHost,
                     public IFilesTabWindow,
                     public ILockBarHost {
public:
    // The context and the services must outlive the window; the views'
    // windows are the window's from now on.
    TfrmUserList(ConsoleContext& context, ISessionServices& services, ViewWindows viewWindows,
                 QWidget* parent = nullptr);
    ~TfrmUserList() override;

    MainController& controller() { return *m_controller; }
    StudentListView& studentList() { return *UserList; }
    ConsoleViews& views() { return *m_views; }
    ConsoleDialogs& dialogs() { return *m_dialogs; }
    // The menu commands.
    MainWindowCommands& commands() { return *m_commands; }
    // The controls of the files tab.
    FilesTab& filesTab() { return *m_filesTab; }
    // The lock bar of the bar face; null when the views have none.
    LockBar* lockBar() { return m_lockBar; }
    // The start without showing the window (the Kv mode: its bar is the
    // first thing shown).
    void StartWithoutShowing();
    // The list refresh (the change notice's target).
    void RefreshUserList();
    // Repaints the rows of these entries only.
    void RepaintUserEntries(const std::vector<CKemUserRef>& entries);
    // A menu item by its object name; null when there is none.
    QAction* FindAction(const std::string& name) const;

    void ApplyState(const MainViewState& state) override;
    void RefreshRows() override;
    void CloseWindow() override;
    WindowRect WindowBounds() const override;
    void SetWindowBounds(const WindowRect& bounds) override;
    void SetInputEnabled(bool enabled) override;
    std::vector<std::string> ChooseComputers(const std::string& heading,
                                             const std::vector<std::string>& computers) override;
    bool AskLogin() override;
    void SessionStarted() override;

    // The student list's host.
    void SetStatusText(const std::string& text) override;
    void UpdateCaption() override;
    void UpdateListHeader() override;
    void SetExamMode(bool on) override;
    NameStyle NameChoice() override;
    int IconSize() override;
    void ApplyTabControls(int tab) override;
    int32_t GetTransferActive() override;
    void SetTransferActive(int32_t kind) override;
    void ListLayoutChanged() override;

    // The files tab's window side.
    void SetSelectMenuVisible(bool visible) override;
    void FileActionShown(int index) override;
    void RepaintList() override;
    void CloseScreenView() override;
    void CloseMosaic() override;

    // The lock bar's window side.
    WindowRect FrameBounds() override;
    BarRect WorkArea() override;
    void MoveWindow(int left, int top) override;
    void SetSessionOpen(bool open) override;
    void SetSavedBounds(const WindowRect& bounds) override;
    void BarChanged(int size, bool vertical) override;
    void EnterBarFace(const std::string& backCaption) override;
    bool IsBarFace() const override;
    void LeaveBar() override;
    void ApplyBar(const LockBarState& state) override;
    bool AllRowLock(int type) override;
    void SetBlockAll(int type, bool on) override;
    void StopScreenStreamsAll() override;
    void SetScreenViewAll(bool on) override;
    int CountScreenViews() override;
    bool IsMosaicShown() override;
    void ShowMosaic() override;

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
    // Items whose window the program does not have stay disabled.
    void ApplyAvailability();
    void ChoiceActivated(int row);
    void ApplyChoiceList(const MainViewState& state);
    void ApplyMenuVisibility(const MainViewState& state);
    // The window's border for the face: a tool window for the bar.
    void ApplyFaceFrame(MainFace face);
    // The list's display columns from the width of its viewport.
    void FitDisplayColumns();
    // The bar's frame, once the window manager tells it, moved onto the
    // work area from where the bar was last placed.
    void KeepFramedBarOnWorkArea();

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
    StudentListView* UserList = nullptr;
    QWidget* sbPanel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QTimer* InitTimer = nullptr;
    QMenu* KvPopupMenu = nullptr;
    QMenu* jolPopupMenu = nullptr;
    std::map<std::string, QAction*> m_actions;

    ChoiceKind m_choiceKind = ChoiceKind::None;
    // False while the editor runs: the window stays painted but takes
    // nothing, closing included.
    bool m_inputEnabled = true;
    std::vector<ChoiceItem> m_shownItems;
    BackAction m_backAction = BackAction::Close;
    // Made in this order, gone in reverse; the views go last.
    CKemUserList& m_studentList;
    ConsoleStudentCommands m_studentCommands;
    std::unique_ptr<ConsoleViews> m_views;
    std::unique_ptr<ConsoleDialogs> m_dialogs;
    std::unique_ptr<MainWindowCommands> m_commands;
    std::unique_ptr<MainController> m_controller;
    ConsoleTransferEngine m_transferEngine;
    ConsoleClassFolders m_classFolders;
    std::unique_ptr<FilesTab> m_filesTab;
    // The views' bar, attached to this window's bar panel.
    LockBar* m_lockBar = nullptr;
    // Where the bar's frame was last placed: until the window manager has
    // answered, the window's own geometry may still be an earlier one.
    QPoint m_barPlace;
};

// The application's main window while it exists.
extern TfrmUserList* frmUserList;

// Refreshes the main window's list when the window exists.
void RefreshUserListForm();
// The server's change notice, on the main thread: rebuilds the list when its
// structure changed, else repaints the changed entries' rows.
void UserListChanged(const TListChange& change);
// The server refuses connections from address (crowded): the status line
// says so; it admitted one again: the status line no longer says so, unless
// another text has taken its place meanwhile.
void ConnectionsCrowding(const std::string& address, bool crowded);

// Creates the main window (frmUserList) over the console's context and
// services with the program's view windows; the program shows it and runs
// the event loop.
std::unique_ptr<TfrmUserList> CreateMainWindow(ConsoleContext& context, ISessionServices& services,
                                               ViewWindows viewWindows = MakeViewWindows());
