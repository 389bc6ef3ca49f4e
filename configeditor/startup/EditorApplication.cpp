#include "configeditor/startup/EditorApplication.h"

#include "base/Logger.h"
#include "configeditor/mainwindow/ConfigTexts.h"
#include "configeditor/mainwindow/MainConfigForm.h"
#include "configeditor/startup/EditorHooks.h"
#include "schooldata/DataModule.h"
#include "schooldata/MessageBoxes.h"
#include "ui/GuardedApplication.h"
#include "ui/GuardedBoxPresenter.h"
#include "ui/QtMessageBoxPresenter.h"
#include "ui/TerminationWatcher.h"

#include <clocale>
#include <exception>
#include <memory>

namespace {

TMainConfigForm* g_mainWindow = nullptr;  // main thread; set while the window lives

// Ends the program in its normal order from inside the event loop: open
// boxes first, then the main window, then the loop.
void EndEditor() { EndOnRequest(g_mainWindow); }

void RunForms(TGuardedApplication& app) {
    TglbDataModule dataModule(EditorDataModuleHooks());
    auto mainWindow = std::make_unique<TMainConfigForm>();
    g_mainWindow = mainWindow.get();
    mainWindow->show();
    RunEventLoop(app, EndEditor);
    g_mainWindow = nullptr;
}

}  // namespace

void ConfigureEditorApplication() {
    std::setlocale(LC_NUMERIC, "C");
    SetApplicationTitle(kApplicationTitle);
}

int RunEditor(int& argc, char** argv) {
    TGuardedApplication app(argc, argv);
    ConfigureEditorApplication();
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::Requested, &app, EndEditor);

    // Once the program is asked to end, no box waits for a click.
    QtMessageBoxPresenter qtBoxes;
    GuardedBoxPresenter boxes(qtBoxes, {}, TerminationRequested);
    MessageBoxPresenter* previousBoxes = SetMessageBoxPresenter(&boxes);
    try {
        RunForms(app);
    } catch (const std::exception& e) {
        LogError("Unexpected error: %s\n", e.what());
        ExceptionBox(e.what());
    } catch (...) {
        LogError("Unexpected error\n");
        ExceptionBox("");
    }
    SetMessageBoxPresenter(previousBoxes);
    return 0;
}
