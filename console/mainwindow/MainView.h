#pragma once
// The window side of the main window as the controller sees it.

#include "console/mainwindow/MainViewState.h"

#include <string>
#include <vector>

class IMainView {
public:
    virtual ~IMainView() = default;
    // Shows the state (faces, texts, menus, list) as it now is.
    virtual void ApplyState(const MainViewState& state) = 0;
    // Redraws the student list's rows from glbKemUserList.
    virtual void RefreshRows() = 0;
    // Closes the window, which ends the program.
    virtual void CloseWindow() = 0;
    virtual WindowRect WindowBounds() const = 0;
    virtual void SetWindowBounds(const WindowRect& bounds) = 0;
    // Every window of the program stops or resumes taking input (while the
    // configuration editor runs).
    virtual void SetInputEnabled(bool enabled) = 0;
    // The window's dialogs: the computer chooser (the teacher ticks
    // computers of the list under the heading; empty when none was chosen)
    // and the start-up password dialog (always passes).
    virtual std::vector<std::string> ChooseComputers(const std::string& heading,
                                                     const std::vector<std::string>& computers) = 0;
    virtual bool AskLogin() = 0;
    // A class session has started (its folders exist).
    virtual void SessionStarted() {}
};
