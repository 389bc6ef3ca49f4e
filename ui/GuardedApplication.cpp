/*
 * Sets up the application object and the program's end. notify catches any exception thrown out of
 * Qt's dispatch, logs it, shows it in the error box and reports the event as unhandled.
 * EndOnRequest lets only the first termination request through, runs the caller's hook, and hands
 * over to CloseWindowsAndLeaveLoop.
 */
#include "ui/GuardedApplication.h"

#include "base/Logger.h"
#include "platform/TerminationSignals.h"
#include "schooldata/MessageBoxes.h"
#include "ui/GermanDialogTexts.h"
#include "ui/MarkupGuard.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <exception>

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Both run before any widget can exist, so every widget made later is polished with the
    // guard's filter already installed.
    UseGermanQtTexts(*this);
    InstallMarkupGuard(*this);
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        LogError("Unexpected error in an event handler: %s\n", e.what());
        ExceptionBox(e.what());
    } catch (...) {
        LogError("Unexpected error in an event handler\n");
        ExceptionBox("");
    }
    // Reached only after a caught exception; false tells Qt the event was not handled.
    return false;
}

void SetApplicationTitle(const char* title) { QCoreApplication::setApplicationName(QString::fromUtf8(title)); }

void CloseWindowsAndLeaveLoop(QWidget* mainWindow) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The cast gives null for top-level widgets that are not dialogs, such as the main window;
        // these are left to the close below.
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
    if (mainWindow != nullptr)
        mainWindow->close();
    // exit() and not quit(): a window that refuses to close must not keep a
    // program alive that the system asked to end.
    QCoreApplication::exit(0);
}

void EndOnRequest(QWidget* mainWindow, const std::function<void()>& beforeClosing) {
    // A second signal, or a call made from beforeClosing, returns here at once.
    static bool ending = false;  // main thread only
    if (ending)
        return;
    ending = true;
    LogInfo("Termination requested (signal %d): the program ends", plat::LastTerminationSignal());
    if (beforeClosing)
        beforeClosing();
    CloseWindowsAndLeaveLoop(mainWindow);
}

void RunEventLoop(QApplication& app, const std::function<void()>& end) {
    if (plat::TerminationRequested())
        QTimer::singleShot(0, &app, end);
    app.exec();
}
