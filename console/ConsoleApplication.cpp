#include "console/ConsoleApplication.h"

#include "base/Logger.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/QtInvokerBinding.h"
#include "console/AdvertiserFactory.h"
#include "console/ConsoleMessageBoxes.h"
#include "console/ConsoleSystem.h"
#include "console/GuardedBoxPresenter.h"
#include "console/InitServer.h"
#include "console/MainWindowFactory.h"
#include "console/ServerHooks.h"
#include "console/Splash.h"
#include "console/StartupChecks.h"
#include "console/StartupConstants.h"
#include "console/TerminationWatcher.h"
#include "platform/TerminationSignals.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/DataModule.h"
#include "schooldata/MessageBoxes.h"

#include <QDialog>
#include <QMainWindow>
#include <QTimer>

#include <clocale>
#include <exception>
#include <memory>

namespace {

QMainWindow* g_mainWindow = nullptr;  // main thread; set while the main window lives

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

// The forms and modules that live while the event loop runs, made in this
// order and destroyed in reverse: the advertiser withdraws its advert and
// stops any server before the data module removes the share and frees the
// student list.
int RunForms(TConsoleApplication& app, IConsoleSystem& system) {
    DataModuleHooks hooks;
    hooks.startUp = [&system] {
        TSplashProgress progress;
        InitServer(system, progress, ConsoleInitCommandHandler);
    };
    hooks.cleanUp = ConsoleDoneServer;
    try {
        TglbDataModule dataModule(std::move(hooks));
        std::shared_ptr<void> advertiser = CreateAdvertiser();
        std::unique_ptr<QMainWindow> mainWindow = CreateMainWindow();
        g_mainWindow = mainWindow.get();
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
        mainWindow.reset();
        advertiser.reset();
        return 0;
    } catch (const StartupAbort& abort) {
        g_mainWindow = nullptr;
        LogError("Start-up ended with exit code %d\n", abort.exitCode);
        // The data module never finished, so its clean-up did not run.
        ConsoleDoneServer();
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

TConsoleApplication::TConsoleApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TConsoleApplication::notify(QObject* receiver, QEvent* event) {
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
    TConsoleSystem system;
    // Deletes KvActive on every way out once the checks have set it.
    ConsoleActiveMarker marker(system);
    if (CheckOtherInstances(system, marker)) {
        system.CloseCommonMutex();
        return 0;
    }

    // Made before the mode is chosen, because a full console disabled on this
    // PC says so in a box.
    TConsoleApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(kApplicationTitle));
    MainThreadInvoker().BindToCurrentThread();
    QtInvokerBinding invokerBinding(MainThreadInvoker());
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::Requested, &app, EndOnRequest);

    std::unique_ptr<QtMessageBoxPresenter> boxes = MakeConsoleMessageBoxPresenter();
    GuardedBoxPresenter guardedBoxes(*boxes, HideSplash, TerminationRequested);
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
