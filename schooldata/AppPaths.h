#pragma once
// The data folder and the paths derived from it, shared by both programs.
//
// The data folder is, first hit wins: the value of the command-line switch
// "/path=", the folder "ORV/Vandel" on the first removable medium that holds
// it, or "ORV/Vandel" in the user's home folder. Local paths use "/". The
// globals are set once at start-up, before any other thread runs, and only
// read afterwards.

#include <string>
#include <vector>

// The data folder, without a trailing "/".
extern std::string glbDataDir;
// glbDataDir + "/Schulen": one sub-folder per school.
extern std::string glbSchulenDir;
// The per-program settings document: glbDataDir + "/" + the program's base
// name + ".xml" (OrvVandelL.xml, OrvVandelK.xml, OrvKv.xml).
extern std::string ApplicationConfigXML;
// The system configuration: the common application data + "/ORV/Vandel/OrvVandel.xml".
extern std::string SystemConfigXML;
// The configuration editor that the console starts, in the program folder.
extern std::string glbConfigProgram;
// This teacher PC's room and the INI value DefaultPath; set by the console's
// start-up.
extern std::string glbRoomName;
extern std::string glbDefaultPath;

inline constexpr const char* kPathSwitch = "/path=";
inline constexpr const char* kDataSubFolder = "ORV/Vandel";
inline constexpr const char* kSchulenFolderName = "Schulen";
inline constexpr const char* kConfigProgramName = "OrvVandelK";
inline constexpr const char* kSystemConfigFileName = "OrvVandel.xml";
inline constexpr const char* kSettingsExtension = ".xml";
// A ":"-separated list of folders whose mount points are searched for the
// data folder in place of /media and /run/media.
inline constexpr const char* kRemovableRootsVariable = "ORV_REMOVABLE_ROOTS";
inline constexpr const char* kDefaultRemovableRoots = "/media:/run/media";

// The program's own command line: argv[0] as it was invoked (a link named
// OrvKv keeps that name) and the arguments after it. Set by main() before
// anything else reads it; until then there are no arguments and the name is
// that of the executable file.
void SetProgramArguments(int argc, const char* const* argv);
void SetProgramArguments(const std::string& invokedPath, const std::vector<std::string>& arguments);
// The name the program was started under, without its folder.
std::string ProgramInvokedName();

// The rest of the first argument that starts with prefix, compared without
// regard to ASCII case; the rest keeps its case (file names depend on it).
// "" when no argument matches.
std::string GetSwitchValue(const std::string& prefix);
// The value of "/path=" without double quotes and without a trailing
// separator, made absolute when relative; "" when the switch is absent.
std::string GetPathSwitch();
// "<mount point>/ORV/Vandel" of the first mount point, in path order, below
// the removable-media roots that holds that folder; "". A mount point is a
// folder directly in a root (/media/STICK) or one level deeper
// (/media/<user>/STICK); the roots themselves are never taken.
std::string FindRemovableDataDir();
// "$HOME/ORV/Vandel" (the passwd home folder when HOME is unset); "" when no
// home folder is known. The folder need not exist.
std::string GetHomeDataDir();
// The data folder by the rules above, without a trailing "/".
std::string GetDataDir();

// The base name of the program file: its name cut at the first occurrence of
// its own extension (OrvVandelL -> OrvVandelL, Test.exe.exe -> Test).
std::string ProgramBaseName(const std::string& fileName);

// Sets glbConfigProgram, glbDataDir, glbSchulenDir and ApplicationConfigXML
// and makes the schools folder (a failure there surfaces when the documents
// are created). False, logged, when no data folder could be determined.
bool setupApplicationDirectorys();
// Sets SystemConfigXML and makes its folder.
void SetSystemConfigPath();

// Every %NAME% reference replaced by the variable's value; a reference to an
// unknown variable is left as written. Text without "%" comes back unchanged.
std::string ExpandEnvVars(const std::string& text);
