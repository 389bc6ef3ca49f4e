#include "console/studentlist/ConsoleStudentCommands.h"

#include "base/CritSec.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemUserList.h"
#include "classroom/ScreenLauncher.h"
#include "classroom/ScreenStream.h"

#include <arpa/inet.h>

#include <vector>

CKemUserList* ConsoleStudentCommands::List() const { return m_list ? m_list : glbKemUserList; }

int ConsoleStudentCommands::CountLoggedOnWhere(const std::function<bool(CKemUser&)>& test) {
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

void ConsoleStudentCommands::ForEach(const std::function<void(CKemUser&)>& action) {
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

void ConsoleStudentCommands::SetBlock(CKemUser* user, int type, bool on) {
    if (CKemUserList* list = List()) list->SetBlock(user, type, on);
}

void ConsoleStudentCommands::SetBlockAll(int type, bool on) {
    if (CKemUserList* list = List()) list->SetBlockAll(type, on);
}

bool ConsoleStudentCommands::AnyExamMode() {
    CKemUserList* list = List();
    if (!list) return false;
    CAutoCritSec guard(&list->LockSection());
    for (int i = 1; i < list->Count(); ++i) {
        CKemUser* user = list->GetUser(i);
        if (user && user->IsExamMode()) return true;
    }
    return false;
}

void ConsoleStudentCommands::Reboot(CKemUser* user) {
    if (user) user->Reboot();
}

void ConsoleStudentCommands::RebootAll() {
    if (CKemUserList* list = List()) list->RebootAll();
}

void ConsoleStudentCommands::ClearDataPartition(CKemUser* user) {
    if (user) user->ClearDataPartition();
}

void ConsoleStudentCommands::ClearDataPartitionAll() {
    if (CKemUserList* list = List()) list->ClearDataPartitionAll();
}

void ConsoleStudentCommands::StopScreenStreamsAll() {
    if (CKemUserList* list = List()) list->StopScreenStreamsAll();
}

void ConsoleStudentCommands::SetScreenView(CKemUser* user, bool on) {
    if (!user) return;
    user->ScreenView = on;
    // A picture asked for before the flag went off is not wanted any more.
    if (!on) user->ScreenShotBreak = true;
}

void ConsoleStudentCommands::SetScreenViewAll(bool on) {
    ForEach([this, on](CKemUser& user) { SetScreenView(&user, on); });
}

int ConsoleStudentCommands::CountScreenViews() {
    return CountLoggedOnWhere([](CKemUser& user) { return user.ScreenView.load(); });
}

bool ConsoleStudentCommands::StartScreenSender(CKemUser* user) {
    CKemUserList* list = List();
    if (!list || !user) return false;
    return list->StartScreenSender(user, ScreenStreamAddr.load(), StreamUdpPort());
}

void ConsoleStudentCommands::StartScreenReceiversAll() {
    if (CKemUserList* list = List()) list->StartScreenReceiversAll(ScreenStreamGroup.load(), StreamUdpPort());
}

uint32_t ConsoleStudentCommands::PeerAddress(CKemUser* user) {
    if (!user) return 0;
    RefPtr<TKemSrvConn> conn = user->GetConn();
    if (!conn) return 0;
    return ntohl(conn->Peer().sin_addr.s_addr);
}

uint32_t ConsoleStudentCommands::StreamUdpPort() {
    if (m_hooks.streamUdpPort) return m_hooks.streamUdpPort();
    return ScreenStreamUdpPort.load();
}

bool ConsoleStudentCommands::StartScreenSendTcp(CKemUser* user, uint32_t ip, uint32_t port, uint32_t fwait) {
    return user && user->StartScreenSendTcp(ip, port, fwait);
}

bool ConsoleStudentCommands::StartLocalScreenRecvTcp(uint32_t ip, uint32_t port, uint32_t sourcePort) {
    if (m_hooks.startLocalScreenRecvTcp) return m_hooks.startLocalScreenRecvTcp(ip, port, sourcePort);
    return ::StartLocalScreenRecvTcp(ip, port, sourcePort);
}

void ConsoleStudentCommands::SetTransferSelected(CKemUser* user, bool on) {
    if (user) user->TransferSelected = on;
}

void ConsoleStudentCommands::SetTransferSelectedAll(bool on) {
    ForEach([on](CKemUser& user) { user.TransferSelected = on; });
}

void ConsoleStudentCommands::SetShareOpen(CKemUser* user, bool on) {
    if (CKemUserList* list = List()) list->SetShareOpen(user, on);
}

void ConsoleStudentCommands::SetShareOpenAll(bool on) {
    ForEach([this, on](CKemUser& user) { SetShareOpen(&user, on); });
}

int ConsoleStudentCommands::CountSharesOpen() {
    return CountLoggedOnWhere([](CKemUser& user) { return user.ShareOpen.load(); });
}

int ConsoleStudentCommands::CountTransferRunning() {
    CKemUserList* list = List();
    return list ? list->CountTransferRunning() : 0;
}

int ConsoleStudentCommands::CountLoggedOn() {
    CKemUserList* list = List();
    return list ? list->CountLoggedOn() : 0;
}
