#include "console/startup/ConsoleApplication.h"

#include "base/Logger.h"
#include "classroom/Advertiser.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/SrvCmdHandler.h"
#include "console/dialogs/ConsoleMessageBoxes.h"
#include "console/lockbar/QtPlatformArguments.h"
#include "console/mainwindow/MainWindow.h"
#include "console/mainwindow/MainWindowTexts.h"
#include "console/session/SessionServices.h"
#include "console/startup/ConsoleContext.h"
#include "console/startup/ConsoleSystem.h"
#include "console/startup/EditorWaitStarter.h"
#include "console/startup/InitServer.h"
#include "console/startup/ProgramMode.h"
#include "console/startup/Splash.h"
#include "console/startup/StartupChecks.h"
#include "console/startup/StartupConstants.h"
#include "platform/Environment.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/DataModule.h"
#include "schooldata/MessageBoxes.h"
#include "ui/GuardedApplication.h"
#include "ui/GuardedBoxPresenter.h"
#include "ui/TerminationWatcher.h"

#include <QTimer>

#include <clocale>
#include <exception>
#include <memory>

namespace {

TfrmUserList* g_mainWindow = nullptr;  // main thread; set while the main window lives

// Ends the program in its normal order from inside the event loop: no more
// calls from the server thread, then the open dialogs and boxes, then the
// main window, then the loops.
void EndConsole() {
    EndOnRequest(g_mainWindow, [] { MainThreadInvoker().SetClosing(true); });
}

AdvertiserEnvironment MakeAdvertiserEnvironment() {
    AdvertiserEnvironment environment;
    environment.dataModuleReady = [] { return glbDataModule != nullptr; };
    environment.invoker = &MainThreadInvoker();
    environment.handlerTable = &glbKemCmdHandler();
    environment.changedHandler = UserListChanged;
    environment.crowdingHandler = ConnectionsCrowding;
    return environment;
}

// During a requested end the session is ended without asking: the system,
// not the teacher, closes the window. Every other question gets the answer
// of a box closed without a choice.
int AnswerWhileEnding(const MessageBoxRequest& request) {
    if (request.text == kEndSessionQuestion)
        return kIdYes;
    return QtMessageBoxPresenter::DefaultResult(request.flags);
}

ConsoleContextSetup MakeContextSetup(IConsoleSystem& system) {
    ConsoleContextSetup setup;
    setup.startUp = [&system](ConsoleContext& context) {
        SplashProgress progress;
        InitServer(system, progress, context, InitCommandHandler);
    };
    setup.advertiser = MakeAdvertiserEnvironment();
    setup.bindInvoker = true;
    return setup;
}

// The forms and modules that live while the event loop runs, made in this
// order and destroyed in reverse: the main window ends the session, then
// the context goes (the advertiser withdraws its advert and stops any
// server, and the data module removes the share, frees the student list and
// saves the settings).
int RunForms(QApplication& app, IConsoleSystem& system) {
    try {
        ConsoleContext context(MakeContextSetup(system));
        SessionServices services(context);
        // With the views, the dialogs and the commands.
        std::unique_ptr<TfrmUserList> mainWindow = CreateMainWindow(context, services);
        g_mainWindow = mainWindow.get();
        // The program ends when its main window closes, which says so itself:
        // the window may be the lock bar, a tool window that Qt does not
        // count, so that closing a box or dialog would otherwise end it.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // The Kv mode shows its bar as the first window, once it is laid out.
        if (glbKvMode)
            mainWindow->StartWithoutShowing();
        else
            mainWindow->show();
        QTimer::singleShot(0, &app, [] { LogDebug("Message loop runs"); });
        RunEventLoop(app, EndConsole);
        MainThreadInvoker().SetClosing(true);
        g_mainWindow = nullptr;
        mainWindow.reset();
        return 0;
    } catch (const StartupAbort& abort) {
        g_mainWindow = nullptr;
        LogError("Start-up ended with exit code %d\n", abort.exitCode);
        // The data module never finished, so its clean-up did not run; the
        // context has given back the school files and the student list.
        ReleaseConfigs();
        return abort.exitCode;
    } catch (const std::exception& e) {
        g_mainWindow = nullptr;
        LogError("Unexpected error: %s\n", e.what());
        ExceptionBox(e.what());
    } catch (...) {
        g_mainWindow = nullptr;
        LogError("Unexpected error\n");
        ExceptionBox("");
    }
    return 0;
}

}  // namespace

void ConfigureConsoleApplication() {
    std::setlocale(LC_NUMERIC, "C");
    SetApplicationTitle(kApplicationTitle);
}

int RunConsole(int& argc, char** argv) {
    LogInfo("%s", kLogMainStart);
    ConsoleSystem system;
    // Deletes KvActive on every way out once the checks have set it.
    ConsoleActiveMarker marker(system);
    if (CheckOtherInstances(system, marker)) {
        system.CloseCommonMutex();
        return 0;
    }

    // Made before the mode is chosen, because a full console disabled on this
    // PC says so in a box.
    QtPlatformArguments arguments(argc, argv, plat::GetEnvironment("DISPLAY"), plat::GetEnvironment("QT_QPA_PLATFORM"));
    TGuardedApplication app(arguments.Count(), arguments.Values());
    ConfigureConsoleApplication();
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::Requested, &app, EndConsole);

    // The console stays painted while the editor it started runs.
    EditorWaitStarter editorStarter;
    std::unique_ptr<QtMessageBoxPresenter> boxes = MakeConsoleMessageBoxPresenter();
    GuardedBoxPresenter guardedBoxes(*boxes, HideSplash, TerminationRequested, AnswerWhileEnding);
    MessageBoxPresenter* previousBoxes = SetMessageBoxPresenter(&guardedBoxes);

    int exitCode = 0;
    if (InitProgramMode(system))
        exitCode = RunForms(app, system);

    CloseSplash();
    SetMessageBoxPresenter(previousBoxes);
    system.CloseCommonMutex();
    marker.Clear();
    return exitCode;
}
