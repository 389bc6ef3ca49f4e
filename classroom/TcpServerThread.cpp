#include "classroom/TcpServerThread.h"

#include "base/LockDiscipline.h"
#include "base/Logger.h"
#include "base/PeerLog.h"
#include "base/RefPtr.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/ServerConstants.h"
#include "classroom/ServerWake.h"
#include "platform/Net.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// The keys of the two registrations that are no connection; a connection's
// key is its address, never this small.
constexpr uint64_t kWakeKey = 1;
constexpr uint64_t kListenerKey = 2;

uint64_t KeyOf(const TTcpConn& conn) { return reinterpret_cast<uintptr_t>(&conn); }

void Earliest(int64_t& earliest, int64_t deadline) {
    if (deadline != 0 && (earliest == 0 || deadline < earliest)) earliest = deadline;
}

}  // namespace

TTcpServerThread::TTcpServerThread(uint16_t port, CMainThreadInvoker& invoker)
    : CThread("TcpServer"),
      m_invoker(invoker),
      m_buffer(new char[kRecvBufferSize]),
      m_port(port),
      m_wake(std::make_shared<CServerWake>()) {
    if (m_wake->Fd() >= 0) m_poll.Add(m_wake->Fd(), plat::kPollRead, kWakeKey);
}

TTcpServerThread::~TTcpServerThread() {
    DeleteAll();
    DropTasks();
    m_listener.Close();
}

int TTcpServerThread::SystemBacklog() { return plat::MaxListenBacklog(); }

bool TTcpServerThread::Listen(int backlog, const CSockAddrIn& local) {
    m_listenError = 0;
    if (m_everStarted.load() || m_wake->Fd() < 0 || !m_poll.IsOpen()) return false;
    m_stop = false;
    m_bounds = BoundsForThisProcess();
    if (!m_listener.Create()) {
        m_listenError = errno;
        return false;
    }
    CSockAddrIn address = local;
    address.sin_port = htons(m_port.load());
    // Non-blocking, so that a peer that resets between the poll and the
    // accept cannot hold the thread in accept, and so that the accept loop
    // ends when the queue is empty.
    if (!m_listener.Bind(address) || !m_listener.Listen(backlog) || !m_listener.SetBlocking(false)) {
        m_listenError = errno;
        m_listener.Close();
        return false;
    }
    if (!m_poll.Add(m_listener.GetHandle(), plat::kPollRead, kListenerKey)) {
        m_listenError = errno;
        m_listener.Close();
        return false;
    }
    m_listenerWatched = true;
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
        DropTasks();
        return;
    }
    if (IsServerThread()) return;  // a handler cannot wait for its own thread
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
    DropTasks();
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
    // Its lines are its address's until it names a student of the class.
    conn->PeerLog().SetSender(m_churn.Senders(), conn->Peer().sin_addr.s_addr);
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
        Unregister(*conn);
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

void TTcpServerThread::RunOnServerThread(std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard lock(m_tasksLock);
        m_tasks.push_back(std::move(task));
    }
    m_wake->Signal();
}

void TTcpServerThread::RunTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(m_tasksLock);
        tasks.swap(m_tasks);
    }
    for (std::function<void()>& task : tasks) {
        lockcheck::Unlocked("a task of the server thread");
        try {
            task();
        } catch (...) {
            LogError("TTcpServerThread: a task ended with an exception");
        }
    }
}

void TTcpServerThread::DropTasks() {
    std::vector<std::function<void()>> tasks;
    std::lock_guard lock(m_tasksLock);
    tasks.swap(m_tasks);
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
    m_wake->SetOwner(m_threadId.load());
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
                HandleWrite();
                HandleRead();
            }
            if (m_waited) PlaceNewcomers(TTcpConn::NowMs());
            ReleaseAll(m_polled);
            RunTasks();
            HandleRecvTimeout();
            RunDueTimers();
            m_churn.Flush(TTcpConn::NowMs());
        } catch (...) {
            LogError("catch exception int TcpServerThread");
            ReleaseAll(m_polled);
            break;
        }
    }
    m_wake->SetOwner({});
    m_newcomers.clear();
    m_churn.Flush(TTcpConn::NowMs(), true);
    m_listener.Close();
    DeleteAll();
    DropTasks();
    m_stop = true;
    m_invoker.Notify();
}

int64_t TTcpServerThread::RunTimers(int64_t) { return 0; }

void TTcpServerThread::RunDueTimers() {
    const int64_t now = TTcpConn::NowMs();
    if (m_timersDueMs != 0 && m_timersDueMs > now) return;
    m_timersDueMs = RunTimers(now);
}

unsigned TTcpServerThread::EventsOf(const TTcpConn& conn, int64_t& deadline) {
    deadline = 0;
    unsigned events = 0;
    if (conn.HasQueued()) {
        events |= plat::kPollWrite;
        Earliest(deadline, conn.SendDeadline());
    }
    if (conn.IsClosing()) return events;  // only what waits still goes out
    // A peer whose answers pile up, whose log-on waits for the teacher, or
    // whose elements wait for their share, is not read from meanwhile; its
    // further elements wait in the system. One that waits for the teacher
    // may wait long: its close is listened for, so that it goes at once.
    if (conn.IsHeld()) {
        events |= plat::kPollPeerEnd;
    } else if (!conn.IsSendBacklogged() && !conn.HasWaitingWork()) {
        events |= plat::kPollRead;
    }
    Earliest(deadline, conn.Deadline());
    if (!conn.IsHeld()) Earliest(deadline, conn.LogonDeadline());
    return events;
}

bool TTcpServerThread::HasShareDue(const TTcpConn& conn) {
    return conn.HasWaitingWork() && !conn.IsHeld() && !conn.IsClosing() && !conn.IsSendBacklogged();
}

void TTcpServerThread::Register(TTcpConn& conn) {
    const int fd = conn.GetHandle();
    if (fd == kNoSocketHandle) return;
    const unsigned wanted = conn.m_pollWanted;
    bool ok = true;
    if (!conn.m_pollRegistered) {
        ok = m_poll.Add(fd, wanted, KeyOf(conn));
        conn.m_pollRegistered = ok;
    } else if (wanted != conn.m_pollEvents) {
        ok = m_poll.Change(fd, wanted, KeyOf(conn));
    }
    if (ok) {
        conn.m_pollEvents = wanted;
        return;
    }
    // A connection the server cannot watch would never be served.
    if (!m_registerFailureLogged) {
        LogError("SelectRead: conn=%p cannot be watched, errno %d; closed", static_cast<void*>(&conn), errno);
        m_registerFailureLogged = true;
    }
    conn.Close();
}

void TTcpServerThread::Unregister(TTcpConn& conn) {
    if (!conn.m_pollRegistered) return;
    conn.m_pollRegistered = false;
    const int fd = conn.GetHandle();
    if (fd != kNoSocketHandle) m_poll.Remove(fd);
}

void TTcpServerThread::WatchListener(bool watch) {
    if (watch == m_listenerWatched || !m_listener.IsOpen()) return;
    if (m_poll.Change(m_listener.GetHandle(), watch ? plat::kPollRead : 0u, kListenerKey)) m_listenerWatched = watch;
}

int TTcpServerThread::SelectRead() {
    const int64_t now = TTcpConn::NowMs();
    int64_t earliest = 0;
    bool busy = false;
    std::vector<std::pair<int, TTcpConn*>> finished;
    m_polled.clear();
    m_ready.clear();
    m_listenerReady = false;
    m_waited = false;
    ++m_turn;
    if (m_acceptPausedUntil != 0 && m_acceptPausedUntil <= now) m_acceptPausedUntil = 0;
    WatchListener(m_acceptPausedUntil == 0);
    Earliest(earliest, m_acceptPausedUntil);
    Earliest(earliest, m_timersDueMs);
    Earliest(earliest, m_churn.DueMs());
    if (!m_newcomers.empty()) Earliest(earliest, m_newcomers.front()->m_acceptedMs + m_firstWordsMs.load());
    {
        CAutoCritSec lock(&m_lock);
        int index = 0;
        for (TTcpConn* conn : m_connections) {
            conn->AddRef();
            if (conn->IsDone()) {
                finished.emplace_back(index++, conn);
                continue;
            }
            int64_t deadline = 0;
            conn->m_pollWanted = EventsOf(*conn, deadline);
            conn->m_pollTurn = m_turn;
            // A deadline already due still counts: the wait is then 0.
            Earliest(earliest, deadline);
            busy = busy || HasShareDue(*conn);
            m_polled.push_back(conn);
            ++index;
        }
    }
    // Deleted outside the lock: the deletion may notify the main thread.
    for (auto& [index, conn] : finished) {
        CPeerLogScope peer(conn->PeerLog());
        // A close that the server asked for is routine.
        if (const auto line = m_churn.Note(CConnectionChurnLog::kEnded, now, conn->PeerLog()))
            LogInfo("SelectRead( idx=%d): socket=0 delete connection conn=%p", index, static_cast<void*>(conn));
        Disconnect(conn);
        conn->Release();
    }
    if (!finished.empty()) {
        // The list changed: poll again with a fresh view.
        ReleaseAll(m_polled);
        return 0;
    }
    for (TTcpConn* conn : m_polled) Register(*conn);
    // Elements that wait for their share are handled without waiting.
    int waitMs = -1;
    if (busy) {
        waitMs = 0;
    } else if (earliest != 0) {
        waitMs = static_cast<int>(std::clamp<int64_t>(earliest - now, 0, 24 * 3600 * 1000));
    }
    const int n = m_poll.Wait(waitMs);
    m_waited = n >= 0;
    if (n < 0) {
        if (errno != EINTR && !m_pollFailureLogged) {
            LogError("SelectRead: poll failed, errno %d", errno);
            m_pollFailureLogged = true;
        }
        return -1;
    }
    m_pollFailureLogged = false;
    return CollectReady(n, busy);
}

int TTcpServerThread::CollectReady(int found, bool busy) {
    int count = 0;
    for (size_t i = 0; i < static_cast<size_t>(found); ++i) {
        const uint64_t key = m_poll.Key(i);
        const unsigned events = m_poll.Ready(i);
        if (key == kWakeKey) {
            m_wake->Drain();
            ++count;
        } else if (key == kListenerKey) {
            m_listenerReady = (events & plat::kPollRead) != 0;
            ++count;
        } else {
            // Every registered descriptor is that of a connection alive now:
            // the descriptor closes only with its connection, and its
            // registration with it. Only those listed this turn hold a
            // reference for the turn.
            auto* conn = reinterpret_cast<TTcpConn*>(static_cast<uintptr_t>(key));
            if (conn->m_pollTurn != m_turn) continue;
            m_ready.push_back({conn, events});
            ++count;
        }
    }
    if (!busy) return count;
    for (TTcpConn* conn : m_polled) {
        if (!HasShareDue(*conn)) continue;
        const auto listed = std::find_if(m_ready.begin(), m_ready.end(), [conn](const Ready& r) { return r.conn == conn; });
        if (listed != m_ready.end()) continue;
        m_ready.push_back({conn, 0});
        ++count;
    }
    return count;
}

TTcpServerThread::AcceptResult TTcpServerThread::AcceptOne() {
    CSockAddrIn peer;
    int handle = kNoSocketHandle;
    if (!m_listener.AcceptHandle(handle, peer)) {
        const int error = errno;
        // Nothing there (any more: the peer may have given up) is no failure.
        if (error == EAGAIN || error == EWOULDBLOCK || error == ECONNABORTED) return AcceptResult::Nothing;
        if (error == EMFILE || error == ENFILE) {
            // The pending connection stays queued and would wake the loop at
            // once, again and again: leave the listener alone for a moment.
            m_acceptPausedUntil = TTcpConn::NowMs() + kAcceptPauseMs;
            ++m_acceptPauses;
            if (!m_descriptorShortageLogged) {
                // The server's own state, told once: no peer's line.
                CUnrationedLogScope own;
                LogError("HandleAccept: Accept failed, no descriptor left (errno %d); new connections wait", error);
                m_descriptorShortageLogged = true;
            }
            return AcceptResult::Nothing;
        }
        LogError("HandleAccept: Accept failed");
        return AcceptResult::Nothing;
    }
    m_descriptorShortageLogged = false;
    // What its coming makes the server log is its address's, until the
    // connection is made with a log of its own.
    CPeerLog sender(m_churn.Senders(), peer.sin_addr.s_addr);
    CPeerLogScope senderScope(sender);
    if (static_cast<size_t>(ConnectionCount()) >= MaxConnections()) {
        if (const auto line = m_churn.Note(CConnectionChurnLog::kRefused, TTcpConn::NowMs(), sender))
            LogWarning("HandleAccept: %zu connections, refused %s", MaxConnections(),
                       SockAddrToString(peer).c_str());
        plat::CloseSocket(handle);
        return AcceptResult::Refused;
    }
    if (!AdmitAddress(peer)) {
        plat::CloseSocket(handle);
        return AcceptResult::Refused;
    }
    TTcpConn* conn = CreateConnection(handle, peer);
    if (conn == nullptr) {
        plat::CloseSocket(handle);
        LogError("HandleAccept: CreateConnection failed");
        return AcceptResult::Refused;
    }
    conn->m_acceptedMs = TTcpConn::NowMs();
    const int64_t logonTimeout = m_logonTimeoutMs.load();
    if (logonTimeout > 0) conn->SetLogonDeadline(conn->m_acceptedMs + logonTimeout);
    AddEntry(conn);
    if (conn->OnConnect() != 0) {
        RemoveEntry(conn);
        conn->CloseSocket();
        conn->Release();
        LogError("HandleAccept: OnConnect failed");
        return AcceptResult::Refused;
    }
    if (const auto line = m_churn.Note(CConnectionChurnLog::kAccepted, TTcpConn::NowMs(), conn->PeerLog()))
        LogInfo("HandleAccept: Accepted %s:%u", plat::FormatIpv4(peer.sin_addr.s_addr).c_str(),
                static_cast<unsigned>(ntohs(peer.sin_port)));
    // What the peer sent right after connecting (a student's log-on, which
    // waited in the system while the server was busy) is handled at once:
    // one that logs on needs no place among those that wait.
    m_newcomers.push_back(RefPtr<TTcpConn>::Share(conn));
    ReadFrom(conn, plat::kPollRead);
    return AcceptResult::Taken;
}

// Everything that waits is taken in one wake-up: a class that connects at
// once must not wait a turn per student.
void TTcpServerThread::HandleAccept() {
    if (!m_listenerReady) return;
    // Lines of connections that peers make: none has logged on yet.
    CPeerLogScope peers(m_churn.NewConnections());
    for (size_t i = 0; i < m_bounds.acceptsPerWake; ++i) {
        if (AcceptOne() == AcceptResult::Nothing) return;
    }
}

void TTcpServerThread::HandleWrite() {
    for (const Ready& ready : m_ready) {
        // A peer that hung up is reported again and again until its queue
        // is given up: the send finds out.
        if ((ready.events & (plat::kPollWrite | plat::kPollError | plat::kPollHangup)) == 0) continue;
        TTcpConn* conn = ready.conn;
        CPeerLogScope peer(conn->PeerLog());
        if (conn->HasQueued()) conn->FlushQueue();
    }
}

void TTcpServerThread::HandleRead() {
    for (const Ready& ready : m_ready) ReadFrom(ready.conn, ready.events);
}

void TTcpServerThread::ReadFrom(TTcpConn* conn, unsigned events) {
    if (conn->IsClosing()) return;  // deleted once its queue is out
    // Whatever the peer's bytes make the handlers log is its ration.
    CPeerLogScope peer(conn->PeerLog());
    // The end of a connection that never logged on is a line of a wave.
    const auto ended = [&] {
        return m_churn.Note(CConnectionChurnLog::kEnded, TTcpConn::NowMs(), conn->PeerLog());
    };
    if (conn->IsHeld() && (events & plat::kPollError) == 0 && (events & plat::kPollHangup) != 0) {
        // Held for the teacher, and the peer closed: it is gone, and its
        // question with it. What it sent before is not read: nobody will
        // answer it, and it could be as much as the system buffered.
        if (const auto line = ended()) LogInfo("HandleRead: peer closed while it waited, do disconnect");
        Disconnect(conn);
        return;
    }
    if (conn->HasWaitingWork()) {
        // What it sent before comes first; it is read again once that is
        // handled.
        if (HasShareDue(*conn)) {
            HandleShare(conn);
            return;
        }
        // Held for the teacher: a peer that reset is reported by every wait,
        // whatever it waits for, until the receive finds the end; what it
        // still sent joins the queue, unhandled.
        if ((events & (plat::kPollHangup | plat::kPollError)) == 0) return;
    }
    if ((events & (plat::kPollRead | plat::kPollHangup | plat::kPollError)) == 0) return;
    const int r = conn->Recv(m_buffer.get(), kRecvChunkMax, 0);
    if (r == kSocketTimedOut) return;  // nothing there after all
    bool disconnect = false;
    if (r == kSocketNoSocket) {
        LogError("HandleRead: recv=-2 do disconnect");
        conn->OnError(-2);
        disconnect = true;
    } else if (r < 0) {
        if (conn->OnError(errno) != 0) {
            if (const auto line = ended()) LogError("HandleRead: recv=SOCKET_ERROR do disconnect");
            disconnect = true;
        }
    } else if (r == 0) {
        if (const auto line = ended()) LogInfo("HandleRead: recv=0 do disconnect");
        disconnect = true;
    } else {
        conn->m_spoke = true;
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

void TTcpServerThread::HandleShare(TTcpConn* conn) {
    int result = 0;
    try {
        result = conn->OnWaitingWork();
    } catch (...) {
        LogError("HandleRead: exception in OnWaitingWork conn=%p, disconnect", static_cast<void*>(conn));
        result = -1;
    }
    if (result == 0) return;
    LogError("HandleRead: OnWaitingWork != 0 do disconnect");
    Disconnect(conn);
}

void TTcpServerThread::HandleRecvTimeout() {
    std::vector<TTcpConn*> conns = Snapshot();
    const int64_t now = TTcpConn::NowMs();
    for (TTcpConn* conn : conns) {
        CPeerLogScope peer(conn->PeerLog());
        // A peer that does not take its bytes in time is closed; the next
        // turn deletes it.
        if (conn->HasQueued() && conn->CheckSendTimeout(now)) continue;
        if (conn->IsClosing()) continue;
        const int64_t logonDeadline = conn->LogonDeadline();
        if (logonDeadline != 0 && logonDeadline <= now && !conn->IsHeld()) {
            if (const auto line = m_churn.Note(CConnectionChurnLog::kLogonTimeout, now, conn->PeerLog()))
                LogInfo("HandleRecvTimeout: %s did not log on in time, closed", conn->PeerText().c_str());
            conn->SetLogonDeadline(0);
            conn->Abandon();
            continue;
        }
        const int64_t deadline = conn->Deadline();
        if (deadline == 0 || deadline > now) continue;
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
