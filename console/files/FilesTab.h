#pragma once
// The files tab's controls in the main window: the file action, the list of
// chosen files and folders, "Liste Löschen", the transfer button and the
// "&Auswählen" menu. This binds the widgets to FilesTabController, draws
// its state and turns the select menu's items into menu entries; what the
// tab needs of the window around it (the list, the header, the views) it
// asks through IFilesTabWindow.
//
// Main thread only.

#include "console/files/FilesTabController.h"

#include <QObject>

#include <memory>

class IClassFolders;
class IFileDialogs;
class ITransferEngine;
class QComboBox;
class QMenu;
class QToolButton;
class QWidget;
class TfrmWaitMsgWindow;

class IFilesTabWindow {
public:
    virtual ~IFilesTabWindow() = default;
    virtual void SetSelectMenuVisible(bool visible) = 0;
    // The action that the list header follows.
    virtual void FileActionShown(int index) = 0;
    virtual void UpdateListHeader() = 0;
    virtual void RepaintList() = 0;
    virtual void CloseScreenView() = 0;
    virtual void CloseMosaic() = 0;
};

struct FilesTabControls {
    QComboBox* cbFileAction = nullptr;
    QComboBox* cbAusteilen = nullptr;
    QToolButton* btnClearAusteilen = nullptr;
    QToolButton* btnTransfer = nullptr;
    QMenu* mmAuswaehlen = nullptr;
    QWidget* owner = nullptr;  // of the dialogs and wait windows
};

class FilesTab : public QObject, public IFilesTabHost {
public:
    // Everything given must outlive the tab.
    FilesTab(const FilesTabControls& controls, IFilesTabWindow& window, ITransferEngine& engine,
             IClassFolders& folders, IFileDialogs& dialogs);
    ~FilesTab() override;

    FilesTabController& controller() { return m_controller; }
    // The list shows the files tab (true) or another: the controls follow,
    // and the files tab runs the file action's update.
    void ShowTab(bool filesTab);

    void ApplyFilesState(const FilesTabState& state) override;
    void ShowSelectMenu(const std::vector<SelectMenuItem>& items) override;
    void SetSelectMenuVisible(bool visible) override;
    void UpdateListHeader() override;
    void RepaintList() override;
    void CloseScreenView() override;
    void CloseMosaic() override;
    void BeginWait(const std::string& caption, const std::string& text) override;
    void EndWait() override;
    QWidget* DialogParent() override;
    void Post(std::function<void()> task) override;

private:
    void FillMenu(QMenu* menu, const std::vector<SelectMenuItem>& items);
    void ApplyVisibility();

    FilesTabControls m_controls;
    IFilesTabWindow& m_window;
    // Before the controller, which calls in while it is made: the state
    // last drawn and whether the files tab shows.
    FilesTabState m_shown;
    bool m_tabShown = false;
    std::unique_ptr<TfrmWaitMsgWindow> m_wait;
    FilesTabController m_controller;
};
