#pragma once
// The console's first decisions, before any window exists: whether it may
// run at all (installer, another console, the student program on this PC)
// and in which mode (full console, Kv mode, station mode).

#include <string>

class IConsoleSystem;

// The registry value KvActive, set once the console holds its own mutex and
// deleted again when this object goes, on every way out of the program.
class ConsoleActiveMarker {
public:
    explicit ConsoleActiveMarker(IConsoleSystem& system) : m_system(system) {}
    ~ConsoleActiveMarker() { Clear(); }
    ConsoleActiveMarker(const ConsoleActiveMarker&) = delete;
    ConsoleActiveMarker& operator=(const ConsoleActiveMarker&) = delete;

    void Set();
    // Deletes the value when this object set it.
    void Clear();
    bool IsSet() const { return m_set; }

private:
    IConsoleSystem& m_system;
    bool m_set = false;
};

// The installer's marker Active is 1.
bool IsInstallerActive(IConsoleSystem& system);
// KvOnly is 1: the full console is disabled on this PC.
bool IsKvOnly(IConsoleSystem& system);
// On: KvActive := 1; off: KvActive deleted.
void SetConsoleActiveMarker(IConsoleSystem& system, bool on);

// True when the program must end: an installer runs, another console holds
// the console's mutex, or the student program's mutex stays taken after the
// student program was asked to end. Sets the marker once the console's own
// mutex is held.
bool CheckOtherInstances(IConsoleSystem& system, ConsoleActiveMarker& marker);
// True when the console holds the student program's mutex afterwards.
bool EndStudentProgram(IConsoleSystem& system);

// The name the program was started under selects the Kv mode.
bool IsKvProgramName(const std::string& invokedName);
// Sets glbKvMode, glbStationMode and glbImportFile; false when the program
// must end.
bool InitProgramMode(IConsoleSystem& system);
// The full console's part of InitProgramMode: KvOnly, then section
// "OrvStation" of the program INI file.
bool ReadProgramIni(IConsoleSystem& system);
// The station folder: "%LOGONSERVER%/orv_freigabe/ORV-Station/Config/" with
// its variables expanded.
std::string StationFolder();
