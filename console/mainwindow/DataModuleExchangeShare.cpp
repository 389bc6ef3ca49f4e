#include "console/mainwindow/DataModuleExchangeShare.h"

#include "base/Logger.h"
#include "classroom/NetworkIdentity.h"
#include "schooldata/DataModule.h"

std::string TDataModuleExchangeShare::GetNetShareDir() {
    return glbDataModule ? glbDataModule->GetNetShareDir() : std::string();
}

bool TDataModuleExchangeShare::CreateNetShare(const std::string& shareName, const std::string& folder) {
    if (!glbDataModule) {
        LogError("CreateNetShare: no data module");
        return false;
    }
    return glbDataModule->CreateNetShare(shareName, folder);
}

bool TDataModuleExchangeShare::ConnectNetShare(const std::string& networkPath, const std::string& linkFileName) {
    if (!glbDataModule) {
        LogError("ConnectNetShare: no data module");
        return false;
    }
    return glbDataModule->ConnectNetShare(networkPath, linkFileName);
}

void TDataModuleExchangeShare::DeleteShareLinks() {
    if (glbDataModule) glbDataModule->DeleteShareLinks();
}

std::string TDataModuleExchangeShare::ComputerName() { return OwnNetworkIdentity().computerName; }
