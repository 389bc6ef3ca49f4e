#include "classroom/KemTcpServer.h"

#include "classroom/KemCmdHandler.h"
#include "classroom/KemSrvConn.h"
#include "classroom/MainThreadInvoker.h"

#include <atomic>
#include <mutex>

// Shared with the queued notices, which may run after the server is gone.
struct TKemTcpServer::Notice {
    std::mutex mutex;                  // guards server
    TKemTcpServer* server = nullptr;   // null once the server is destroyed
    std::atomic<bool> pending{false};  // a notice is queued and has not begun
};

TKemTcpServer::TKemTcpServer(uint16_t port) : TKemTcpServer(port, MainThreadInvoker()) {}

TKemTcpServer::TKemTcpServer(uint16_t port, CMainThreadInvoker& invoker, TKemCmdHandler* table)
    : TTcpServerThread(port, invoker),
      m_table(table ? table : &glbKemCmdHandler()),
      m_notice(std::make_shared<Notice>()) {
    m_notice->server = this;
}

TKemTcpServer::~TKemTcpServer() {
    std::lock_guard lock(m_notice->mutex);
    m_notice->server = nullptr;
}

void TKemTcpServer::DeleteConnection(TTcpConn* conn) {
    if (conn == nullptr) return;
    TTcpServerThread::DeleteConnection(conn);
    NotifyChanged();
}

TTcpConn* TKemTcpServer::CreateConnection(int handle, const CSockAddrIn& peer) {
    return new TKemSrvConn(this, handle, peer);
}

void TKemTcpServer::ConnectionsChanged() {
    if (m_changedHandler) m_changedHandler();
}

void TKemTcpServer::NotifyChanged() {
    if (m_notice->pending.exchange(true)) return;
    std::shared_ptr<Notice> notice = m_notice;
    Invoker().Post([notice] {
        // Cleared first, so that a change during the refresh brings another.
        notice->pending = false;
        std::lock_guard lock(notice->mutex);
        if (notice->server) notice->server->ConnectionsChanged();
    });
}

void TKemTcpServer::SetChangedHandler(std::function<void()> handler) { m_changedHandler = std::move(handler); }
