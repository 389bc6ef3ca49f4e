/*
 * Carries out the console's commands for one student or for the whole class against a student
 * list: the one set on this object, or else the global glbKemUserList. When neither exists, each
 * command does nothing and returns zero or false. Commands for one student act on the given user
 * directly. Commands for the whole class either hand off to the list's own all-users methods or
 * run over a snapshot taken by ForEach. Counts and the exam-mode check hold the list's lock while
 * they scan. The UDP port and the local TCP receiver start can be replaced through m_hooks;
 * otherwise they fall back to the global setting and the free function.
 */
#include "console/ConsoleStudentCommands.h"

#include "base/CritSec.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemUserList.h"
#include "classroom/ScreenLauncher.h"
#include "classroom/ScreenStream.h"

#include <vector>

// A list set on this object takes precedence over the global one. The result is null when both are
// null, so every caller checks it first.
CKemUserList* TConsoleStudentCommands::List() const { return m_list ? m_list : glbKemUserList; }

// Counts the users in the logged-on state for which test returns true; test runs while the list's
// lock is held. Example: entry 1 is logged on with ScreenView set, entry 2 is logged on without
// it, and entry 3 is not logged on but has it set; the count is 1.
int TConsoleStudentCommands::CountLoggedOnWhere(const std::function<bool(CKemUser&)>& test) {
    CKemUserList* list = List();
    if (!list) return 0;
    CAutoCritSec guard(&list->LockSection());
    int count = 0;
    // The scan starts at index 1, so the entry at index 0 is never counted, unlike in ForEach.
    for (int i = 1; i < list->Count(); ++i) {
        CKemUser* user = list->GetUser(i);
        if (user && user->State == kUserLoggedOn && test(*user)) ++count;
    }
    return count;
}

// Copies a CKemUserRef for every entry under the lock and runs action only after the lock is
// released. Actions can therefore call code that takes the lock again, such as SetShareOpen
// sending its state. Null references are skipped.
void TConsoleStudentCommands::ForEach(const std::function<void(CKemUser&)>& action) {
    CKemUserList* list = List();
    if (!list) return;
    std::vector<CKemUserRef> users;
    {
        CAutoCritSec guard(&list->LockSection());
        for (int i = 0; i < list->Count(); ++i) users.push_back(CKemUserRef::Share(list->GetUser(i)));
    }
    for (const CKemUserRef& user : users) {
        if (user) action(*user);
    }
}

void TConsoleStudentCommands::SetBlock(CKemUser* user, int type, bool on) {
    if (CKemUserList* list = List()) list->SetBlock(user, type, on);
}

void TConsoleStudentCommands::SetBlockAll(int type, bool on) {
    if (CKemUserList* list = List()) list->SetBlockAll(type, on);
}

// Returns true at the first user found in exam mode, whether or not that user is logged on. The
// scan starts at index 1, as the counts do.
bool TConsoleStudentCommands::AnyExamMode() {
    CKemUserList* list = List();
    if (!list) return false;
    CAutoCritSec guard(&list->LockSection());
    for (int i = 1; i < list->Count(); ++i) {
        CKemUser* user = list->GetUser(i);
        if (user && user->IsExamMode()) return true;
    }
    return false;
}

void TConsoleStudentCommands::Reboot(CKemUser* user) {
    if (user) user->Reboot();
}

void TConsoleStudentCommands::RebootAll() {
    if (CKemUserList* list = List()) list->RebootAll();
}

void TConsoleStudentCommands::ClearDataPartition(CKemUser* user) {
    if (user) user->ClearDataPartition();
}

void TConsoleStudentCommands::ClearDataPartitionAll() {
    if (CKemUserList* list = List()) list->ClearDataPartitionAll();
}

void TConsoleStudentCommands::StopScreenStreamsAll() {
    if (CKemUserList* list = List()) list->StopScreenStreamsAll();
}

// Turning the view back on leaves ScreenShotBreak as it is; only switching off sets it.
void TConsoleStudentCommands::SetScreenView(CKemUser* user, bool on) {
    if (!user) return;
    user->ScreenView = on;
    // A picture asked for before the flag went off is not wanted any more.
    if (!on) user->ScreenShotBreak = true;
}

void TConsoleStudentCommands::SetScreenViewAll(bool on) {
    ForEach([this, on](CKemUser& user) { SetScreenView(&user, on); });
}

int TConsoleStudentCommands::CountScreenViews() {
    return CountLoggedOnWhere([](CKemUser& user) { return user.ScreenView.load(); });
}

// Returns false without a list or a user; otherwise returns whatever the list's own start returns.
// The sender uses ScreenStreamAddr and the same port source as the receivers.
bool TConsoleStudentCommands::StartScreenSender(CKemUser* user) {
    CKemUserList* list = List();
    if (!list || !user) return false;
    return list->StartScreenSender(user, ScreenStreamAddr.load(), StreamUdpPort());
}

// The receivers join ScreenStreamGroup on the port from StreamUdpPort, so senders and receivers
// agree whenever the hook is set.
void TConsoleStudentCommands::StartScreenReceiversAll() {
    if (CKemUserList* list = List()) list->StartScreenReceiversAll(ScreenStreamGroup.load(), StreamUdpPort());
}

uint32_t TConsoleStudentCommands::PeerAddress(CKemUser* user) {
    if (!user) return 0;
    RefPtr<TKemSrvConn> conn = user->GetConn();
    if (!conn) return 0;
    return ntohl(conn->Peer().sin_addr.s_addr);
}

// A set hook overrides the global ScreenStreamUdpPort.
uint32_t TConsoleStudentCommands::StreamUdpPort() {
    if (m_hooks.streamUdpPort) return m_hooks.streamUdpPort();
    return ScreenStreamUdpPort.load();
}

bool TConsoleStudentCommands::StartScreenSendTcp(CKemUser* user, uint32_t ip, uint32_t port, uint32_t fwait) {
    return user && user->StartScreenSendTcp(ip, port, fwait);
}

// A set hook replaces the free function, which is reached with :: because this method has the same
// name.
bool TConsoleStudentCommands::StartLocalScreenRecvTcp(uint32_t ip, uint32_t port, uint32_t sourcePort) {
    if (m_hooks.startLocalScreenRecvTcp) return m_hooks.startLocalScreenRecvTcp(ip, port, sourcePort);
    return ::StartLocalScreenRecvTcp(ip, port, sourcePort);
}

void TConsoleStudentCommands::SetTransferSelected(CKemUser* user, bool on) {
    if (user) user->TransferSelected = on;
}

void TConsoleStudentCommands::SetTransferSelectedAll(bool on) {
    ForEach([on](CKemUser& user) { user.TransferSelected = on; });
}

// The flag is set before the state is sent, so the message carries the new value.
void TConsoleStudentCommands::SetShareOpen(CKemUser* user, bool on) {
    if (!user) return;
    user->ShareOpen = on;
    user->SendShareState();
}

void TConsoleStudentCommands::SetShareOpenAll(bool on) {
    ForEach([this, on](CKemUser& user) { SetShareOpen(&user, on); });
}

int TConsoleStudentCommands::CountSharesOpen() {
    return CountLoggedOnWhere([](CKemUser& user) { return user.ShareOpen.load(); });
}

int TConsoleStudentCommands::CountTransferRunning() {
    CKemUserList* list = List();
    return list ? list->CountTransferRunning() : 0;
}

int TConsoleStudentCommands::CountLoggedOn() {
    CKemUserList* list = List();
    return list ? list->CountLoggedOn() : 0;
}
