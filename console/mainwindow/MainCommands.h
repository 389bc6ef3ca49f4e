#pragma once
// The console's one command set: the commands of the main window's menus and
// pop-up menus, of the student list's cells and of the class session's end:
// view options, log-on with names, taking students into the class list and
// removing them, power commands, the exchange share, the room settings, the
// options, help and info. Widget-free: what they need of the window goes
// through IMainCommandsHost, the share through IExchangeShare, the views
// through ConsoleViews, and the students through a CKemUserList (the
// console's glbKemUserList). Every command ends by refreshing the list.
//
// Main thread only. The class-list commands hold the list's lock across
// their walk; they show their boxes and close connections only after
// leaving it, so that the server thread's handlers are never held up by a
// box or a slow student.

#include "console/mainwindow/MainViewState.h"

#include <string>
#include <vector>

class CKemUser;
class CKemUserList;
class ConsoleViews;

// Results of the exam-mode dialog.
inline constexpr int kExamClosed = 2;          // closed without a choice
inline constexpr int kExamReboot = 4;          // no clean-up, restart
inline constexpr int kExamClear = 6;           // clean the data drive
inline constexpr int kExamNothing = 7;         // no clean-up, no restart
inline constexpr int kExamClearAndReboot = 8;  // clean the data drive, then restart
inline constexpr int kExamNoDialog = 0;

class IMainCommandsHost {
public:
    virtual ~IMainCommandsHost() = default;

    // A menu item's tick as the window draws it now, and a new tick that
    // stays drawn.
    virtual bool IsMenuChecked(const std::string& name) = 0;
    virtual void SetMenuChecked(const std::string& name, bool checked) = 0;
    // The choice list of schools and classes: small, medium or large icons,
    // or a list (0 to 3).
    virtual void SetChoiceStyle(int style) = 0;
    // The student list's icon size; its rows are 4 pixels higher.
    virtual void SetListIconSize(int size) = 0;
    virtual void RefreshUserList() = 0;

    virtual WindowRect WindowBounds() = 0;
    // The class's options dialog, modal.
    virtual void ShowOptionsDialog() = 0;
    // The room configuration dialog, modal, at this place on the screen.
    virtual void ShowRoomConfig(int top, int left) = 0;
    // The splash window with the mode word for ms milliseconds, then closed.
    virtual void ShowSplashFor(const std::string& modeWord, int ms) = 0;
    // "Alle übernehmen", "Alle entfernen" at the mouse cursor.
    virtual void PopupAddDelAllUser() = 0;
    // The exam-mode dialog: kExamClosed or one of the four choices.
    virtual int ShowExamDialog() = 0;
};

// The data module's side of the exchange share.
class IExchangeShare {
public:
    virtual ~IExchangeShare() = default;
    virtual std::string GetNetShareDir() = 0;
    virtual bool CreateNetShare(const std::string& shareName, const std::string& folder) = 0;
    virtual bool ConnectNetShare(const std::string& networkPath, const std::string& linkFileName) = 0;
    virtual void DeleteShareLinks() = 0;
    // This computer's name as the students reach it.
    virtual std::string ComputerName() = 0;
};

// The commands that the student list's cells and the class session's end
// run; MainCommands is the console's. Tests record the calls.
class IMainCommands {
public:
    virtual ~IMainCommands() = default;

    // The class list of the school file.
    virtual void AddUserToClass(CKemUser* user) = 0;
    virtual void RemoveUserFromClass(CKemUser* user) = 0;
    // "Alle übernehmen", "Alle entfernen" at the mouse cursor.
    virtual void PopupAddDelAllUser() = 0;

    // Power and connection.
    virtual void WakeAllUsers() = 0;
    virtual void DisconnectAllUsers() = 0;
    virtual void RebootAllUsers() = 0;
    virtual void ShutdownAllUsers() = 0;
    virtual void WakeUser(CKemUser* user) = 0;
    virtual void DisconnectUser(CKemUser* user) = 0;
    virtual void RebootUser(CKemUser* user) = 0;
    virtual void ShutdownUser(CKemUser* user) = 0;

    // The exchange share; both return the share's state afterwards (close:
    // true).
    virtual bool IsShareOpen() = 0;
    virtual bool OpenExchangeShare() = 0;
    virtual bool CloseExchangeShare() = 0;

    // What the exam mode starts with: kExamClosed (the teacher closed the
    // dialog: no exam mode) or one of the four choices.
    virtual int ShowExamDialog() = 0;
};

class MainCommands : public IMainCommands {
public:
    // The host, the share and the views must outlive the commands. list null:
    // glbKemUserList at the time of each command.
    MainCommands(IMainCommandsHost& host, IExchangeShare& share, ConsoleViews& views, CKemUserList* list = nullptr);

    // View options.
    // -1 takes the stored style; a value outside 0 to 3 counts as 1.
    void SetViewStyle(int style);
    void mmKleineSymboleClick();
    // 0 full name, 1 short name, 2 surname only.
    void SetNameDisplay(int choice);
    void mmFullNameClick() { SetNameDisplay(0); }
    void mmShortNameClick() { SetNameDisplay(1); }
    void mmSureNameClick() { SetNameDisplay(2); }

    // Log-on with names and the options.
    void mmMitNamenAnmeldenClick();
    void menuOptionsClick();

    // Room settings, help and info.
    void pmRoomConfigKvClick();
    void miHelpClick();
    void Info3Click();

    // The class list of the school file.
    void AddUserToClass(CKemUser* user) override;
    void AddAllToClass();
    void RemoveUserFromClass(CKemUser* user) override;
    void RemoveAllFromClass();
    void PopupAddDelAllUser() override;

    // Power and connection.
    void WakeAllUsers() override;
    void DisconnectAllUsers() override;
    void RebootAllUsers() override;
    void ShutdownAllUsers() override;
    void WakeUser(CKemUser* user) override;
    void DisconnectUser(CKemUser* user) override;
    void RebootUser(CKemUser* user) override;
    void ShutdownUser(CKemUser* user) override;

    bool IsShareOpen() override;
    bool OpenExchangeShare() override;
    bool CloseExchangeShare() override;

    int ShowExamDialog() override;

private:
    CKemUserList* List() const;
    void ApplyAutoAskName(bool on);
    // Deletes rows that are no longer members and are not logged on.
    void DeleteRows(CKemUserList& list, const std::vector<CKemUser*>& rows);
    // Stops the screens, then runs the command on the list.
    void PowerAll(void (CKemUserList::*command)());
    void PowerOne(CKemUser* user, void (CKemUser::*command)());

    IMainCommandsHost& m_host;
    IExchangeShare& m_share;
    ConsoleViews& m_views;
    CKemUserList* m_list;
};
