#include "configeditor/startup/EditorApplication.h"

#include "base/Logger.h"
#include "configeditor/mainwindow/ConfigTexts.h"
#include "configeditor/mainwindow/MainConfigForm.h"
#include "configeditor/startup/EditorHooks.h"
#include "platform/TerminationSignals.h"
#include "schooldata/DataModule.h"
#include "schooldata/MessageBoxes.h"
#include "ui/GuardedApplication.h"
#include "ui/QtMessageBoxPresenter.h"

#include <QSocketNotifier>
#include <QTimer>

#include <clocale>
#include <exception>
#include <memory>

namespace {

TMainConfigForm* g_mainWindow = nullptr;  // main thread; set while the window lives

// Once the program is asked to end, no box waits for a click: each gets the
// answer of a box closed without a choice.
class EndingAwareBoxes : public MessageBoxPresenter {
public:
    explicit EndingAwareBoxes(MessageBoxPresenter& inner) : m_inner(inner) {}
    int ShowMessageBox(const MessageBoxRequest& request) override {
        LogInfo("MessageBox( %s): %s", request.caption.c_str(), request.text.c_str());
        if (plat::TerminationRequested())
            return QtMessageBoxPresenter::DefaultResult(request.flags);
        return m_inner.ShowMessageBox(request);
    }

private:
    MessageBoxPresenter& m_inner;
};

// Ends the program in its normal order from inside the event loop: open
// boxes first, then the main window, then the loop.
void EndOnRequest() {
    static bool ending = false;
    if (ending)
        return;
    ending = true;
    LogInfo("Termination requested (signal %d): the program ends", plat::LastTerminationSignal());
    CloseWindowsAndLeaveLoop(g_mainWindow);
}

void RunForms(TGuardedApplication& app) {
    TglbDataModule dataModule(EditorDataModuleHooks());
    auto mainWindow = std::make_unique<TMainConfigForm>();
    g_mainWindow = mainWindow.get();
    mainWindow->show();
    // A request that came during the start-up is not lost: exec() would
    // forget an exit asked for before it ran.
    if (plat::TerminationRequested())
        QTimer::singleShot(0, &app, EndOnRequest);
    app.exec();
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

    QSocketNotifier* watcher = nullptr;
    if (const int fd = plat::TerminationSignalFd(); fd != -1) {
        watcher = new QSocketNotifier(fd, QSocketNotifier::Read, &app);
        QObject::connect(watcher, &QSocketNotifier::activated, &app, [] {
            plat::DrainTerminationSignalFd();
            EndOnRequest();
        });
    }

    QtMessageBoxPresenter qtBoxes;
    EndingAwareBoxes boxes(qtBoxes);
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
