#pragma once
// The exchange share of the main window's commands over the program's
// shared data module and this computer's network name.

#include "console/mainwindow/MainCommands.h"

class TglbDataModule;

class DataModuleExchangeShare : public IExchangeShare {
public:
    // The data module must outlive this object.
    explicit DataModuleExchangeShare(TglbDataModule& dataModule) : m_dataModule(dataModule) {}

    std::string GetNetShareDir() override;
    bool CreateNetShare(const std::string& shareName, const std::string& folder) override;
    bool ConnectNetShare(const std::string& networkPath, const std::string& linkFileName) override;
    void DeleteShareLinks() override;
    std::string ComputerName() override;

private:
    TglbDataModule& m_dataModule;
};
