#pragma once
// What the student list needs from the main window it sits in: the caption,
// the list header and the status line, the exam-mode flag, the two screen
// views, the exchange share, the commands of the main window's menus and the
// controls that change with the tab. Implemented by the main window; tests
// record the calls.
//
// Main thread only.

#include "console/studentlist/StudentSnapshot.h"

#include <cstdint>
#include <string>

// Results of the exam-mode dialog.
inline constexpr int kExamClosed = 2;          // closed without a choice
inline constexpr int kExamReboot = 4;          // no clean-up, restart
inline constexpr int kExamClear = 6;           // clean the data drive
inline constexpr int kExamNothing = 7;         // no clean-up, no restart
inline constexpr int kExamClearAndReboot = 8;  // clean the data drive, then restart
inline constexpr int kExamNoDialog = 0;

class IStudentListHost {
public:
    virtual ~IStudentListHost() = default;

    // The status line; the host puts its two blanks in front.
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void UpdateCaption() = 0;
    virtual void UpdateListHeader() = 0;
    virtual bool GetExamMode() = 0;
    virtual void SetExamMode(bool on) = 0;

    // The display-name choice of the menu and the icon size (24 or 32).
    virtual NameStyle NameChoice() = 0;
    virtual int IconSize() = 0;

    // The window is shrunk to the lock bar (or runs as the compact bar):
    // the refresh then only updates the caption and lays the bar out.
    virtual bool IsBarFace() = 0;
    virtual void LayoutBar() = 0;
    // The menu items and buttons that depend on the tab and the class
    // settings (the TIME for kids and WebWeaver menus, the file controls),
    // and in the files tab the file action's own update; called after the
    // tab's columns are in place.
    virtual void ApplyTabControls(int tab) = 0;
    // The list's rows changed width: the host sets the number of display
    // columns from the list's GetRowWidth.
    virtual void ListLayoutChanged() = 0;

    // The kind of the running file transfer, 0 when none.
    virtual int32_t GetTransferActive() = 0;
    virtual void SetTransferActive(int32_t kind) = 0;

    // The single-screen view and the mosaic. ShowScreenView with null starts
    // with the first student whose view flag is set.
    virtual bool IsScreenViewShown() = 0;
    virtual bool IsMosaicShown() = 0;
    virtual void ShowScreenView(CKemUser* user) = 0;
    virtual void ShowMosaic() = 0;
    virtual void CloseScreenView() = 0;
    virtual void CloseMosaic() = 0;

    // The exchange share of the class.
    virtual bool IsShareOpen() = 0;
    virtual bool OpenExchangeShare() = 0;
    virtual void CloseExchangeShare() = 0;

    // The main window's commands.
    virtual void PopupAddDelAllUser() = 0;
    virtual void WakeAllUsers() = 0;
    virtual void DisconnectAllUsers() = 0;
    virtual void RebootAllUsers() = 0;
    virtual void ShutdownAllUsers() = 0;
    virtual void AddUserToClass(CKemUser* user) = 0;
    virtual void RemoveUserFromClass(CKemUser* user) = 0;
    virtual void WakeUser(CKemUser* user) = 0;
    virtual void DisconnectUser(CKemUser* user) = 0;
    virtual void RebootUser(CKemUser* user) = 0;
    virtual void ShutdownUser(CKemUser* user) = 0;

    // The exam-mode dialog: 2 closed without a choice, 4, 6, 7 or 8.
    virtual int ShowExamDialog() = 0;
    virtual void InfoBox(const std::string& text) = 0;
};
