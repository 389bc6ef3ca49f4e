#include "classroom/KemSrvConn.h"

#include "base/Logger.h"
#include "base/PeerLog.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/KemTcpServer.h"
#include "classroom/ServerConstants.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {
std::atomic<TKemUserUnlinkFunc> g_unlinkUser{nullptr};
}  // namespace

void TKemSrvConn::SetUserUnlinkHandler(TKemUserUnlinkFunc handler) { g_unlinkUser.store(handler); }

TKemSrvConn::TKemSrvConn(TKemTcpServer* server, int handle, const CSockAddrIn& peer)
    : TTcpConn(handle, peer), m_server(server) {}

TKemSrvConn::~TKemSrvConn() noexcept(false) {
    // Whoever lets go of it last, the line is this peer's.
    CPeerLogScope peer(PeerLog());
    LogDebug("TKemSrvConn::~TKemSrvConn");
}

CKemUser* TKemSrvConn::GetUser() const {
    std::lock_guard lock(m_userLock);
    return m_user;
}

void TKemSrvConn::SetUser(CKemUser* user) {
    std::lock_guard lock(m_userLock);
    m_user = user;
}

void TKemSrvConn::UnlinkUser() {
    CKemUser* user = nullptr;
    {
        std::lock_guard lock(m_userLock);
        user = std::exchange(m_user, nullptr);
    }
    if (user == nullptr) return;
    LogDebug("TKemSrvConn::OnDisconnect");
    if (TKemUserUnlinkFunc unlink = g_unlinkUser.load()) unlink(this, user);
}

int TKemSrvConn::OnConnect() {
    LogDebug("TKemSrvConn::OnConnect");
    m_commands.Clear();
    m_moreWaiting = false;
    return 0;
}

int TKemSrvConn::OnDisconnect() {
    UnlinkUser();
    m_commands.Clear();
    m_moreWaiting = false;
    return 0;
}

int TKemSrvConn::OnReceive(const char* bytes, int count) {
    // A zero byte ends the usable part of a chunk.
    const void* zero = std::memchr(bytes, 0, static_cast<size_t>(count));
    const size_t usable = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : static_cast<size_t>(count);
    m_commands.Receive(std::string_view(bytes, usable));
    Dispatch(m_server ? m_server->HandlerTable() : &glbKemCmdHandler());
    return 0;
}

int TKemSrvConn::OnWaitingWork() {
    Dispatch(m_server ? m_server->HandlerTable() : &glbKemCmdHandler());
    return 0;
}

void TKemSrvConn::Dispatch(TKemCmdHandler* table) {
    m_moreWaiting = false;
    if (table == nullptr) {
        m_commands.Clear();
        return;
    }
    // Without a server no later turn would come for the rest.
    m_moreWaiting = table->DispatchSome(this, &m_commands, m_server ? kElementsPerTurn : SIZE_MAX);
}

int TKemSrvConn::OnRecvTimeout() {
    LogDebug("TKemSrvConn::OnRecvTimeout");
    RearmDeadline();
    if (Deadline() != 0) SendText(BuildPingCmd(RecvTimeout()), kSendTimeoutMs);
    return 0;
}

void TKemSrvConn::DoDisconnect() {
    LogDebug("TKemSrvConn::DoDisconnect");
    // The queue belongs to the server thread, which may be dispatching it
    // now; it is dropped when the server deletes the connection.
    UnlinkUser();
    Close();
}
