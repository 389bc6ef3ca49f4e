/*
 * Implements the room configuration store. Computer calls go to the data module; room selection,
 * saving and the file imports go to the free configuration functions.
 */
#include "console/dialogs/DataModuleRoomConfigStore.h"

#include "schooldata/ConfigFiles.h"
#include "schooldata/DataModule.h"
#include "schooldata/RoomComputers.h"
#include "schooldata/RoomImport.h"

bool DataModuleRoomConfigStore::GetComputerName(int index, std::string& name) const {
    return m_dataModule.GetComputerName(index, name);
}

bool DataModuleRoomConfigStore::AddComputer(const std::string& name, const std::string& macText, bool save) {
    return m_dataModule.AddComputer(name, macText, save);
}

void DataModuleRoomConfigStore::DeleteComputer(const std::string& name) { m_dataModule.DeleteComputer(name); }

// An empty room name means this PC's current room.
bool DataModuleRoomConfigStore::GetRoomSelection() const { return ::GetRoomSelection(""); }
bool DataModuleRoomConfigStore::SetRoomSelection(bool on) { return ::SetRoomSelection(on, ""); }

bool DataModuleRoomConfigStore::SaveSystemConfig() { return ::SaveSystemConfig(); }

// The free readers take the vector by pointer; their count or status is returned unchanged.
int DataModuleRoomConfigStore::ReadIniRoomComputerFile(std::vector<std::string>& lines, const std::string& path) {
    return ::ReadIniRoomComputerFile(&lines, path);
}

int DataModuleRoomConfigStore::ReadCsvRoomComputerFile(std::vector<std::string>& lines, const std::string& path) {
    return ::ReadCsvRoomComputerFile(&lines, path);
}
