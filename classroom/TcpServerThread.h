#pragma once
// The server thread: one poll over a wake-up descriptor, the listening socket
// and every connection; accepts, receives and runs the handlers, and wakes at
// the earliest keep-alive deadline. The thread alone closes descriptors and
// deletes connections; other threads ask for a close (TTcpConn::Close).
//
// Reference counted (CThread): the owner releases it after Stop; a thread
// abandoned by Stop keeps the object alive until its body returns.

#include "base/CritSec.h"
#include "base/SockAddr.h"
#include "base/TcpSocket.h"
#include "base/Thread.h"
#include "classroom/ServerConstants.h"
#include "classroom/TcpConn.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class CMainThreadInvoker;
class CServerWake;
struct pollfd;

class TTcpServerThread : public CThread {
public:
    // port: the port to listen on (0: any free one). invoker: the main
    // thread's, served while Stop waits.
    TTcpServerThread(uint16_t port, CMainThreadInvoker& invoker);

    // Only before the thread ever ran: binds, listens and starts the thread.
    // False, without a log line, when any step fails.
    virtual bool Listen(int backlog, const CSockAddrIn& local);
    virtual bool ListenAny(int backlog);
    // Main thread: ends the thread, serving its calls into the main thread
    // while it waits, for at most timeoutMs; a thread still running then is
    // abandoned (logged). Connections left are deleted.
    void Stop(uint32_t timeoutMs) override;
    void Stop();

    virtual void DeleteConnection(TTcpConn* conn);
    // A new connection for an accepted descriptor; base: a plain TTcpConn.
    virtual TTcpConn* CreateConnection(int handle, const CSockAddrIn& peer);

    int AddEntry(TTcpConn* conn);
    void RemoveEntry(TTcpConn* conn);
    // The connection at index, without a reference of the caller's own: use
    // it under Lock, or take one (CConnRef) under Lock.
    TTcpConn* getConnection(int index);
    int ConnectionCount() const;
    // The list lock, for callers that walk the connections.
    CCritSec1& Lock() { return m_lock; }

    // After a successful Listen, the port actually bound.
    uint16_t GetPort() const { return m_port.load(); }
    bool IsStopping() const { return m_stop.load(); }
    // The main thread's invoker, through which handlers ask the teacher.
    CMainThreadInvoker& Invoker() { return m_invoker; }
    // Connections beyond this many are accepted and closed at once.
    void SetMaxConnections(size_t count) { m_maxConnections = count; }

protected:
    ~TTcpServerThread() override;

    void Run() override { Execute(); }
    virtual void Execute();
    virtual void HandleAccept();
    virtual void HandleRead();
    virtual void HandleRecvTimeout();
    // One poll; returns its result (-1 on failure).
    int SelectRead();

    // OnDisconnect, then DeleteConnection.
    void Disconnect(TTcpConn* conn);

private:
    void DeleteAll();
    // Takes a reference on every connection, for one turn.
    std::vector<TTcpConn*> Snapshot();
    static void ReleaseAll(std::vector<TTcpConn*>& conns);

    CMainThreadInvoker& m_invoker;
    std::unique_ptr<char[]> m_buffer;  // the receive buffer, server thread only
    CTcpSocket m_listener;
    std::atomic<uint16_t> m_port;
    std::shared_ptr<CServerWake> m_wake;

    // Guards m_connections; held only to change or read the list and to take
    // references, never across handlers, sends or calls into the main thread.
    mutable CCritSec1 m_lock;
    std::vector<TTcpConn*> m_connections;  // one reference each

    std::atomic<size_t> m_maxConnections{kMaxConnections};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_everStarted{false};
    std::atomic<std::thread::id> m_threadId{};

    // The last poll's view, server thread only: descriptors and, beside each
    // connection's, the connection (with a reference for the turn).
    std::vector<struct pollfd> m_pollSet;
    std::vector<TTcpConn*> m_polled;
    bool m_listenerReady = false;
    bool m_pollFailureLogged = false;
};
