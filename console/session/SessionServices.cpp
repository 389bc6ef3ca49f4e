/*
 * Forwards each session step to the console context. The advertiser runs the server, and the data
 * module holds the school, class, folders, shortcuts and computers; the context's student list is
 * the one that gets cleared. The remaining steps call free functions of the console. The compact
 * mode's start is adapted to IKvStartSteps by a local object that calls back into these services.
 */
#include "console/session/SessionServices.h"

#include "base/Logger.h"
#include "classroom/Advertiser.h"
#include "classroom/DistributionPackage.h"
#include "classroom/KemUserList.h"
#include "console/dialogs/KvRoomConfigDialog.h"
#include "console/lockbar/KvModeStart.h"
#include "console/startup/ConsoleContext.h"
#include "console/startup/Splash.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/DataModule.h"
#include "schooldata/SettingsCatalogue.h"
#include "ui/FileDialogs.h"

// Also false when the context has no advertiser.
bool SessionServices::IsAdvertising() {
    TglbAdvertiser* advertiser = m_context.Advertiser();
    return advertiser != nullptr && advertiser->IsAdvertising();
}

bool SessionServices::StartService(const std::string& klasse, const std::string& raum,
                                           const std::vector<std::string>* chosenPcs, bool dynamic) {
    TglbAdvertiser* advertiser = m_context.Advertiser();
    if (advertiser == nullptr) {
        LogError("StartService: kein Advertiser vorhanden");
        return false;
    }
    // A null choice is passed on as an empty list of computers.
    return advertiser->StartService(klasse, raum, chosenPcs ? *chosenPcs : std::vector<std::string>(), dynamic);
}

void SessionServices::StopService() {
    // Does nothing without an advertiser.
    if (TglbAdvertiser* advertiser = m_context.Advertiser()) advertiser->StopService();
}

// The scope operator calls the free function of the same name, not this method.
void SessionServices::DeleteDistributionPackage() { ::DeleteDistributionPackage(); }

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
    // The data module fills the given vector, which starts empty here.
    m_context.DataModule().GetComputerNames(names);
    return names;
}

void SessionServices::StartConfigProgram() { m_context.DataModule().StartConfigProgram(); }

void SessionServices::ClearUserList() {
    m_context.StudentList().Clear();
}

bool SessionServices::SaveSystemConfig() { return ::SaveSystemConfig(); }

void SessionServices::CloseSplash() { ::CloseSplash(); }

// The steps object is local to this call and holds a reference to these services, so it exists
// only while ::StartKvMode runs.
bool SessionServices::StartKvMode() {
    // The room's session through these services. No window is shown yet in
    // the Kv mode, so the room dialog has no owner.
    struct Steps : IKvStartSteps {
        explicit Steps(SessionServices& services) : services(services) {}
        void ShowRoomConfig(int top, int left) override {
            QtFileDialogs fileDialogs;
            ShowRoomConfigDialog(fileDialogs, services.m_context.DataModule(), nullptr, top, left);
        }
        std::string GetNetShareDir() override { return services.GetNetShareDir(); }
        // The room setting, with glbRoomName as its fallback.
        std::string SessionRoom() override { return ReadSettingTextOr(settings::Raum, glbRoomName); }
        // The compact mode's session has no class name, no chosen computers and no dynamic choice.
        bool StartService(const std::string& room) override { return services.StartService("", room, nullptr, false); }
        void CloseSplash() override { services.CloseSplash(); }
        SessionServices& services;
    } steps(*this);
    return ::StartKvMode(steps);
}
