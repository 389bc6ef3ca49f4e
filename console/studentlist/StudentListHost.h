#pragma once
// What the student list needs from the window it sits in: the status line,
// the caption and the list header (which show the exam mode), how the rows
// are drawn, the controls that change with the tab, and the layout.
// Implemented by the main window; tests record the calls. The list reaches
// the views through ConsoleViews, the commands through IMainCommands and
// the students through IStudentCommands, not through its window.
//
// Main thread only.

#include "console/studentlist/StudentSnapshot.h"

#include <cstdint>
#include <string>

class IStudentListHost {
public:
    virtual ~IStudentListHost() = default;

    // The status line; the host puts its two blanks in front.
    virtual void SetStatusText(const std::string& text) = 0;
    // The caption and the list header drawn again as things are now.
    virtual void UpdateCaption() = 0;
    virtual void UpdateListHeader() = 0;
    // The exam mode, which the caption and the header show.
    virtual void SetExamMode(bool on) = 0;

    // The display-name choice of the menu and the icon size (24 or 32).
    virtual NameStyle NameChoice() = 0;
    virtual int IconSize() = 0;

    // The menu items and buttons that depend on the tab and the class
    // settings (the TIME for kids and WebWeaver menus, the file controls),
    // and in the files tab the file action's own update; called after the
    // tab's columns are in place.
    virtual void ApplyTabControls(int tab) = 0;
    // The kind of the running file transfer, 0 when none; the files tab's
    // transfer button shows it.
    virtual int32_t GetTransferActive() = 0;
    virtual void SetTransferActive(int32_t kind) = 0;

    // The list's rows changed width: the host sets the number of display
    // columns from the list's GetRowWidth.
    virtual void ListLayoutChanged() = 0;
};
