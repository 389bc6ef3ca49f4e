#pragma once
// What the room configuration dialog needs of the shared data module: the
// computers of the current room in the system configuration, the room's
// dynamic choice, and the readers of the room-computer import files. The
// program passes an adapter over its data module; tests pass a fake.

#include <string>
#include <vector>

class IRoomConfigStore {
public:
    virtual ~IRoomConfigStore() = default;

    // The name of the room's computer at index; false past the last one.
    virtual bool GetComputerName(int index, std::string& name) const = 0;
    // True when the computer is in the room afterwards (also when it was
    // there already, whose MAC list then stays as it was).
    virtual bool AddComputer(const std::string& name, const std::string& macText, bool save) = 0;
    // Removes the computer; saves when one was removed.
    virtual void DeleteComputer(const std::string& name) = 0;
    virtual bool GetRoomSelection() const = 0;
    // Saves.
    virtual bool SetRoomSelection(bool on) = 0;
    virtual bool SaveSystemConfig() = 0;

    // Lines "<computer>=<MAC list>" of this PC's room appended; the reader's
    // result, below 0 when the file cannot be read.
    virtual int ReadIniRoomComputerFile(std::vector<std::string>& lines, const std::string& path) = 0;
    virtual int ReadCsvRoomComputerFile(std::vector<std::string>& lines, const std::string& path) = 0;
};
