#pragma once
// The window side of the editor as its controller sees it.

#include "configeditor/mainwindow/ConfigViewState.h"

class IConfigView {
public:
    virtual ~IConfigView() = default;
    // Shows the state as it now is; changes made here are not reported back.
    virtual void ApplyState(const TConfigViewState& state) = 0;
    // Shows the edit's page and its tab "Allgemein" and puts the focus into
    // the edit, with its text selected when asked.
    virtual void FocusField(TConfigField field, bool selectAll) = 0;
    virtual void FocusList(TConfigPage page) = 0;
    // Closes the main window, which ends the program.
    virtual void CloseWindow() = 0;
};
