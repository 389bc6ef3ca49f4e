#pragma once
// The logic of the files tab ("Dateien") without widgets: the file action
// (distribute, collect, return), the sorted list of chosen files and
// folders, the select menu over the class folders, the two dialogs, and the
// transfer button with its two roles, start and cancel. The window forwards
// the controls' events here and draws the state this decides.
//
// While a transfer runs nothing may pull the ground from under it: no new
// start, no change of the action and no "Liste Löschen" (each would clear
// the students' transfer lists or delete the package being read), and the
// button cancels any kind of transfer, so a student who never answers
// cannot keep the tab blocked.
//
// When a transfer ends (the last student's list ended, or the teacher
// cancelled) the distribution's package goes at once, and a transfer that
// did not go as asked (files failed, renamed, held back, not sent, or left
// by a cancel) tells the teacher in one box, whole behind its details, once
// the students' own boxes are answered.
//
// Main thread only.

#include "console/files/SelectMenu.h"
#include "console/files/TransferEngine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CTransferReport;
class IClassFolders;
class IFileDialogs;
class QWidget;

// The file actions, as the items of cbFileAction; the transfer kinds are
// one higher.
inline constexpr int kActionDistribute = 0;
inline constexpr int kActionCollect = 1;
inline constexpr int kActionReturn = 2;

struct FilesTabState {
    int fileActionIndex = kActionDistribute;
    bool actionEnabled = true;
    // cbAusteilen, btnClearAusteilen and the select menu.
    bool fileControlsVisible = false;
    std::vector<std::string> lines;  // sorted
    int selectedLine = -1;
    bool clearEnabled = true;
    std::string transferCaption;
    bool transferEnabled = true;
    // The window's hint: the line chosen last.
    std::string hint;
    bool operator==(const FilesTabState&) const = default;
};

class IFilesTabHost {
public:
    virtual ~IFilesTabHost() = default;
    virtual void ApplyFilesState(const FilesTabState& state) = 0;
    virtual void ShowSelectMenu(const std::vector<SelectMenuItem>& items) = 0;
    virtual void SetSelectMenuVisible(bool visible) = 0;
    virtual void UpdateListHeader() = 0;
    virtual void RepaintList() = 0;
    virtual void CloseScreenView() = 0;
    virtual void CloseMosaic() = 0;
    // A wait window with caption and text while a slow step runs.
    virtual void BeginWait(const std::string& caption, const std::string& text) = 0;
    virtual void EndWait() = 0;
    // The owner of the dialogs.
    virtual QWidget* DialogParent() = 0;
    // Runs task on the main thread once the current event has been handled
    // (a box at the end of a transfer is not shown inside the list's refresh).
    virtual void Post(std::function<void()> task) = 0;
};

class FilesTabController {
public:
    FilesTabController(IFilesTabHost& host, ITransferEngine& engine, IClassFolders& folders, IFileDialogs& dialogs);
    FilesTabController(const FilesTabController&) = delete;
    FilesTabController& operator=(const FilesTabController&) = delete;

    // cbFileAction chose an item; byUser false for the list refresh, which
    // runs it when the files tab is shown.
    void cbFileActionSelect(int index, bool byUser);
    // The select menu from the class folders; always true.
    bool BuildSelectMenu();
    // A file item of the select menu (its hint).
    void FileMenuItemClick(const std::string& hint);
    void miFileSearchClick();
    void miDirSearchClick();
    void AddFileLine(const std::string& path);
    void AddFolderLine(const std::string& path);
    void ClearFileLines();
    void cbAusteilenSelect(int index);
    void btnClearAusteilenClick();
    // The transfer button: start, or cancel while a transfer runs.
    void btnTransferClick();
    void StartTransferClick();
    void CancelTransferClick();
    void SetTransferActive(int32_t kind);

    // A class session starts: the dialogs start in its distribute folder,
    // and the menu and the lines are those of the new class.
    void SessionStarted();

    int32_t TransferKind() const { return m_transferKind; }
    int32_t TransferActive() const { return m_transferActive; }
    int MenuFileCount() const { return m_menuFileCount; }
    const FilesTabState& state() const { return m_state; }
    const std::vector<std::string>& Lines() const { return m_state.lines; }

private:
    class WaitSteps;

    void AddLine(const std::string& line);
    void StartDistribute();
    void StartCollect();
    void StartReturn();
    // The refusal of a change while a transfer runs; true when refused.
    bool RefuseWhileRunning();
    void ShowUnsendable(const TransferOutcome& outcome);
    // The transfer of kind ended or was cancelled.
    void TransferEnded(int32_t kind);
    void Apply();

    IFilesTabHost& m_host;
    ITransferEngine& m_engine;
    IClassFolders& m_folders;
    IFileDialogs& m_dialogs;
    FilesTabState m_state;
    int32_t m_transferKind = 0;    // FTransferKind
    int32_t m_transferActive = 0;  // FTransferActive
    int m_menuFileCount = 0;       // FMenuFileCount
    // The running transfer's report, shown when it ends.
    std::shared_ptr<CTransferReport> m_report;
    std::string m_openDialogFolder;
    std::string m_folderDialogFolder;
};
