// The teacher console OrvVandelL (and, started as OrvKv, its compact Kv mode).

#include "base/AutoLogger.h"
#include "base/LogIntf.h"
#include "base/WinsockStartup.h"
#include "classroom/KemCmdHandler.h"
#include "console/startup/ConsoleApplication.h"
#include "platform/TerminationSignals.h"
#include "schooldata/AppPaths.h"

int main(int argc, char** argv) {
    // Everything after this reads the program's names from it.
    SetProgramArguments(argc, argv);
    // Before anything can take a lock or a file: a signal from now on ends the
    // program through its event loop, in order, and never half-way.
    plat::InstallTerminationSignals();
    // The order of the start-up: the handler table, the log writer, the
    // network layer, then the log's outputs. The AutoLogger is the last object
    // to go, so "--- LogEnd" is the log's last record.
    glbKemCmdHandler();
    GlobalLogIntf();
    CWinsockStartup::Ensure();
    AutoLogger autoLogger;
    return RunConsole(argc, argv);
}
