/*
 * An adapter that meets IRoomConfigStore over a data module it only refers to. The data module
 * must therefore outlive the store, since every call forwards through that reference.
 */
#pragma once
// The room configuration dialog's store over the program's shared data
// module and the system configuration.

#include "console/dialogs/RoomConfigStore.h"

class TglbDataModule;

class DataModuleRoomConfigStore : public IRoomConfigStore {
public:
    explicit DataModuleRoomConfigStore(TglbDataModule& dataModule) : m_dataModule(dataModule) {}

    bool GetComputerName(int index, std::string& name) const override;
    bool AddComputer(const std::string& name, const std::string& macText, bool save) override;
    void DeleteComputer(const std::string& name) override;
    bool GetRoomSelection() const override;
    bool SetRoomSelection(bool on) override;
    bool SaveSystemConfig() override;
    int ReadIniRoomComputerFile(std::vector<std::string>& lines, const std::string& path) override;
    int ReadCsvRoomComputerFile(std::vector<std::string>& lines, const std::string& path) override;

private:
    // A reference, not owned; it is never reseated.
    TglbDataModule& m_dataModule;
};
