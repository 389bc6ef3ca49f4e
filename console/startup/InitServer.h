#pragma once
// The console's start-up hook, run by the shared data module's constructor:
// room name, data folder, configuration documents, the station import, the
// school files, the student list, a default school when none exists, and the
// student handlers. A start-up that cannot go on throws StartupAbort, which
// main() turns into the exit code after cleaning up.

#include <cstdint>
#include <functional>
#include <string>

class ConsoleContext;
class IConsoleSystem;

// Not derived from std::exception, so that no handler meant for faults
// swallows it on its way to main().
struct StartupAbort {
    int exitCode;
};

// The splash window as the start-up sees it. The waits keep each step's text
// readable; they do nothing while no splash is shown.
class IStartupProgress {
public:
    virtual ~IStartupProgress() = default;
    virtual void ShowSplash(const std::string& modeWord) = 0;
    virtual void ShowSplashProgress(const std::string& text) = 0;
    virtual void SplashWaitUntil(uint64_t tickMs) = 0;
    // Milliseconds of a monotonic clock.
    virtual uint64_t TickCount() = 0;
};

// The context makes the school files and the student list; initCommandHandler
// registers the student handlers, last.
void InitServer(IConsoleSystem& system, IStartupProgress& progress, ConsoleContext& context,
                const std::function<void()>& initCommandHandler);

// The first non-empty of the registry values Raum (VANDEL), Room (MUB),
// Gruppe (VANDEL) and Group (MUB); "" when all are empty.
std::string FindRegistryRoomName(IConsoleSystem& system);
// The system configuration's Raum, glbRoomName when it has none.
std::string GetSystemRoomName();
// Station mode: the current room's computers replaced from glbImportFile.
// The file is read before anything changes, so a missing or empty file
// leaves the system configuration as it was. False (after an error box) ends
// the start-up.
bool ImportStationComputers();
// Writes the school "Schule" with the class "Klasse" and its three exchange
// folders below folder. A Schule.xml already there (one the school scan could
// not read) is kept as "Schule.xml.bad" first. False after an error box.
bool CreateDefaultSchool(const std::string& folder);
