/*
 * Runs the console's start-up steps in a fixed order under the splash: room name from the
 * registry, data folders, configuration documents, the station import, then the school files and
 * student list made by the context, a default school when the scan finds none, and last the
 * student handlers. The steps show a progress text and then wait until their step time has passed
 * since they began, so fast steps stay readable. A step that cannot go on throws StartupAbort with
 * its exit code.
 */
#include "console/startup/InitServer.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "base/RegKey.h"
#include "base/StringFunctions.h"
#include "console/startup/ConsoleContext.h"
#include "console/startup/ConsoleSystem.h"
#include "console/startup/ProgramMode.h"
#include "console/startup/StartupConstants.h"
#include "schooldata/AppPaths.h"
#include "schooldata/AtomicFile.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/RoomComputers.h"
#include "schooldata/RoomImport.h"
#include "schooldata/SettingsCatalogue.h"
#include "schooldata/VandelRegistry.h"

#include <vector>

namespace {

void WarnWhenRoomsDiffer(const std::string& registryRoom) {
    // The list shows the registry's room while a session advertises the
    // system setting's; say so, because students then see another room.
    const std::string systemRoom = ReadSettingText(settings::Raum);
    // Silent when either side is empty, so only two named rooms that differ, ignoring case, are
    // reported.
    if (!registryRoom.empty() && !systemRoom.empty() && !SameTextNoCase(registryRoom, systemRoom))
        LogWarning("InitServer: room '%s' of the registry differs from room '%s' of the system configuration\n",
                   registryRoom.c_str(), systemRoom.c_str());
}

}  // namespace

// Each later source is read only while the room is still empty; e.g. Raum empty and Room set means
// Gruppe and Group are never read.
std::string FindRegistryRoomName(IConsoleSystem& system) {
    std::string room = system.RegReadVandelString(kRegValueRaum, "");
    if (room.empty())
        room = system.ReadMubString(kRegValueMubRoom, "");
    if (room.empty())
        room = system.RegReadVandelString(kRegValueGruppe, "");
    if (room.empty())
        room = system.ReadMubString(kRegValueMubGroup, "");
    return room;
}

// InitServer calls this only when glbRoomName is empty, so with no Raum setting the result stays
// "".
std::string GetSystemRoomName() { return ReadSettingTextOr(settings::Raum, glbRoomName); }

void InitServer(IConsoleSystem& system, IStartupProgress& progress, ConsoleContext& context,
                const std::function<void()>& initCommandHandler) {
    // In Kv mode no splash is created here, so with the splash functions the later progress texts
    // and waits do nothing.
    if (!glbKvMode)
        progress.ShowSplash(kSplashModeWord);
    const uint64_t t0 = progress.TickCount();
    if (!glbKvMode)
        progress.ShowSplashProgress(kProgressInit);
    // Registry only at this point; the system configuration's room is used after LoadConfigs, and
    // only when this is empty.
    glbRoomName = FindRegistryRoomName(system);
    progress.SplashWaitUntil(t0 + kSplashStepMs);

    const uint64_t t1 = progress.TickCount();
    progress.ShowSplashProgress(kProgressDataDir);
    setupApplicationDirectorys();
    progress.SplashWaitUntil(t1 + kSplashStepMs);

    uint64_t t2 = progress.TickCount();
    progress.ShowSplashProgress(kProgressConfig);
    if (!LoadConfigs())
        throw StartupAbort{kExitConfigsNotLoaded};
    WarnWhenRoomsDiffer(glbRoomName);
    if (glbRoomName.empty())
        glbRoomName = GetSystemRoomName();

    // Runs after the room name is settled; the import's warning names glbRoomName.
    if (!ImportStationComputers())
        throw StartupAbort{kExitStationImportFailed};

    // SchoolFiles() and StudentList() are valid only from here on.
    context.CreateSchoolsAndStudents();

    LogDebug("%s", kLogCheckSchools);
    TKemXml& schools = context.SchoolFiles();
    schools.ScanSchulen();
    if (schools.GetSchuleCount() == 0) {
        progress.ShowSplashProgress(kProgressCreateSchool);
        // Creating a school restarts the step clock with extra time: at tick 1000 the final wait
        // lasts until 1000 + kSplashCreateSchoolMs + kSplashLastStepMs.
        t2 = progress.TickCount() + kSplashCreateSchoolMs;
        if (!CreateDefaultSchool(glbSchulenDir))
            throw StartupAbort{kExitDefaultSchoolFailed};
    }
    // Without a new school this waits from t2, the start of the configuration step.
    progress.SplashWaitUntil(t2 + kSplashLastStepMs);

    // The handlers go in last, once a school exists; an empty function skips them.
    if (initCommandHandler)
        initCommandHandler();
}

bool ImportStationComputers() {
    // Decided before anything else, so that the answer does not change
    // between the check and the read.
    const bool exists = !glbImportFile.empty() && IsExistingFile(glbImportFile);
    // Runs on every path, Kv mode included, before any early return.
    LoadSystemConfig();
    if (glbKvMode)
        return true;
    // Outside station mode a missing file is no error, while an existing one is still imported.
    if (!glbStationMode && !exists)
        return true;

    std::string text;
    if (!exists) {
        FormatString(text, kImportFileMissingFormat, glbImportFile.c_str());
        ErrorBox(text, true);
        return false;
    }
    // The file is read whole before the room changes: a share that cannot
    // be read right now must not empty the room's computer list.
    std::vector<std::string> lines;
    const int count = ReadIniRoomComputerFile(&lines, glbImportFile);
    // A storing failure is only logged and the start-up goes on.
    if (count > 0) {
        if (ReplaceRoomComputers(lines) < 0 || !SaveSystemConfig())
            LogError("ImportStationComputers( '%s') could not store the computers\n", glbImportFile.c_str());
        else if (lines.empty())
            LogWarning("ImportStationComputers( '%s'): no computers for room '%s'\n", glbImportFile.c_str(),
                       glbRoomName.c_str());
    }
    // In station mode a missing, unreadable or empty file ends the start-up, with the system
    // configuration left as it was.
    if (glbStationMode && count <= 0) {
        FormatString(text, kNoStationComputersFormat, glbImportFile.c_str());
        ErrorBox(text, true);
        return false;
    }
    return true;
}

bool CreateDefaultSchool(const std::string& folder) {
    const std::string school = AddBackslash(folder) + kDefaultSchoolFolder + "/";
    const std::string file = school + kSchuleFileName;
    const std::string klasse = school + kDefaultClassFolder;
    // Short-circuits: the first folder that cannot be made skips the rest, the keep and the write.
    bool ok = EnsureDirectory(AusteilenDir(klasse)) && EnsureDirectory(EinsammelnDir(klasse)) &&
              EnsureDirectory(ZurueckgebenDir(klasse));
    // Only a school file that the scan could not read is found here; it
    // holds a school's members and must survive the template.
    if (ok && IsExistingFile(file)) {
        const std::string kept = KeepDamagedFile(file);
        // An empty name from KeepDamagedFile counts as failure, so the template never replaces the
        // unreadable file.
        ok = !kept.empty();
        if (ok)
            LogWarning("CreateDefaultSchool: unreadable '%s' kept as '%s'\n", file.c_str(), kept.c_str());
    }
    std::string error;
    if (ok)
        ok = WriteFileAtomically(file, kDefaultSchoolTemplate, &error);
    if (ok)
        return true;
    LogError("CreateDefaultSchool( '%s') failed %s\n", file.c_str(), error.c_str());
    ErrorBox(std::string(kDefaultSchoolFailedBegin) + file + kDefaultSchoolFailedEnd, true);
    return false;
}
