#include "console/startup/EditorWaitStarter.h"

#include "base/Logger.h"
#include "base/Process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

namespace {

// The process's descriptor says when it ends; the timer only guards against
// an end that the notifier could miss.
constexpr int kEndCheckMs = 1000;

}  // namespace

EditorWaitStarter::EditorWaitStarter() : m_previous(SetProgramStarter(this)) {}

EditorWaitStarter::~EditorWaitStarter() { SetProgramStarter(m_previous); }

bool EditorWaitStarter::Start(const std::string& path, const std::string& parameters, bool wait) {
    if (!wait)
        return DefaultProgramStarter().Start(path, parameters, false);
    CProcess process;
    if (!process.Run(path, parameters, "", "", "", "", ""))
        return false;
    if (process.ProcessFd() < 0 || QCoreApplication::instance() == nullptr) {
        while (process.Wait(kEndCheckMs)) {
        }
        return true;
    }
    QEventLoop loop;
    QSocketNotifier ended(process.ProcessFd(), QSocketNotifier::Read);
    QObject::connect(&ended, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!process.Wait(0))
            loop.quit();
    });
    check.start(kEndCheckMs);
    // Input waits in the queue and goes to the disabled windows afterwards,
    // which drop it; painting, timers and the end of the program go on.
    if (process.Wait(0))
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    ended.setEnabled(false);
    if (process.Wait(0))
        LogInfo("EditorWaitStarter: the console ends while %s still runs", path.c_str());
    return true;
}
