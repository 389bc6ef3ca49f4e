// The configuration editor OrvVandelK: schools, classes and students of the
// school files, with their folders. The console starts it with the data
// folder ("/path=") and waits for it to end.

#include "base/AutoLogger.h"
#include "base/LogIntf.h"
#include "configeditor/startup/EditorApplication.h"
#include "platform/TerminationSignals.h"
#include "schooldata/AppPaths.h"

int main(int argc, char** argv) {
    // Everything after this reads the program's names and "/path=" from it.
    SetProgramArguments(argc, argv);
    // A signal from now on ends the program through its event loop, in order.
    plat::InstallTerminationSignals();
    // The log writer first, then its outputs; the AutoLogger goes last, so
    // "--- LogEnd" is the log's last record.
    GlobalLogIntf();
    AutoLogger autoLogger;
    return RunEditor(argc, argv);
}
