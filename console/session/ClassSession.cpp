// The class session of the main window: its start (share state, computers,
// the list of the class, folders, shortcuts, the server) and its end.
#include "console/mainwindow/MainController.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "classroom/KemUserList.h"
#include "console/mainwindow/MainCommands.h"
#include "console/mainwindow/MainWindowTexts.h"
#include "console/options/ClassLocks.h"
#include "console/startup/ProgramMode.h"
#include "console/studentlist/StudentCommands.h"
#include "console/views/ConsoleViews.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/RoomComputers.h"
#include "schooldata/SettingsCatalogue.h"

#include <exception>
#include <functional>

namespace {

// Class locks are types 1 to 6, and each one that is on sets bit 1 << type of the default mask, so
// bit 0 stays clear.
constexpr int kFirstLockType = 1;
constexpr int kLastClassLockType = 6;

// One step of the session's end. A step that fails is logged and the next
// runs all the same: the students must still be released and disconnected
// and the server stopped when, say, the settings cannot be written.
void RunEndStep(const char* what, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        LogError("EndSession %s: %s", what, error.what());
    } catch (...) {
        LogError("EndSession %s fehlgeschlagen", what);
    }
}

// The computer is registered as a known name and gets a row with only its computer name set.
void AddComputerRow(const std::string& pc, unsigned index) {
    glbKemUserList->AddKnownComputer(pc);
    glbKemUserList->AddOrUpdate("", "", "", pc);
    LogInfo("ADD Computer %3u <%s>", index, pc.c_str());
}

}  // namespace

// Adds rows for the room's configured computers. Nodes that are missing, or whose name is blank
// after trimming, are skipped. The log numbers only the rows added, counting from 1, and the count
// of those rows is returned.
int AddRoomComputers() {
    int added = 0;
    const int count = GetComputerCount();
    for (int i = 0; i < count; ++i) {
        IXMLNode node = GetComputerNode(i);
        if (!node) continue;
        const std::string pc = Trim(node.Attribute("name").value_or(""));
        if (pc.empty()) continue;
        ++added;
        AddComputerRow(pc, static_cast<unsigned>(added));
    }
    return added;
}

int MainController::AddChosenComputers(const std::vector<std::string>& chosenPcs) {
    int added = 0;
    for (size_t i = 0; i < chosenPcs.size(); ++i) {
        const std::string pc = Trim(chosenPcs[i]);
        if (pc.empty()) continue;
        // Logged with its position in the chosen list, counting from 0 and with skipped names
        // included; for example, the third name logs as 2.
        AddComputerRow(pc, static_cast<unsigned>(i));
        ++added;
    }
    return added;
}

// The share state and block masks are reset before the list is filled, and the folders and
// shortcuts are made before the server starts, so a failed start deletes the shortcuts again and
// empties the list. Without starting a server it returns false when a dynamic room has no
// computers or none is chosen.
bool MainController::StartSession() {
    glbKemUserList->SetShareState({false, m_services.GetNetShareDir(), kShareName, kShareLinkName});
    glbKemUserList->ClearBlockMasks();

    const bool dynamic = GetRoomSelection("");
    const std::vector<std::string>* chosen = nullptr;
    m_chosenPcs.clear();
    if (dynamic) {
        const std::string comment = GetRoomComment("");
        const std::vector<std::string> computers = m_services.GetComputerNames();
        if (computers.empty()) {
            ErrorBox(kNoComputersConfigured);
            return false;
        }
        m_chosenPcs = m_view.ChooseComputers(comment, computers);
        if (m_chosenPcs.empty()) {
            ErrorBox(kNoComputerChosen);
            return false;
        }
        // Points at the member, so the chosen names stay valid for the list and the server.
        chosen = &m_chosenPcs;
    }

    FillClassList(chosen);
    // Asked so that the three exchange folders of the class exist.
    glbKemXml->GetAusteilenDir();
    glbKemXml->GetZurueckgebenDir();
    glbKemXml->GetEinsammelnDir();
    m_view.SessionStarted();
    m_services.CreateClassLinks(glbKemXml->GetCurrentKlasseDir());
    m_state.tabIndex = 0;

    if (m_services.StartService(GetClassName(), GetSessionRoom(), chosen, dynamic)) {
        RefreshUserList();
        return true;
    }
    // No session: its shortcuts must not stay behind either.
    m_services.DeleteClassLinks();
    m_services.ClearUserList();
    m_chosenPcs.clear();
    return false;
}

int MainController::FillClassList(const std::vector<std::string>* chosenPcs) {
    CKemUserList& list = *glbKemUserList;
    list.Clear();
    // Added first into the emptied list, and marked as logged on.
    CKemUserRef all = list.AddOrUpdate(kAllRowName, "", "", kAllRowComputer);
    uint32_t mask = 0;
    if (all) {
        all->IsAll = true;
        all->State = kUserLoggedOn;
        if (GetClassUseProtect()) {
            for (int type = kFirstLockType; type <= kLastClassLockType; ++type) {
                const bool on = GetClassLock(type);
                all->SetBlockFlag(type, on);
                // For example, locks 2 and 5 on give a mask of (1 << 2) | (1 << 5) = 36.
                if (on) mask |= 1u << type;
            }
        }
    }
    // Without the all row, or without class protection, the default mask is 0.
    list.SetDefaultBlockMask(mask);

    const bool askName = glbKemXml->GetClassAutoAskName();
    list.SetAutoAskName(askName);
    m_state.menuChecked["mmMitNamenAnmelden"] = askName;

    const int computers = chosenPcs ? AddChosenComputers(*chosenPcs) : AddRoomComputers();
    // False when no computer row was added, whether the computers were chosen or came from the
    // room.
    m_computersListed = computers > 0;

    const int members = glbKemXml->GetMemberCount();
    for (int i = 0; i < members; ++i) {
        IXMLMemberType member = glbKemXml->GetMember(i);
        if (!member) continue;
        const std::string name = Trim(member.GetName());
        const std::string vorname = Trim(member.GetVorname());
        // Members who lack a surname or a first name after trimming get no row.
        if (name.empty() || vorname.empty()) continue;
        list.AddKnownName(name, vorname);
        list.AddOrUpdate(name, vorname, "", "");
    }
    // Sorted only when there is more than one row; the count returned includes every row, the all
    // row among them.
    if (list.Count() > 1) list.Sort();
    return list.Count();
}

void MainController::SaveWindowPosition() {
    const WindowRect bounds = m_view.WindowBounds();
    // In the Kv mode the bar's position, button size and direction are stored in their own
    // settings instead of the window's size.
    if (glbKvMode) {
        WriteSettingInt(settings::KvPosY, bounds.top);
        WriteSettingInt(settings::KvPosX, bounds.left);
        WriteSettingInt(settings::KvSize, m_barButtonSize);
        WriteSettingInt(settings::KvDirection, m_barVertical ? 1 : 0);
        return;
    }
    WriteSettingInt(settings::LastPosY, bounds.top);
    WriteSettingInt(settings::LastPosX, bounds.left);
    WriteSettingInt(settings::LastHeight, bounds.height);
    WriteSettingInt(settings::LastWidth, bounds.width);
}

bool MainController::EndSession() {
    // Without adverts there is no session to end, so no step runs and the caller may go on.
    if (!m_services.IsAdvertising()) return true;
    // The teacher is asked only while a session is open; declining leaves everything running and
    // returns false.
    if (m_sessionOpen && !ConfirmBox(kEndSessionQuestion)) return false;
    EndSessionSteps();
    m_sessionOpen = false;
    return true;
}

// The steps run in this order: the screen streams stop before their views close, and the share is
// marked closed and its shortcuts deleted before the students are told to close it. The screen
// lock is lifted and the students are disconnected before the server stops, and the list is
// emptied last.
void MainController::EndSessionSteps() {
    RunEndStep("Position", [this] { SaveWindowPosition(); });
    RunEndStep("SaveSystemConfig", [this] { m_services.SaveSystemConfig(); });
    RunEndStep("Bildschirme", [this] {
        m_students.StopScreenStreamsAll();
        m_views.CloseScreenView();
        m_views.CloseMosaic();
    });
    RunEndStep("Austeilen", [this] { m_services.DeleteDistributionPackage(); });
    RunEndStep("Freigabe", [this] {
        ShareState share = glbKemUserList->GetShareState();
        share.Open = false;
        glbKemUserList->SetShareState(share);
        m_services.DeleteShareLinks();
        m_services.DeleteClassLinks();
    });
    RunEndStep("CloseShare", [this] { m_students.SetShareOpenAll(false); });
    RunEndStep("SetBlockAll", [this] { m_students.SetBlockAll(kScreenLockType, false); });
    RunEndStep("Trennen", [this] { m_commands.DisconnectAllUsers(); });
    RunEndStep("StopService", [this] { m_services.StopService(); });
    RunEndStep("Liste", [this] { m_services.ClearUserList(); });
    // Cleared even when a step failed, so the next start begins without a choice.
    m_chosenPcs.clear();
}
