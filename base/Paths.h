#pragma once
// The base library's path vocabulary: %NAME% expansion, path text helpers, the
// paths derived from the program's own file and the named special folders.
// No state, no exceptions, callable from any thread.
//
// Local paths use "/". The text helpers also accept "\" on input, because
// configured and stored values may come from older installations, and emit
// "/". They must not be given names that arrive from the network before those
// are cut to their last component.

#include <string>

// Every %NAME% reference replaced by the variable's value; a reference to an
// undefined name is removed, "%%" is kept. Values are expanded again, with at
// most 99 replacements in all, so a value that refers to itself ends. Call it
// where a configured path is read, never on literal names: a file named
// "100%_x%.txt" would lose a part.
std::string ExpandPath(const std::string& text);

// The value of one variable: PROGRAMFILES32 is ProgramFiles(x86), else
// ProgramFiles; names are looked up exactly, then without regard to case; a
// few Windows names that Linux does not set (USERPROFILE, HOMEDRIVE, HOMEPATH,
// TEMP, TMP, APPDATA, LOCALAPPDATA, PROGRAMDATA, ALLUSERSPROFILE,
// COMPUTERNAME, USERNAME) stand for their Linux places when absent.
// defaultValue when the name is empty or unknown.
std::string GetPathVariable(const std::string& name, const std::string& defaultValue);

// ExpandPath, then every "/" made "\": the form of registry key paths.
std::string NormalizePath(const std::string& text);

// Every "\" made "/".
std::string NativePath(const std::string& path);

// Without trailing "/" or "\"; a path made only of separators keeps one "/"
// (the root folder).
std::string TrimTrailingSlashes(const std::string& path);

// TrimTrailingSlashes followed by one "/"; the empty path stays empty.
std::string AddBackslash(const std::string& path);

// The part before the last separator; "" when there is none. Not expanded.
std::string ExtractDirectory(const std::string& path);

// The part after the last separator.
std::string ExtractFileName(const std::string& path);

// The path with the extension of its last component replaced by extension
// (given without the dot), or ".extension" appended when the name has none.
std::string ReplaceExtension(const std::string& path, const std::string& extension);

// The running program's full path (see plat::ExecutablePath for overrides).
std::string ModuleFileName();
// The folder of the programs we start, with a trailing "/": $ORV_PROGRAM_DIR
// when set, else the program's own folder; "" when neither is known.
std::string ModuleDirectory();
// The program INI file and default log file beside the program:
// OrvVandelL -> OrvVandelL.ini, x.exe -> x.ini. "" when the path is unknown.
std::string ModuleIniPath();
std::string ModuleLogPath();

// The folder for a keyword of the Windows special-folder names (MYDOCUMENTS,
// DESKTOP, TEMPDIR, COMMON_APPDATA, ...), compared without regard to case.
// False, with out "", for an unknown keyword. A known keyword gives true also
// when it has no Linux place (out ""). TEMPDIR and TMPDIR end in "/". With
// create, a missing folder is made with its parents.
bool GetNamedFolder(std::string& out, const std::string& keyword, bool create = false);

// Whether the system is at least the given Windows version, for callers that
// choose between an older and a newer way by it (a started program gets the
// user's default desktop on newer systems). Every Linux this system runs on
// offers what the newer ways need, so the answer is always true.
bool IsWindowsVersionAtLeast(unsigned major, unsigned minor, unsigned servicePackMajor);
bool IsVistaOrLater();

// The name of the system's edition: the distribution's variant or pretty
// name from os-release (for example "Debian GNU/Linux 12 (bookworm)"),
// "Linux" when none is found. Linux has no Windows-style editions.
std::string GetEditionName();

// This computer's short host name, "" on failure.
std::string GetLocalComputerName();
