#include "console/startup/ConsoleApplication.h"

#include "base/Logger.h"
#include "classroom/Advertiser.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/QtInvokerBinding.h"
#include "classroom/SrvCmdHandler.h"
#include "console/dialogs/ConsoleDialogs.h"
#include "console/dialogs/ConsoleMessageBoxes.h"
#include "console/dialogs/GuardedBoxPresenter.h"
#include "console/lockbar/QtPlatformArguments.h"
#include "console/mainwindow/MainWindow.h"
#include "console/mainwindow/MainWindowTexts.h"
#include "console/session/SessionServices.h"
#include "console/startup/ConsoleSystem.h"
#include "console/startup/InitServer.h"
#include "console/startup/ProgramMode.h"
#include "console/startup/Splash.h"
#include "console/startup/StartupChecks.h"
#include "console/startup/StartupConstants.h"
#include "console/startup/TerminationWatcher.h"
#include "platform/Environment.h"
#include "platform/TerminationSignals.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/DataModule.h"
#include "schooldata/MessageBoxes.h"

#include <QDialog>
#include <QTimer>

#include <clocale>
#include <exception>
#include <memory>

namespace {

TfrmUserList* g_mainWindow = nullptr;  // main thread; set while the main window lives

// Ends the program in its normal order from inside the event loop: the open
// dialogs and boxes go first, then the main window, then the loops. exit()
// and not quit(), because a window that refuses to close must not keep a
// program alive that the system asked to end.
void EndOnRequest() {
    static bool ending = false;
    if (ending)
        return;
    ending = true;
    LogInfo("Termination requested (signal %d): the program ends", plat::LastTerminationSignal());
    MainThreadInvoker().SetClosing(true);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
    if (g_mainWindow != nullptr)
        g_mainWindow->close();
    QCoreApplication::exit(0);
}

AdvertiserEnvironment MakeAdvertiserEnvironment() {
    AdvertiserEnvironment environment;
    environment.dataModuleReady = [] { return glbDataModule != nullptr; };
    environment.invoker = &MainThreadInvoker();
    environment.handlerTable = &glbKemCmdHandler();
    environment.changedHandler = RefreshUserListForm;
    return environment;
}

// The advertiser, the student list and the data module are the services'
// own; the splash window belongs to the start-up, the computer chooser and
// the log-in form to ConsoleDialogs.
SessionServices::Hooks MakeSessionHooks() {
    SessionServices::Hooks hooks;
    hooks.closeSplash = CloseSplash;
    return hooks;
}

// During a requested end the session is ended without asking: the system,
// not the teacher, closes the window. Every other question gets the answer
// of a box closed without a choice.
int AnswerWhileEnding(const MessageBoxRequest& request) {
    if (request.text == kEndSessionQuestion)
        return kIdYes;
    return GuardedBoxPresenter::UnansweredResult(request.flags);
}

// The forms and modules that live while the event loop runs, made in this
// order and destroyed in reverse: the main window ends the session, the
// advertiser withdraws its advert and stops any server, and the data module
// removes the share, frees the student list and saves the settings.
int RunForms(ConsoleApplication& app, IConsoleSystem& system) {
    DataModuleHooks hooks;
    hooks.kvMode = glbKvMode;
    hooks.startUp = [&system] {
        SplashProgress progress;
        InitServer(system, progress, InitCommandHandler);
    };
    hooks.cleanUp = DoneServer;
    try {
        TglbDataModule dataModule(std::move(hooks));
        auto advertiser = std::make_unique<TglbAdvertiser>(MakeAdvertiserEnvironment());
        SessionServices services(MakeSessionHooks());
        std::unique_ptr<TfrmUserList> mainWindow = CreateMainWindow(services);
        // Before the first show, which asks for the log-in; freed before the
        // main window, which owns the chooser.
        auto dialogs = std::make_unique<ConsoleDialogs>(services, mainWindow.get());
        g_mainWindow = mainWindow.get();
        // The Kv mode shows its bar as the first window, once it is laid out.
        if (glbKvMode)
            mainWindow->StartWithoutShowing();
        else
            mainWindow->show();
        QTimer::singleShot(0, &app, [] { LogDebug("Message loop runs"); });
        // A request that came during the start-up is not lost: exec() would
        // forget the exit asked for before it ran.
        if (TerminationRequested())
            EndOnRequest();
        else
            app.exec();
        MainThreadInvoker().SetClosing(true);
        g_mainWindow = nullptr;
        dialogs.reset();
        mainWindow.reset();
        advertiser.reset();
        return 0;
    } catch (const StartupAbort& abort) {
        g_mainWindow = nullptr;
        LogError("Start-up ended with exit code %d\n", abort.exitCode);
        // The data module never finished, so its clean-up did not run.
        DoneServer();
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

ConsoleApplication::ConsoleApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ConsoleApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        LogError("Unexpected error in an event handler: %s\n", e.what());
        ExceptionBox(e.what());
    } catch (...) {
        LogError("Unexpected error in an event handler\n");
        ExceptionBox("");
    }
    return false;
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
    ConsoleApplication app(arguments.Count(), arguments.Values());
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(kApplicationTitle));
    MainThreadInvoker().BindToCurrentThread();
    QtInvokerBinding invokerBinding(MainThreadInvoker());
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::Requested, &app, EndOnRequest);

    std::unique_ptr<QtMessageBoxPresenter> boxes = MakeConsoleMessageBoxPresenter();
    GuardedBoxPresenter guardedBoxes(*boxes, HideSplash, TerminationRequested, AnswerWhileEnding);
    IMessageBoxPresenter* previousBoxes = SetMessageBoxPresenter(&guardedBoxes);

    int exitCode = 0;
    if (InitProgramMode(system))
        exitCode = RunForms(app, system);

    CloseSplash();
    SetMessageBoxPresenter(previousBoxes);
    system.CloseCommonMutex();
    marker.Clear();
    return exitCode;
}
