#pragma once
// The import of a room's student computers from the files that a school's
// station administration keeps: INI files with one section "RUPC." + name per
// computer, and ";"-separated CSV tables with a header line. Both readers
// produce lines "<computer>=<MAC list>" in file order (doubles kept, the MAC
// list as written) for the computers of this teacher PC's room, and both set
// glbRoomName when the file names the room of this PC itself.
//
// Names and keys are compared without regard to case (a-z and ä, ö, ü).
// Everything here runs on the main thread. It is the teacher console's, kept
// beside the room functions because it needs nothing of the console.

#include <string>
#include <vector>

class CCSV;
class IniFile;

inline constexpr const char* kRoomPcSectionPrefix = "RUPC.";
inline constexpr const char* kIniRoomKey = "ROOM";
inline constexpr const char* kIniNoJolKey = "NoJOL";
inline constexpr const char* kIniLogonPcKey = "JOL_LOGONPC";
inline constexpr const char* kIniComputerKey = "COMPUTER";
inline constexpr const char* kIniMacKey = "MAC_ADDRESSES";
inline constexpr char kRoomCsvSeparator = ';';

// Column aliases of the CSV table, in the order in which they are tried.
inline constexpr const char* kCsvComputerAliases[] = {
    "COMPUTER", "COMPUTERS", "COMPUTERNAME", "COMPUTER-NAME", "COMPUTER NAME",
    "PC",       "PCS",       "PCNAME",       "PC NAME",       "PC-NAME",
};
inline constexpr const char* kCsvRoomAliases[] = {
    "RAUM", "ROOM", "RÄUME", "PC-RÄUME", "COMPUTERRÄUME", "ROOMS", "GRUPPE", "GROUP", "GROUPS",
};
inline constexpr const char* kCsvMacAliases[] = {"MAC", "MAC_ADDRESSES"};

// -1 when the file cannot be read; otherwise ReadIniRoomComputers.
int ReadIniRoomComputerFile(std::vector<std::string>* list, const std::string& path);
// -1 without a list or reader; 0 when no candidate section is left (sections
// "RUPC." + name other than this PC's own and without NoJOL=1); otherwise the
// number of candidates + 1, also when none of them belongs to the room.
int ReadIniRoomComputers(std::vector<std::string>* list, const IniFile* ini);

// -1 for an empty path or a file that cannot be loaded; otherwise
// ReadCsvRoomComputers.
int ReadCsvRoomComputerFile(std::vector<std::string>* list, const std::string& path);
// -1 without a list; 0 when the header lacks the computer or the room column;
// otherwise the number of lines added.
int ReadCsvRoomComputers(std::vector<std::string>* list, const CCSV* table);

// Reads the file with the reader its extension selects (".csv" the table,
// anything else the INI reader), as above.
int ReadRoomComputerFile(std::vector<std::string>* list, const std::string& path);

// Removes every computer element of the current room (glbRoomName) from the
// system configuration; other rooms keep theirs. Does not save.
void RemoveRoomComputers();

// Replaces the current room's computers by the lines of a reader: the room's
// computers are removed, then each line's computer is added (the first of
// doubles wins), also in station mode. A room element is made only where
// AddComputerNode would make one. Does not save. Returns the number of
// computers in the room afterwards, -1 without a system configuration.
int ReplaceRoomComputers(const std::vector<std::string>& lines);

// The whole import of one file: read and checked first; only a result above
// 0 replaces the current room's computers and saves the system
// configuration, so a missing, unreadable or empty file changes nothing.
// Returns the reader's result, -1 when the save fails.
int ImportRoomComputerFile(const std::string& path, std::vector<std::string>* lines = nullptr);
