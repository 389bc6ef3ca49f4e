/*
 * Makes the console's first decisions through IConsoleSystem only. CheckOtherInstances tests the
 * installer marker, then takes the console's mutex, sets the KvActive marker, and takes the
 * student program's mutex or ends that program. InitProgramMode sets the mode globals from the
 * invoked name, KvOnly and the program INI file. ConsoleActiveMarker remembers whether it set the
 * marker, so the value is deleted at most once.
 */
#include "console/startup/StartupChecks.h"

#include "base/IniFile.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "console/startup/ConsoleSystem.h"
#include "console/startup/ProgramMode.h"
#include "console/startup/StartupConstants.h"
#include "schooldata/AppPaths.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/RoomComputers.h"
#include "schooldata/VandelRegistry.h"

#include <exception>

void ConsoleActiveMarker::Set() {
    // m_set is raised whether or not the write succeeded, so Clear still tries the delete.
    SetConsoleActiveMarker(m_system, true);
    m_set = true;
}

void ConsoleActiveMarker::Clear() {
    if (!m_set)
        return;
    // Lowered before deleting, so a second Clear does nothing.
    m_set = false;
    SetConsoleActiveMarker(m_system, false);
}

bool IsInstallerActive(IConsoleSystem& system) { return system.ReadMubDword(kRegValueMubActive, 0) == 1; }

bool IsKvOnly(IConsoleSystem& system) { return system.RegReadVandelDword(kRegValueKvOnly, 0) == 1; }

void SetConsoleActiveMarker(IConsoleSystem& system, bool on) {
    // A user without rights to the machine's registry cannot write the
    // marker; the console runs all the same, as it always did.
    const bool done =
        on ? system.RegWriteVandelDword(kRegValueKvActive, 1) : system.RegDeleteVandelValue(kRegValueKvActive);
    if (!done)
        LogWarning("SetConsoleActiveMarker( %d) failed\n", on ? 1 : 0);
}

bool CheckOtherInstances(IConsoleSystem& system, ConsoleActiveMarker& marker) {
    // The installer is checked first, so while it runs the console never takes its mutex.
    if (IsInstallerActive(system)) {
        LogInfo("%s", kLogInstallerActive);
        return true;
    }
    if (!system.CreateServerMutex()) {
        LogInfo("%s", kLogConsoleActive);
        return true;
    }
    marker.Set();
    // The marker is already set here, so a console that ends over the student program still has it
    // deleted by the marker object.
    if (system.CreateCommonMutex())
        return false;
    LogInfo("%s", kLogStudentActive);
    return !EndStudentProgram(system);
}

bool EndStudentProgram(IConsoleSystem& system) {
    // A mutex that can be taken needs no termination; after the termination one more try decides.
    if (system.CreateCommonMutex())
        return true;
    system.TerminateProcessByName(kStudentProgramName, kStudentProgramEndWaitMs);
    return system.CreateCommonMutex();
}

bool IsKvProgramName(const std::string& invokedName) {
    std::string lower = invokedName;
    // Lowers only A to Z, so the match ignores the case of ASCII letters.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower.find(kKvProgramNamePart) != std::string::npos;
}

bool InitProgramMode(IConsoleSystem& system) {
    // Reset first, so the station settings start from their defaults on every call.
    glbStationMode = false;
    glbImportFile.clear();
    glbKvMode = IsKvProgramName(system.InvokedProgramName());
    bool goOn = true;
    if (glbKvMode)
        LogInfo("%s", kLogInitKv);
    else
        goOn = ReadProgramIni(system);
    // The room functions of the school data keep an imported room as it is.
    SetRoomComputersImported(glbStationMode);
    return goOn;
}

std::string StationFolder() { return AddBackslash(NativePath(ExpandEnvVars(kStationFolder))); }

bool ReadProgramIni(IConsoleSystem& system) {
    // Reached only when the name did not select Kv mode, so here KvOnly alone sets it, and then
    // the program ends after the box.
    glbKvMode = IsKvOnly(system);
    if (glbKvMode) {
        FlaggedBox(kKvOnlyCaption, kKvOnlyText, kKvOnlyBoxFlags);
        return false;
    }
    LogInfo("%s", kLogInitFull);
    try {
        // A missing file is no failure: every key then reads its default.
        IniFile ini;
        ini.Load(system.ProgramIniPath());
        // Only the integer 1 turns the station mode on; any other value or a missing key leaves it
        // off.
        glbStationMode = ini.ReadInteger(kStationSection, kStationEnabledKey, 0) == 1;
        if (glbStationMode) {
            // Used as written: a relative name is taken from the current folder.
            glbImportFile = ini.ReadString(kStationSection, kStationImportFileKey, "");
            if (glbImportFile.empty())
                glbImportFile = StationFolder() + kStationDefaultImportFile;
        }
        return true;
    } catch (const std::exception& e) {
        LogError("ReadProgramIni: %s\n", e.what());
    } catch (...) {
        LogError("ReadProgramIni failed\n");
    }
    // Reached only after an exception, which ends the start-up.
    return false;
}
