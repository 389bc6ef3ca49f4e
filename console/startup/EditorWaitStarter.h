#pragma once
// How the console starts the configuration editor and waits for it: the
// console's windows are disabled meanwhile (the caller does that), but its
// main thread keeps running an event loop that takes no input, so that the
// windows stay painted, and does not go on before the editor has ended.
// Installed for its lifetime as the school data's program starter.

#include "schooldata/ProgramStarter.h"

class EditorWaitStarter : public ProgramStarter {
public:
    EditorWaitStarter();
    ~EditorWaitStarter() override;
    EditorWaitStarter(const EditorWaitStarter&) = delete;
    EditorWaitStarter& operator=(const EditorWaitStarter&) = delete;

    // Without wait as the base library starts a program. With wait, returns
    // once the program has ended, or early when the application is asked to
    // end meanwhile (the program then runs on by itself).
    bool Start(const std::string& path, const std::string& parameters, bool wait) override;

private:
    ProgramStarter* m_previous = nullptr;
};
