/*
 * Sets up the command handling at start (descriptor limit, ping timeout from the settings, handler
 * registration, stream values) and holds the server-side handlers for ping, pong, messages, block
 * status and data-partition reports. Each handler first passes its arguments to RegisterSelf and
 * stops when that returns true; the rest of the handler runs only for a real element. Handlers
 * that change a student's entry reach it through LinkedUser and then ask the server to repaint
 * that one row.
 */
#include "classroom/SrvCmdHandler.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "classroom/CommandHandlers.h"
#include "classroom/KemCmd.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemTcpServer.h"
#include "classroom/KemUserList.h"
#include "classroom/LockTypes.h"
#include "classroom/LogonTexts.h"
#include "classroom/ScreenShots.h"
#include "classroom/ScreenStream.h"
#include "classroom/ServerConstants.h"
#include "classroom/TcpServerThread.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "schooldata/SettingsCatalogue.h"

#include <algorithm>

namespace {

// The entry linked to the connection, with a reference; empty when none.
CKemUserRef LinkedUser(TKemSrvConn* conn) {
    // The global is read once, so the null check and the lock use the same list.
    CKemUserList* list = glbKemUserList;
    if (conn == nullptr || list == nullptr) return {};
    // The lock is held across the look-up and the reference, so the entry cannot leave the list in
    // between.
    CAutoCritSec guard(&list->LockSection());
    CKemUser* user = conn->GetUser();
    // The link is a plain pointer: only an entry still in the list is alive.
    if (user == nullptr || !list->Contains(user)) return {};
    // The reference keeps the entry alive after the lock is released.
    return CKemUserRef::Share(user);
}

// The student's row changed: only it is repainted.
void NotifyRowChanged(TKemSrvConn* conn, CKemUser* user) {
    // A connection without a server gets no repaint.
    if (TKemTcpServer* server = conn->Server()) server->NotifyChanged(user);
}

// The order in which the student reports its flags.
struct ReportedFlag {
    const char* attribute;
    int type;
};
// Each attribute name is paired with the lock type it sets on the entry.
constexpr ReportedFlag kReportedFlags[] = {
    {"printer", kLockPrinter}, {"usb", kLockUSB}, {"cd", kLockCD},          {"inet", kLockInternet},
    {"sound", kLockSound},     {"pc", kLockPc},   {"klausur", kLockKlausur},
};

}  // namespace

// A negative setting falls back to the default with a warning; 0 passes unchanged; a positive
// value below the minimum is raised to it, so 1 becomes kTcpPingTimeoutMin.
uint32_t ReadTcpPingTimeout() {
    const int32_t seconds = ReadSettingInt(settings::TcpPingTimeout);
    if (seconds < 0) {
        LogWarning("TcpPingTimeout=%d invalid, using %d", seconds, kTcpPingTimeoutDefault);
        return kTcpPingTimeoutDefault;
    }
    if (seconds > 0 && seconds < kTcpPingTimeoutMin) return kTcpPingTimeoutMin;
    return static_cast<uint32_t>(seconds);
}

void InitCommandHandler() {
    LogDebug("Initialize CommandHandler");
    TTcpServerThread::RaiseDescriptorLimit();
    TTcpConn::SetDefaultRecvTimeout(ReadTcpPingTimeout());
    RegisterCommandHandlers(glbKemCmdHandler());
    // Without a usable address or port the stream commands carry port 0;
    // everything else works.
    InitScreenStream();
}

void SrvPingHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (RegisterSelf(conn, cmd, commands, SrvPingHandler)) return;
    if (conn == nullptr) return;
    // A ping on a connection that is not a student connection closes it instead of answering.
    if (dynamic_cast<TKemSrvConn*>(conn) == nullptr) {
        conn->Close();
        return;
    }
    // The pong's send result is not checked.
    conn->SendText(BuildPongCmd(), kSendTimeoutMs);
}

void SrvPongHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (RegisterSelf(conn, cmd, commands, SrvPongHandler)) return;
    // A pong needs no answer; only on a non-student connection does it close the connection.
    if (conn != nullptr && dynamic_cast<TKemSrvConn*>(conn) == nullptr) conn->Close();
}

void SrvMsgHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    // The student's own messages are taken and dropped.
    RegisterSelf(conn, cmd, commands, SrvMsgHandler);
}

void SrvBlockStatusHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (RegisterSelf(conn, cmd, commands, SrvBlockStatusHandler)) return;
    auto* srv = dynamic_cast<TKemSrvConn*>(conn);
    if (srv == nullptr || cmd == nullptr) return;
    CKemUserRef user = LinkedUser(srv);
    if (!user) return;
    // Only attributes the element carries change the entry; an absent one leaves its flag as it
    // was.
    if (cmd->HasAttr("protected")) user->Protected = cmd->GetAttrBool("protected", false);
    for (const ReportedFlag& flag : kReportedFlags) {
        if (cmd->HasAttr(flag.attribute)) user->SetBlockFlag(flag.type, cmd->GetAttrBool(flag.attribute, false));
    }
    // The row is repainted even when the element carried none of the attributes.
    NotifyRowChanged(srv, user.Get());
}

void SrvClearDataPartitionHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (RegisterSelf(conn, cmd, commands, SrvClearDataPartitionHandler)) return;
    auto* srv = dynamic_cast<TKemSrvConn*>(conn);
    if (srv == nullptr) return;
    // Nothing on the entry is changed here; a linked, still-listed student only gets his row
    // repainted.
    if (CKemUserRef user = LinkedUser(srv)) NotifyRowChanged(srv, user.Get());
}
