#include "tests/support/ServerFixture.h"

#include "classroom/ServerConstants.h"
#include "classroom/TcpConn.h"

ServerFixture::ServerFixture(uint32_t recvTimeoutSec) : m_oldRecvTimeout(TTcpConn::DefaultRecvTimeout()) {
    TTcpConn::SetDefaultRecvTimeout(recvTimeoutSec);
    m_server = new TKemTcpServer(0, m_invoker, &m_table);
    m_server->SetChangedHandler([this] { ++m_changes; });
    // Every simulated student comes from 127.0.0.1.
    m_server->SetMaxConnectionsPerAddress(kMaxConnections);
}

ServerFixture::~ServerFixture() {
    Stop();
    m_server->Release();
    TTcpConn::SetDefaultRecvTimeout(m_oldRecvTimeout);
}

bool ServerFixture::Start() { return m_server->ListenAny(TTcpServerThread::SystemBacklog()); }

void ServerFixture::Stop() {
    if (m_stopped) return;
    m_stopped = true;
    m_server->Stop();
    m_invoker.Pump();  // the last change notices
}

bool ServerFixture::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return m_invoker.PumpUntil(done, timeout);
}
