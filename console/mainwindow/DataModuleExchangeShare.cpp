/*
 * Passes each exchange-share call straight to the data module given at construction. Only the
 * computer's name comes from the network identity instead.
 */
#include "console/mainwindow/DataModuleExchangeShare.h"

#include "classroom/NetworkIdentity.h"
#include "schooldata/DataModule.h"

std::string DataModuleExchangeShare::GetNetShareDir() { return m_dataModule.GetNetShareDir(); }

bool DataModuleExchangeShare::CreateNetShare(const std::string& shareName, const std::string& folder) {
    return m_dataModule.CreateNetShare(shareName, folder);
}

bool DataModuleExchangeShare::ConnectNetShare(const std::string& networkPath, const std::string& linkFileName) {
    return m_dataModule.ConnectNetShare(networkPath, linkFileName);
}

void DataModuleExchangeShare::DeleteShareLinks() { m_dataModule.DeleteShareLinks(); }

// Asked of OwnNetworkIdentity on every call and never stored in this object.
std::string DataModuleExchangeShare::ComputerName() { return OwnNetworkIdentity().computerName; }
