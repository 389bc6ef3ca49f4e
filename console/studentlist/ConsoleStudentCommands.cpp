/*
 * Implements the student commands by forwarding each call either to a CKemUserList or straight to
 * a CKemUser. The list is resolved anew on every call through List(), so a missing list turns
 * setters into no-ops and counters into 0 or false. A null user is handled the same way. The
 * stream address, group and UDP port are atomics loaded at the moment of each start call, so the
 * latest screen settings apply.
 */
#include "console/studentlist/ConsoleStudentCommands.h"

#include "classroom/KemSrvConn.h"
#include "classroom/KemUserList.h"
#include "classroom/ScreenLauncher.h"
#include "classroom/ScreenStream.h"

// With no list given at construction, glbKemUserList is read on every call, so a global list set
// or replaced later is still used.
CKemUserList* ConsoleStudentCommands::List() const { return m_list ? m_list : glbKemUserList; }

void ConsoleStudentCommands::SetBlock(CKemUser* user, int type, bool on) {
    if (CKemUserList* list = List()) list->SetBlock(user, type, on);
}

void ConsoleStudentCommands::SetBlockAll(int type, bool on) {
    if (CKemUserList* list = List()) list->SetBlockAll(type, on);
}

bool ConsoleStudentCommands::AnyExamMode() {
    CKemUserList* list = List();
    return list != nullptr && list->AnyExamMode();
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
    if (user) user->SetScreenView(on);
}

void ConsoleStudentCommands::SetScreenViewAll(bool on) {
    if (CKemUserList* list = List()) list->SetScreenViewAll(on);
}

int ConsoleStudentCommands::CountScreenViews() {
    CKemUserList* list = List();
    return list ? list->CountScreenViews() : 0;
}

bool ConsoleStudentCommands::StartScreenSender(CKemUser* user) {
    CKemUserList* list = List();
    if (!list || !user) return false;
    // Returns false without sending when either the list or the user is missing. The address and
    // port are the values current at this call.
    return list->StartScreenSender(user, ScreenStreamAddr.load(), StreamUdpPort());
}

void ConsoleStudentCommands::StartScreenReceiversAll() {
    if (CKemUserList* list = List()) list->StartScreenReceiversAll(ScreenStreamGroup.load(), StreamUdpPort());
}

uint32_t ConsoleStudentCommands::PeerAddress(CKemUser* user) {
    if (!user) return 0;
    // A user without a connection yields 0, which callers take as no address.
    RefPtr<TKemSrvConn> conn = user->GetConn();
    if (!conn) return 0;
    return ntohl(conn->Peer().sin_addr.s_addr);
}

uint32_t ConsoleStudentCommands::StreamUdpPort() {
    return ScreenStreamUdpPort.load();
}

bool ConsoleStudentCommands::StartScreenSendTcp(CKemUser* user, uint32_t ip, uint32_t port, uint32_t fwait) {
    return user && user->StartScreenSendTcp(ip, port, fwait);
}

bool ConsoleStudentCommands::StartLocalScreenRecvTcp(uint32_t ip, uint32_t port, uint32_t sourcePort) {
    // The :: prefix calls the global launcher function rather than this member, which would
    // otherwise call itself forever.
    return ::StartLocalScreenRecvTcp(ip, port, sourcePort);
}

void ConsoleStudentCommands::SetTransferSelected(CKemUser* user, bool on) {
    // Sets the flag directly on the entry, unlike SetShareOpen, which goes through the list.
    if (user) user->TransferSelected = on;
}

void ConsoleStudentCommands::SetTransferSelectedAll(bool on) {
    if (CKemUserList* list = List()) list->SetTransferSelectedAll(on);
}

void ConsoleStudentCommands::SetShareOpen(CKemUser* user, bool on) {
    if (CKemUserList* list = List()) list->SetShareOpen(user, on);
}

void ConsoleStudentCommands::SetShareOpenAll(bool on) {
    if (CKemUserList* list = List()) list->SetShareOpenAll(on);
}

int ConsoleStudentCommands::CountSharesOpen() {
    CKemUserList* list = List();
    return list ? list->CountSharesOpen() : 0;
}

int ConsoleStudentCommands::CountTransferRunning() {
    CKemUserList* list = List();
    return list ? list->CountTransferRunning() : 0;
}

int ConsoleStudentCommands::CountLoggedOn() {
    CKemUserList* list = List();
    return list ? list->CountLoggedOn() : 0;
}
