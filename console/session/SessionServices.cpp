#include "console/session/SessionServices.h"

#include "base/Logger.h"
#include "classroom/Advertiser.h"
#include "classroom/DistributionPackage.h"
#include "classroom/KemUserList.h"
#include "schooldata/ConfigFiles.h"
#include "console/startup/ConsoleContext.h"
#include "schooldata/DataModule.h"

bool SessionServices::IsAdvertising() {
    if (m_hooks.isAdvertising) return m_hooks.isAdvertising();
    TglbAdvertiser* advertiser = m_context.Advertiser();
    return advertiser != nullptr && advertiser->IsAdvertising();
}

bool SessionServices::StartService(const std::string& klasse, const std::string& raum,
                                           const std::vector<std::string>* chosenPcs, bool dynamic) {
    if (m_hooks.startService) return m_hooks.startService(klasse, raum, chosenPcs, dynamic);
    TglbAdvertiser* advertiser = m_context.Advertiser();
    if (advertiser == nullptr) {
        LogError("StartService: kein Advertiser vorhanden");
        return false;
    }
    return advertiser->StartService(klasse, raum, chosenPcs ? *chosenPcs : std::vector<std::string>(), dynamic);
}

void SessionServices::StopService() {
    if (m_hooks.stopService) m_hooks.stopService();
    else if (TglbAdvertiser* advertiser = m_context.Advertiser()) advertiser->StopService();
}

void SessionServices::StopScreenStreamsAll() {
    if (m_hooks.stopScreenStreamsAll) m_hooks.stopScreenStreamsAll();
    else m_context.StudentList().StopScreenStreamsAll();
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

void SessionServices::SetSchoolName(const std::string& name) { m_context.DataModule().CurrentSchool = name; }

void SessionServices::SetClassName(const std::string& name) { m_context.DataModule().CurrentClass = name; }

std::string SessionServices::GetSchoolName() { return m_context.DataModule().CurrentSchool; }

std::string SessionServices::GetClassName() { return m_context.DataModule().CurrentClass; }

std::string SessionServices::GetNetShareDir() { return m_context.DataModule().GetNetShareDir(); }

bool SessionServices::CreateClassLinks(const std::string& folder) {
    return m_context.DataModule().CreateClassLinks(folder);
}

void SessionServices::DeleteClassLinks() { m_context.DataModule().DeleteClassLinks(); }

void SessionServices::DeleteShareLinks() { m_context.DataModule().DeleteShareLinks(); }

std::vector<std::string> SessionServices::GetComputerNames() {
    std::vector<std::string> names;
    m_context.DataModule().GetComputerNames(names);
    return names;
}

void SessionServices::StartConfigProgram() { m_context.DataModule().StartConfigProgram(); }

void SessionServices::SetShareOpenAll(bool on) {
    if (m_hooks.setShareOpenAll) {
        m_hooks.setShareOpenAll(on);
        return;
    }
    m_context.StudentList().SetShareOpenAll(on);
}

void SessionServices::SetBlockAll(int type, bool on) {
    m_context.StudentList().SetBlockAll(type, on);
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
    m_context.StudentList().DisconnectAll();
}

void SessionServices::ClearUserList() {
    m_context.StudentList().Clear();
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
    LogError("StartKvMode: die Leiste ist nicht vorhanden");
    return false;
}
