#include "classroom/TcpServerThread.h"

#include "base/Logger.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/ServerConstants.h"
#include "classroom/ServerWake.h"
#include "platform/Net.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>

TTcpServerThread::TTcpServerThread(uint16_t port, CMainThreadInvoker& invoker)
    : CThread("TcpServer"),
      m_invoker(invoker),
      m_buffer(new char[kRecvBufferSize]),
      m_port(port),
      m_wake(std::make_shared<CServerWake>()) {}

TTcpServerThread::~TTcpServerThread() {
    DeleteAll();
    m_listener.Close();
}

bool TTcpServerThread::Listen(int backlog, const CSockAddrIn& local) {
    if (m_everStarted.load() || m_wake->Fd() < 0) return false;
    m_stop = false;
    if (!m_listener.Create()) return false;
    CSockAddrIn address = local;
    address.sin_port = htons(m_port.load());
    // Non-blocking, so that a peer that resets between the poll and the
    // accept cannot hold the thread in accept.
    if (!m_listener.Bind(address) || !m_listener.Listen(backlog) || !m_listener.SetBlocking(false)) {
        m_listener.Close();
        return false;
    }
    m_port = m_listener.GetLocalPort();
    m_everStarted = true;
    if (!StartThread(false)) {
        m_listener.Close();
        return false;
    }
    return true;
}

bool TTcpServerThread::ListenAny(int backlog) {
    CSockAddrIn any;
    any.Set(INADDR_ANY, 0);
    return Listen(backlog, any);
}

void TTcpServerThread::Stop() { Stop(kServerStopWaitMs); }

void TTcpServerThread::Stop(uint32_t timeoutMs) {
    m_stop = true;
    m_wake->Signal();
    if (!IsRunning()) {
        // Never ran (or already ended): nothing to wait for.
        m_listener.Close();
        DeleteAll();
        return;
    }
    if (std::this_thread::get_id() == m_threadId.load()) return;  // a handler cannot wait for its own thread
    const bool ended =
        m_invoker.PumpUntil([this] { return !IsRunning(); }, std::chrono::milliseconds(timeoutMs));
    if (!ended) {
        // The body deletes its connections itself when it finally returns,
        // and its own reference keeps this object alive until then.
        LogError("TTcpServerThread::Stop: the server thread did not end within %u ms and is abandoned", timeoutMs);
        HardTerminate();
        return;
    }
    DeleteAll();
}

int TTcpServerThread::AddEntry(TTcpConn* conn) {
    if (conn == nullptr) {
        LogError("ERROR TTcpServerThread::AddEntry conn=NULL");
        return -1;
    }
    CAutoCritSec lock(&m_lock);
    const auto it = std::find(m_connections.begin(), m_connections.end(), conn);
    if (it != m_connections.end()) return static_cast<int>(it - m_connections.begin());
    conn->SetWake(m_wake);
    m_connections.push_back(conn);
    return static_cast<int>(m_connections.size() - 1);
}

void TTcpServerThread::RemoveEntry(TTcpConn* conn) {
    CAutoCritSec lock(&m_lock);
    const auto it = std::find(m_connections.begin(), m_connections.end(), conn);
    if (it != m_connections.end()) m_connections.erase(it);
}

TTcpConn* TTcpServerThread::getConnection(int index) {
    CAutoCritSec lock(&m_lock);
    const int count = static_cast<int>(m_connections.size());
    if (index < 0 || index >= count) {
        LogError("ERROR TTcpServerThread::getConnection( %d) idx >= count(%d)", index, count);
        return nullptr;
    }
    return m_connections[static_cast<size_t>(index)];
}

int TTcpServerThread::ConnectionCount() const {
    CAutoCritSec lock(&m_lock);
    return static_cast<int>(m_connections.size());
}

void TTcpServerThread::DeleteConnection(TTcpConn* conn) {
    if (conn == nullptr) return;
    try {
        RemoveEntry(conn);
        conn->CloseSocket();
        conn->Release();
    } catch (...) {
        LogError("ERROR catch: TTcpServerThread::DeleteConnection");
    }
}

TTcpConn* TTcpServerThread::CreateConnection(int handle, const CSockAddrIn& peer) {
    return new TTcpConn(handle, peer);
}

void TTcpServerThread::Disconnect(TTcpConn* conn) {
    try {
        conn->OnDisconnect();
    } catch (...) {
        LogError("ERROR catch: OnDisconnect conn=%p", static_cast<void*>(conn));
    }
    DeleteConnection(conn);
}

std::vector<TTcpConn*> TTcpServerThread::Snapshot() {
    CAutoCritSec lock(&m_lock);
    for (TTcpConn* conn : m_connections) conn->AddRef();
    return m_connections;
}

void TTcpServerThread::ReleaseAll(std::vector<TTcpConn*>& conns) {
    for (TTcpConn* conn : conns) conn->Release();
    conns.clear();
}

void TTcpServerThread::DeleteAll() {
    for (;;) {
        TTcpConn* first = nullptr;
        {
            CAutoCritSec lock(&m_lock);
            if (m_connections.empty()) return;
            first = m_connections.front();
        }
        DeleteConnection(first);
    }
}

void TTcpServerThread::Execute() {
    m_threadId = std::this_thread::get_id();
    while (!m_stop.load()) {
        try {
            const int n = SelectRead();
            if (m_stop.load() || !m_listener.IsOpen()) {
                ReleaseAll(m_polled);
                break;
            }
            if (n < 0) {
                ReleaseAll(m_polled);
                // A poll that keeps failing must not spin.
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollFailurePauseMs));
                continue;
            }
            if (n > 0) {
                HandleAccept();
                HandleRead();
            }
            ReleaseAll(m_polled);
            HandleRecvTimeout();
        } catch (...) {
            LogError("catch exception int TcpServerThread");
            ReleaseAll(m_polled);
            break;
        }
    }
    m_listener.Close();
    DeleteAll();
    m_stop = true;
    m_invoker.Notify();
}

int TTcpServerThread::SelectRead() {
    const int64_t now = TTcpConn::NowMs();
    int64_t earliest = 0;
    std::vector<std::pair<int, TTcpConn*>> closing;
    m_pollSet.clear();
    m_polled.clear();
    m_listenerReady = false;
    m_pollSet.push_back({m_wake->Fd(), POLLIN, 0});
    m_pollSet.push_back({m_listener.GetHandle(), POLLIN, 0});
    {
        CAutoCritSec lock(&m_lock);
        int index = 0;
        for (TTcpConn* conn : m_connections) {
            if (conn->IsClosing()) {
                conn->AddRef();
                closing.emplace_back(index++, conn);
                continue;
            }
            // A deadline already due still counts: the wait is then 0.
            const int64_t deadline = conn->Deadline();
            if (deadline != 0 && (earliest == 0 || deadline < earliest)) earliest = deadline;
            conn->AddRef();
            m_polled.push_back(conn);
            m_pollSet.push_back({conn->GetHandle(), POLLIN, 0});
            ++index;
        }
    }
    // Deleted outside the lock: the deletion may notify the main thread.
    for (auto& [index, conn] : closing) {
        LogError("SelectRead( idx=%d): socket=0 delete connection conn=%p", index, static_cast<void*>(conn));
        Disconnect(conn);
        conn->Release();
    }
    if (!closing.empty()) {
        // The list changed: poll again with a fresh view.
        return 0;
    }
    const int waitMs = earliest == 0 ? -1 : static_cast<int>(std::clamp<int64_t>(earliest - now, 0, 24 * 3600 * 1000));
    const int n = poll(m_pollSet.data(), m_pollSet.size(), waitMs);
    if (n < 0) {
        if (errno != EINTR && !m_pollFailureLogged) {
            LogError("SelectRead: poll failed, errno %d", errno);
            m_pollFailureLogged = true;
        }
        return -1;
    }
    m_pollFailureLogged = false;
    if (m_pollSet[0].revents != 0) m_wake->Drain();
    m_listenerReady = (m_pollSet[1].revents & POLLIN) != 0;
    return n;
}

void TTcpServerThread::HandleAccept() {
    if (!m_listenerReady) return;
    CSockAddrIn peer;
    int handle = kNoSocketHandle;
    if (!m_listener.AcceptHandle(handle, peer)) {
        // Nothing there after all (the peer gave up) is no failure.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) LogError("HandleAccept: Accept failed");
        return;
    }
    if (static_cast<size_t>(ConnectionCount()) >= m_maxConnections.load()) {
        LogWarning("HandleAccept: %zu connections, refused %s", m_maxConnections.load(),
                   SockAddrToString(peer).c_str());
        plat::CloseSocket(handle);
        return;
    }
    TTcpConn* conn = CreateConnection(handle, peer);
    if (conn == nullptr) {
        plat::CloseSocket(handle);
        LogError("HandleAccept: CreateConnection failed");
        return;
    }
    AddEntry(conn);
    if (conn->OnConnect() != 0) {
        RemoveEntry(conn);
        conn->CloseSocket();
        conn->Release();
        LogError("HandleAccept: OnConnect failed");
        return;
    }
    LogInfo("HandleAccept: Accepted %s:%u", plat::FormatIpv4(peer.sin_addr.s_addr).c_str(),
            static_cast<unsigned>(ntohs(peer.sin_port)));
}

void TTcpServerThread::HandleRead() {
    for (size_t i = 0; i < m_polled.size(); ++i) {
        const short revents = m_pollSet[i + 2].revents;
        if ((revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) == 0) continue;
        TTcpConn* conn = m_polled[i];
        if (conn->IsClosing()) continue;  // deleted in the next turn
        const int r = conn->Recv(m_buffer.get(), kRecvChunkMax, 0);
        bool disconnect = false;
        if (r == kSocketTimedOut) {
            if (conn->OnRecvTimeout() != 0) {
                LogError("HandleRead: recv=-3 do disconnect");
                disconnect = true;
            }
        } else if (r == kSocketNoSocket) {
            LogError("HandleRead: recv=-2 do disconnect");
            conn->OnError(-2);
            disconnect = true;
        } else if (r < 0) {
            if (conn->OnError(errno) != 0) {
                LogError("HandleRead: recv=SOCKET_ERROR do disconnect");
                disconnect = true;
            }
        } else if (r == 0) {
            LogInfo("HandleRead: recv=0 do disconnect");
            disconnect = true;
        } else {
            m_buffer[static_cast<size_t>(r)] = '\0';
            int result = 0;
            try {
                result = conn->OnReceive(m_buffer.get(), r);
            } catch (...) {
                // One student's element must not take the others down.
                LogError("HandleRead: exception in OnReceive conn=%p, disconnect", static_cast<void*>(conn));
                result = -1;
            }
            if (result != 0) {
                LogError("HandleRead: OnReceive != 0 do disconnect");
                disconnect = true;
            } else {
                conn->RearmDeadline();
            }
        }
        if (disconnect) Disconnect(conn);
    }
}

void TTcpServerThread::HandleRecvTimeout() {
    std::vector<TTcpConn*> conns = Snapshot();
    const int64_t now = TTcpConn::NowMs();
    for (TTcpConn* conn : conns) {
        const int64_t deadline = conn->Deadline();
        if (deadline == 0 || deadline > now || conn->IsClosing()) continue;
        int result = 0;
        try {
            result = conn->OnRecvTimeout();
        } catch (...) {
            LogError("HandleRecvTimeout: exception conn=%p", static_cast<void*>(conn));
            result = -1;
        }
        if (result != 0) {
            LogInfo("HandleRecvTimeout: OnRecvTimeout() != 0 conn=%p", static_cast<void*>(conn));
            Disconnect(conn);
        }
    }
    ReleaseAll(conns);
}
