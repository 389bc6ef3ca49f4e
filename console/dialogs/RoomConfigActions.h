#pragma once
// The work behind the room configuration dialog, free of widgets: listing,
// adding, deleting and importing the room's computers, with the messages the
// teacher sees.

#include <functional>
#include <string>
#include <vector>

class IRoomConfigStore;

// Called with each computer name that belongs in the dialog's list.
using ComputerAdded = std::function<void(const std::string& name)>;

// The room's computer names in configuration order, empty names skipped.
std::vector<std::string> RoomComputerNames(const IRoomConfigStore& store);

// Adds the trimmed name with its MAC list and saves; the trimmed name when
// the computer is in the room afterwards, "" for an empty name or a failure.
std::string AddRoomComputer(IRoomConfigStore& store, const std::string& name, const std::string& macText);

// Removes each computer from the room, then saves the configuration.
void DeleteRoomComputers(IRoomConfigStore& store, const std::vector<std::string>& names);

// Adds the computers of the lines "<computer>=<MAC list>" and tells the
// teacher how many were imported (or that there were none). The number of
// lines, -1 when adding failed with an exception.
int ImportComputers(IRoomConfigStore& store, const std::vector<std::string>& lines, const ComputerAdded& added);

// Reads the file with the reader its extension selects (".ini" or ".csv",
// without regard to case; any other cannot be read) and imports its lines.
// The import's result, or -1 after telling the teacher that the file could
// not be read.
int ImportRoomComputerFile(IRoomConfigStore& store, const std::string& path, const ComputerAdded& added);
