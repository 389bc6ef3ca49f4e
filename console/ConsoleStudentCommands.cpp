#include "console/ConsoleStudentCommands.h"

#include "base/CritSec.h"
#include "base/Logger.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemUserList.h"
#include "classroom/ScreenLauncher.h"
#include "classroom/ScreenStream.h"

#include <arpa/inet.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// Logged once per command, so that a refresh with nobody logged on does not
// fill the log.
void NotWired(const char* command) {
    static std::mutex lock;
    static std::set<std::string> logged;
    std::lock_guard guard(lock);
    if (logged.insert(command).second) LogWarning("Student list: %s is not available", command);
}

}  // namespace

CKemUserList* TConsoleStudentCommands::List() const { return m_list ? m_list : glbKemUserList; }

int TConsoleStudentCommands::CountLoggedOnWhere(const std::function<bool(CKemUser&)>& test) {
    CKemUserList* list = List();
    if (!list) return 0;
    CAutoCritSec guard(&list->LockSection());
    int count = 0;
    for (int i = 1; i < list->Count(); ++i) {
        CKemUser* user = list->GetUser(i);
        if (user && user->State == kUserLoggedOn && test(*user)) ++count;
    }
    return count;
}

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
    if (m_hooks.reboot) m_hooks.reboot(user);
    else NotWired("Reboot");
}

void TConsoleStudentCommands::RebootAll() {
    if (m_hooks.rebootAll) m_hooks.rebootAll();
    else NotWired("RebootAll");
}

void TConsoleStudentCommands::ClearDataPartition(CKemUser* user) {
    if (m_hooks.clearDataPartition) m_hooks.clearDataPartition(user);
    else NotWired("ClearDataPartition");
}

void TConsoleStudentCommands::ClearDataPartitionAll() {
    if (m_hooks.clearDataPartitionAll) m_hooks.clearDataPartitionAll();
    else NotWired("ClearDataPartitionAll");
}

void TConsoleStudentCommands::StopScreenStreamsAll() {
    if (m_hooks.stopScreenStreamsAll) m_hooks.stopScreenStreamsAll();
    else NotWired("StopScreenStreamsAll");
}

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

bool TConsoleStudentCommands::StartScreenSender(CKemUser* user) {
    if (m_hooks.startScreenSender) return m_hooks.startScreenSender(user);
    NotWired("StartScreenSender");
    return false;
}

void TConsoleStudentCommands::StartScreenReceiversAll() {
    if (m_hooks.startScreenReceiversAll) m_hooks.startScreenReceiversAll();
    else NotWired("StartScreenReceiversAll");
}

uint32_t TConsoleStudentCommands::PeerAddress(CKemUser* user) {
    if (!user) return 0;
    RefPtr<TKemSrvConn> conn = user->GetConn();
    if (!conn) return 0;
    return ntohl(conn->Peer().sin_addr.s_addr);
}

uint32_t TConsoleStudentCommands::StreamUdpPort() {
    if (m_hooks.streamUdpPort) return m_hooks.streamUdpPort();
    return ScreenStreamUdpPort.load();
}

bool TConsoleStudentCommands::StartScreenSendTcp(CKemUser* user, uint32_t ip, uint32_t port, uint32_t fwait) {
    if (m_hooks.startScreenSendTcp) return m_hooks.startScreenSendTcp(user, ip, port, fwait);
    NotWired("StartScreenSendTcp");
    return false;
}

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
    if (m_hooks.countTransferRunning) return m_hooks.countTransferRunning();
    // Until the transfer's own count is wired: selected students whose list
    // still has work.
    return CountLoggedOnWhere([](CKemUser& user) {
        return user.TransferSelected && user.FileList && user.FileList->Count() > 0 && !user.FileList->IsEnded();
    });
}

int TConsoleStudentCommands::CountLoggedOn() {
    CKemUserList* list = List();
    return list ? list->CountLoggedOn() : 0;
}
