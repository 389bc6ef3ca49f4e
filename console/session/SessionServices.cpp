#include "console/session/SessionServices.h"

#include "base/Logger.h"
#include "classroom/Advertiser.h"
#include "classroom/DistributionPackage.h"
#include "classroom/KemUserList.h"
#include "console/lockbar/KvModeStart.h"
#include "console/mainwindow/MainWindowTexts.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/DataModule.h"
#include "schooldata/XmlTools.h"

bool SessionServices::IsAdvertising() {
    if (m_hooks.isAdvertising) return m_hooks.isAdvertising();
    return glbAdvertiser != nullptr && glbAdvertiser->IsAdvertising();
}

bool SessionServices::StartService(const std::string& klasse, const std::string& raum,
                                           const std::vector<std::string>* chosenPcs, bool dynamic) {
    if (m_hooks.startService) return m_hooks.startService(klasse, raum, chosenPcs, dynamic);
    if (glbAdvertiser == nullptr) {
        LogError("StartService: kein Advertiser vorhanden");
        return false;
    }
    return glbAdvertiser->StartService(klasse, raum, chosenPcs ? *chosenPcs : std::vector<std::string>(), dynamic);
}

void SessionServices::StopService() {
    if (m_hooks.stopService) m_hooks.stopService();
    else if (glbAdvertiser != nullptr) glbAdvertiser->StopService();
}

void SessionServices::StopScreenStreamsAll() {
    if (m_hooks.stopScreenStreamsAll) m_hooks.stopScreenStreamsAll();
    else if (glbKemUserList != nullptr) glbKemUserList->StopScreenStreamsAll();
}

void SessionServices::CloseScreenView() {
    if (m_hooks.closeScreenView) m_hooks.closeScreenView();
}

void SessionServices::CloseMosaic() {
    if (m_hooks.closeMosaic) m_hooks.closeMosaic();
}

void SessionServices::DeleteDistributionPackage() {
    if (m_hooks.deleteDistributionPackage) m_hooks.deleteDistributionPackage();
    else ::DeleteDistributionPackage();
}

void SessionServices::SetSchoolName(const std::string& name) {
    if (glbDataModule) glbDataModule->CurrentSchool = name;
    m_schoolName = name;
}

void SessionServices::SetClassName(const std::string& name) {
    if (glbDataModule) glbDataModule->CurrentClass = name;
    m_className = name;
}

std::string SessionServices::GetSchoolName() {
    return glbDataModule ? glbDataModule->CurrentSchool : m_schoolName;
}

std::string SessionServices::GetClassName() {
    return glbDataModule ? glbDataModule->CurrentClass : m_className;
}

std::string SessionServices::GetNetShareDir() {
    return glbDataModule ? glbDataModule->GetNetShareDir() : std::string();
}

bool SessionServices::CreateClassLinks(const std::string& folder) {
    return glbDataModule ? glbDataModule->CreateClassLinks(folder) : false;
}

void SessionServices::DeleteClassLinks() {
    if (glbDataModule) glbDataModule->DeleteClassLinks();
}

void SessionServices::DeleteShareLinks() {
    if (glbDataModule) glbDataModule->DeleteShareLinks();
}

std::vector<std::string> SessionServices::GetComputerNames() {
    std::vector<std::string> names;
    if (glbDataModule) glbDataModule->GetComputerNames(names);
    return names;
}

void SessionServices::StartConfigProgram() {
    if (glbDataModule) glbDataModule->StartConfigProgram();
}

void SessionServices::SetShareOpenAll(bool on) {
    if (m_hooks.setShareOpenAll) {
        m_hooks.setShareOpenAll(on);
        return;
    }
    if (glbKemUserList != nullptr) glbKemUserList->SetShareOpenAll(on);
}

void SessionServices::SetBlockAll(int type, bool on) {
    if (glbKemUserList) glbKemUserList->SetBlockAll(type, on);
}

void SessionServices::DisconnectAllUsers() {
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

void SessionServices::ClearUserList() {
    if (glbKemUserList) glbKemUserList->Clear();
}

bool SessionServices::SaveSystemConfig() { return ::SaveSystemConfig(); }

std::vector<std::string> SessionServices::ChooseComputers(const std::string& heading,
                                                                  const std::vector<std::string>& computers) {
    if (m_hooks.chooseComputers) return m_hooks.chooseComputers(heading, computers);
    LogError("ChooseComputers: keine Computerauswahl vorhanden");
    return {};
}

bool SessionServices::AskLogin() { return m_hooks.askLogin ? m_hooks.askLogin() : true; }

void SessionServices::CloseSplash() {
    if (m_hooks.closeSplash) m_hooks.closeSplash();
}

bool SessionServices::StartKvMode() {
    if (m_hooks.startKvMode) return m_hooks.startKvMode();
    // The room's session through these services; the room dialog is the
    // dialogs' own.
    struct Steps : IKvStartSteps {
        explicit Steps(SessionServices& services) : services(services) {}
        void ShowRoomConfig(int top, int left) override {
            if (services.m_hooks.showRoomConfig)
                services.m_hooks.showRoomConfig(top, left);
            else
                LogError("StartKvMode: keine Raumkonfiguration vorhanden");
        }
        std::string GetNetShareDir() override { return services.GetNetShareDir(); }
        std::string SessionRoom() override { return XmlReadString(GetSystemConfigNode(), kRoomKey, glbRoomName); }
        bool StartService(const std::string& room) override { return services.StartService("", room, nullptr, false); }
        void CloseSplash() override { services.CloseSplash(); }
        SessionServices& services;
    } steps(*this);
    return ::StartKvMode(steps);
}
