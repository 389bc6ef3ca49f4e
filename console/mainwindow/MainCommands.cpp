// The view options, log-on with names, options, room settings, help, info,
// the power commands and the exchange share.
#include "console/mainwindow/MainCommands.h"

#include "base/Logger.h"
#include "classroom/KemUserList.h"
#include "console/mainwindow/MainCommandTexts.h"
#include "console/mainwindow/MainWindowTexts.h"
#include "console/views/ConsoleViews.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/SettingsCatalogue.h"
#include "ui/HelpFile.h"

#include <algorithm>

namespace {

// Indexed by the view style 0 to 3, so the order must follow kStyleSmallIcons to kStyleList and a
// style must be in range before it is used as an index.
const char* const kStyleItems[] = {"miSymKlein", "miSymMittel", "miSymGross", "miShowListe"};
// Indexed by kShowFullName to kShowSurname, so the order must match those values.
const char* const kNameItems[] = {"mmFullName", "mmShortName", "mmSureName"};

// A shared folder of another computer: "\\server\share", or the same with
// "/" as Linux writes it.
bool IsNetworkPath(const std::string& folder) {
    // rfind at position 0 only tests the start: "\\srv\x" and "//srv/x" match, while "C:\x" and
    // "/home/x" do not.
    return folder.rfind("\\\\", 0) == 0 || folder.rfind("//", 0) == 0;
}

// The students run Windows: they are offered the path with "\".
std::string WindowsPath(std::string path) {
    // Every '/' becomes '\', so "//srv/share" is offered as "\\srv\share".
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace

MainCommands::MainCommands(IMainCommandsHost& host, IExchangeShare& share, ConsoleViews& views, CKemUserList* list)
    : m_host(host), m_share(share), m_views(views), m_list(list) {}

// An explicit list wins. Otherwise glbKemUserList is read on each call, so a list made later is
// still found, and the result is null when there is none.
CKemUserList* MainCommands::List() const { return m_list ? m_list : glbKemUserList; }

void MainCommands::SetViewStyle(int style) {
    // All four ticks are cleared first, so exactly one is ticked afterwards.
    for (const char* item : kStyleItems) m_host.SetMenuChecked(item, false);
    if (style == kStyleStored) style = ReadSettingInt(settings::ClassStyle);
    // The stored setting may itself be out of range: a stored 7, or a stored -1, becomes 1 (medium
    // icons). The clamped value is the one written back.
    if (style < kStyleSmallIcons || style > kStyleList) style = kStyleMediumIcons;
    m_host.SetMenuChecked(kStyleItems[style], true);
    m_host.SetChoiceStyle(style);
    WriteSettingInt(settings::ClassStyle, style);
}

void MainCommands::mmKleineSymboleClick() {
    // The new state is the opposite of the tick as drawn now. The tick, the setting and the list's
    // icon size are then kept alike.
    const bool small = !m_host.IsMenuChecked("mmKleineSymbole");
    m_host.SetMenuChecked("mmKleineSymbole", small);
    WriteSettingBool(settings::SmallUserIcons, small);
    m_host.SetListIconSize(small ? kSmallIconSize : kLargeIconSize);
    m_host.RefreshUserList();
}

void MainCommands::SetNameDisplay(int choice) {
    // A value such as 5 becomes 0. The loop then ticks only the item whose index equals choice and
    // unticks the other two.
    if (choice < kShowFullName || choice > kShowSurname) choice = kShowFullName;
    for (int i = kShowFullName; i <= kShowSurname; ++i) m_host.SetMenuChecked(kNameItems[i], i == choice);
    WriteSettingInt(settings::SchowNames, choice);
    m_host.RefreshUserList();
}

void MainCommands::ApplyAutoAskName(bool on) {
    CKemUserList* list = List();
    if (!list) return;
    // The tick below follows what the list reports afterwards, not the argument, so a value the
    // list does not take is not shown as ticked.
    list->SetAutoAskName(on);
    // The choice belongs to the class: save it now, or it is lost when the
    // school file is not written again before the program ends.
    if (TKemXml* xml = glbKemXml; xml && !xml->Save()) LogError("ApplyAutoAskName: school file not saved");
    const bool now = list->GetAutoAskName();
    m_host.SetMenuChecked("mmMitNamenAnmelden", now);
    // Every student logs on again, now with a name.
    if (now) list->RequestIdentifyAll();
}

void MainCommands::mmMitNamenAnmeldenClick() {
    ApplyAutoAskName(!m_host.IsMenuChecked("mmMitNamenAnmelden"));
    m_host.RefreshUserList();
}

void MainCommands::menuOptionsClick() {
    m_host.ShowOptionsDialog();
    // The dialog may have changed the class's setting. Applying the list's own value again saves
    // it, brings the tick in line with it and, when it is on, asks every student to identify
    // again.
    if (CKemUserList* list = List()) ApplyAutoAskName(list->GetAutoAskName());
    m_host.RefreshUserList();
}

void MainCommands::pmRoomConfigKvClick() {
    const WindowRect bounds = m_host.WindowBounds();
    // Both coordinates move by kRoomConfigOffset: a window at top 100 and left 200 puts the dialog
    // at 110 and 210.
    m_host.ShowRoomConfig(bounds.top + kRoomConfigOffset, bounds.left + kRoomConfigOffset);
    m_host.RefreshUserList();
}

void MainCommands::miHelpClick() { OpenHelpFile(); }

void MainCommands::Info3Click() {
    // With the splash turned off in the settings, the info command shows nothing at all.
    if (ReadSettingBool(settings::NoSplashScreen)) return;
    m_host.ShowSplashFor(kInfoSplashMode, kInfoSplashMs);
}

void MainCommands::WakeAllUsers() {
    if (CKemUserList* list = List()) list->WakeAll();
    m_host.RefreshUserList();
}

// command is a member of CKemUserList, picked by the three wrappers below.
void MainCommands::PowerAll(void (CKemUserList::*command)()) {
    if (CKemUserList* list = List()) {
        // The streams stop and both screen views close before the command runs, so no open view is
        // left on a connection that the command ends.
        list->StopScreenStreamsAll();
        m_views.CloseScreenView();
        m_views.CloseMosaic();
        (list->*command)();
    }
    m_host.RefreshUserList();
}

void MainCommands::DisconnectAllUsers() { PowerAll(&CKemUserList::DisconnectAll); }
void MainCommands::RebootAllUsers() { PowerAll(&CKemUserList::RebootAll); }
void MainCommands::ShutdownAllUsers() { PowerAll(&CKemUserList::ShutdownAll); }

void MainCommands::WakeUser(CKemUser* user) {
    // The shared reference keeps the entry alive while the wake-up is sent.
    if (user) CKemUserRef::Share(user)->SendWakeup();
    m_host.RefreshUserList();
}

void MainCommands::PowerOne(CKemUser* user, void (CKemUser::*command)()) {
    if (user) {
        // The entry may leave the list while its connection ends.
        CKemUserRef keep = CKemUserRef::Share(user);
        // Only a student who is sending its screen triggers the stop, and the stop then ends every
        // stream in the list, not only this student's.
        if (keep->ScreenSend) {
            if (CKemUserList* list = List()) list->StopScreenStreamsAll();
        }
        (keep.Get()->*command)();
    }
    m_host.RefreshUserList();
}

void MainCommands::DisconnectUser(CKemUser* user) { PowerOne(user, &CKemUser::Disconnect); }
void MainCommands::RebootUser(CKemUser* user) { PowerOne(user, &CKemUser::Reboot); }
void MainCommands::ShutdownUser(CKemUser* user) { PowerOne(user, &CKemUser::Shutdown); }

void MainCommands::PopupAddDelAllUser() { m_host.PopupAddDelAllUser(); }

int MainCommands::ShowExamDialog() { return m_host.ShowExamDialog(); }

bool MainCommands::IsShareOpen() {
    CKemUserList* list = List();
    // Reports false when there is no list.
    return list != nullptr && list->GetShareState().Open;
}

bool MainCommands::OpenExchangeShare() {
    CKemUserList* list = List();
    if (list == nullptr) return false;
    ShareState share = list->GetShareState();
    // An open share is not set up again. Only the rows' flags below are set once more.
    if (!share.Open) {
        share.Dir = m_share.GetNetShareDir();
        share.LinkName = kShareLinkName;
        share.Name = kShareName;
        // A folder on another computer is joined rather than shared. Its own path, written with
        // backslashes, becomes the name the students are given.
        if (IsNetworkPath(share.Dir)) {
            share.Name = WindowsPath(share.Dir);
            share.Open = m_share.ConnectNetShare(share.Name, share.LinkName);
        } else {
            // A local folder is shared on this computer: a computer named "R12" gives "\\R12\"
            // followed by kShareName.
            share.Name = "\\\\" + m_share.ComputerName() + "\\" + kShareName;
            // No folder: nothing can be shared (the data module found no
            // place for the exchange folder).
            share.Open = !share.Dir.empty() && m_share.CreateNetShare(kShareName, share.Dir);
        }
        // The state is stored even when setting up failed, so the folder and name that were tried
        // are kept, with Open false.
        list->SetShareState(share);
        if (share.Open)
            FlaggedBox(kShareInfoCaption, kShareCreated, kMbIconInformation);
        else
            FlaggedBox(kShareErrorCaption, kShareNotCreated, kMbIconError);
    }
    // On success only row 0 is flagged as open. On failure the flag is cleared on every row.
    if (share.Open)
        list->SetShareOpenAt(0, true);
    else
        list->SetShareOpenAll(false);
    m_host.RefreshUserList();
    return share.Open;
}

bool MainCommands::CloseExchangeShare() {
    CKemUserList* list = List();
    // No list counts as a closed share, so the result is true either way.
    if (list == nullptr) return true;
    ShareState share = list->GetShareState();
    // A share that is already closed shows no box and deletes no links.
    if (!share.Open) return true;
    share.Open = false;
    // The state is saved as closed before the links are deleted and the rows' flags cleared.
    list->SetShareState(share);
    m_share.DeleteShareLinks();
    list->SetShareOpenAll(false);
    FlaggedBox(kShareInfoCaption, kShareRemoved, kMbIconInformation);
    m_host.RefreshUserList();
    return true;
}
