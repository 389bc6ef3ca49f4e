#pragma once
// The commands of the main window's menus, pop-up menus and the student
// list's System tab: view options, log-on with names, taking students into
// the class list and removing them, power commands, the exchange share, the
// room settings, the options, help and info. Widget-free: what they need of
// the window goes through IMainCommandsHost, the share through
// IExchangeShare, and the students through a CKemUserList (the console's
// glbKemUserList). Every command ends by refreshing the list.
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

    virtual void CloseScreenView() = 0;
    virtual void CloseMosaic() = 0;
    virtual WindowRect WindowBounds() = 0;
    // The class's options dialog, modal.
    virtual void ShowOptionsDialog() = 0;
    // The room configuration dialog, modal, at this place on the screen.
    virtual void ShowRoomConfig(int top, int left) = 0;
    // The splash window with the mode word for ms milliseconds, then closed.
    virtual void ShowSplashFor(const std::string& modeWord, int ms) = 0;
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

class MainCommands {
public:
    // list null: glbKemUserList at the time of each command.
    MainCommands(IMainCommandsHost& host, IExchangeShare& share, CKemUserList* list = nullptr);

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
    void AddUserToClass(CKemUser* user);
    void AddAllToClass();
    void RemoveUserFromClass(CKemUser* user);
    void RemoveAllFromClass();

    // Power and connection.
    void WakeAllUsers();
    void DisconnectAllUsers();
    void RebootAllUsers();
    void ShutdownAllUsers();
    void WakeUser(CKemUser* user);
    void DisconnectUser(CKemUser* user);
    void RebootUser(CKemUser* user);
    void ShutdownUser(CKemUser* user);

    // The exchange share; both return the share's state afterwards (close:
    // true).
    bool OpenExchangeShare();
    bool CloseExchangeShare();
    bool IsShareOpen() const;

private:
    CKemUserList* List() const;
    void ApplyAutoAskName(bool on);
    // Under the list's lock: the member for an admitted row; the text of the
    // error box when it cannot be made, else "".
    std::string AddUserLocked(CKemUserList& list, CKemUser* user);
    // Under the list's lock: takes a member row out of the school file; true
    // when it was taken out.
    bool RemoveMemberLocked(CKemUserList& list, CKemUser* user);
    // Deletes rows that are no longer members and are not logged on.
    void DeleteRows(CKemUserList& list, const std::vector<CKemUser*>& rows);
    // Stops the screens, then runs the command on the list.
    void PowerAll(void (CKemUserList::*command)());
    void PowerOne(CKemUser* user, void (CKemUser::*command)());

    IMainCommandsHost& m_host;
    IExchangeShare& m_share;
    CKemUserList* m_list;
};
