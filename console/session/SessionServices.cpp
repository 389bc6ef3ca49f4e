#include "console/session/SessionServices.h"

#include "base/Logger.h"
#include "classroom/Advertiser.h"
#include "classroom/DistributionPackage.h"
#include "classroom/KemUserList.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/DataModule.h"

bool TConsoleSessionServices::IsAdvertising() {
    if (m_hooks.isAdvertising) return m_hooks.isAdvertising();
    return glbAdvertiser != nullptr && glbAdvertiser->IsAdvertising();
}

bool TConsoleSessionServices::StartService(const std::string& klasse, const std::string& raum,
                                           const std::vector<std::string>* chosenPcs, bool dynamic) {
    if (m_hooks.startService) return m_hooks.startService(klasse, raum, chosenPcs, dynamic);
    if (glbAdvertiser == nullptr) {
        LogError("StartService: kein Advertiser vorhanden");
        return false;
    }
    return glbAdvertiser->StartService(klasse, raum, chosenPcs ? *chosenPcs : std::vector<std::string>(), dynamic);
}

void TConsoleSessionServices::StopService() {
    if (m_hooks.stopService) m_hooks.stopService();
    else if (glbAdvertiser != nullptr) glbAdvertiser->StopService();
}

void TConsoleSessionServices::StopScreenStreamsAll() {
    if (m_hooks.stopScreenStreamsAll) m_hooks.stopScreenStreamsAll();
    else if (glbKemUserList != nullptr) glbKemUserList->StopScreenStreamsAll();
}

void TConsoleSessionServices::CloseScreenView() {
    if (m_hooks.closeScreenView) m_hooks.closeScreenView();
}

void TConsoleSessionServices::CloseMosaic() {
    if (m_hooks.closeMosaic) m_hooks.closeMosaic();
}

void TConsoleSessionServices::DeleteDistributionPackage() {
    if (m_hooks.deleteDistributionPackage) m_hooks.deleteDistributionPackage();
    else ::DeleteDistributionPackage();
}

void TConsoleSessionServices::SetSchoolName(const std::string& name) {
    if (glbDataModule) glbDataModule->CurrentSchool = name;
    m_schoolName = name;
}

void TConsoleSessionServices::SetClassName(const std::string& name) {
    if (glbDataModule) glbDataModule->CurrentClass = name;
    m_className = name;
}

std::string TConsoleSessionServices::GetSchoolName() {
    return glbDataModule ? glbDataModule->CurrentSchool : m_schoolName;
}

std::string TConsoleSessionServices::GetClassName() {
    return glbDataModule ? glbDataModule->CurrentClass : m_className;
}

std::string TConsoleSessionServices::GetNetShareDir() {
    return glbDataModule ? glbDataModule->GetNetShareDir() : std::string();
}

bool TConsoleSessionServices::CreateClassLinks(const std::string& folder) {
    return glbDataModule ? glbDataModule->CreateClassLinks(folder) : false;
}

void TConsoleSessionServices::DeleteClassLinks() {
    if (glbDataModule) glbDataModule->DeleteClassLinks();
}

void TConsoleSessionServices::DeleteShareLinks() {
    if (glbDataModule) glbDataModule->DeleteShareLinks();
}

std::vector<std::string> TConsoleSessionServices::GetComputerNames() {
    std::vector<std::string> names;
    if (glbDataModule) glbDataModule->GetComputerNames(names);
    return names;
}

void TConsoleSessionServices::StartConfigProgram() {
    if (glbDataModule) glbDataModule->StartConfigProgram();
}

void TConsoleSessionServices::SetShareOpenAll(bool on) {
    if (m_hooks.setShareOpenAll) {
        m_hooks.setShareOpenAll(on);
        return;
    }
    if (glbKemUserList != nullptr) glbKemUserList->SetShareOpenAll(on);
}

void TConsoleSessionServices::SetBlockAll(int type, bool on) {
    if (glbKemUserList) glbKemUserList->SetBlockAll(type, on);
}

void TConsoleSessionServices::DisconnectAllUsers() {
    if (m_hooks.disconnectAllUsers) {
        m_hooks.disconnectAllUsers();
        return;
    }
    CloseScreenView();
    CloseMosaic();
    // Stops the streams first; an admitted guest leaves the list with its
    // connection, a member or room computer stays as not connected.
    if (glbKemUserList != nullptr) glbKemUserList->DisconnectAll();
}

void TConsoleSessionServices::ClearUserList() {
    if (glbKemUserList) glbKemUserList->Clear();
}

bool TConsoleSessionServices::SaveSystemConfig() { return ::SaveSystemConfig(); }

std::vector<std::string> TConsoleSessionServices::ChooseComputers(const std::string& heading,
                                                                  const std::vector<std::string>& computers) {
    if (m_hooks.chooseComputers) return m_hooks.chooseComputers(heading, computers);
    LogError("ChooseComputers: keine Computerauswahl vorhanden");
    return {};
}

bool TConsoleSessionServices::AskLogin() { return m_hooks.askLogin ? m_hooks.askLogin() : true; }

void TConsoleSessionServices::CloseSplash() {
    if (m_hooks.closeSplash) m_hooks.closeSplash();
}

bool TConsoleSessionServices::StartKvMode() {
    if (m_hooks.startKvMode) return m_hooks.startKvMode();
    LogError("StartKvMode: die Leiste ist nicht vorhanden");
    return false;
}
