#include "console/mainwindow/DataModuleExchangeShare.h"

#include "base/Logger.h"
#include "classroom/NetworkIdentity.h"
#include "schooldata/DataModule.h"

std::string DataModuleExchangeShare::GetNetShareDir() {
    return glbDataModule ? glbDataModule->GetNetShareDir() : std::string();
}

bool DataModuleExchangeShare::CreateNetShare(const std::string& shareName, const std::string& folder) {
    if (!glbDataModule) {
        LogError("CreateNetShare: no data module");
        return false;
    }
    return glbDataModule->CreateNetShare(shareName, folder);
}

bool DataModuleExchangeShare::ConnectNetShare(const std::string& networkPath, const std::string& linkFileName) {
    if (!glbDataModule) {
        LogError("ConnectNetShare: no data module");
        return false;
    }
    return glbDataModule->ConnectNetShare(networkPath, linkFileName);
}

void DataModuleExchangeShare::DeleteShareLinks() {
    if (glbDataModule) glbDataModule->DeleteShareLinks();
}

std::string DataModuleExchangeShare::ComputerName() { return OwnNetworkIdentity().computerName; }
