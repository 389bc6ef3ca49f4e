#pragma once
// One accepted TCP connection of the server. Shared between the server thread
// (which receives, runs the handlers and alone closes the descriptor) and the
// main thread (which sends teacher commands and may ask for a close), so it is
// reference counted; whoever uses it outside the server's list lock holds a
// reference.
//
// Sends never wait: what the socket does not take at once is queued on the
// connection and written by the server thread as the peer reads. Each queued
// element must start and finish going out within its own time-out, counted
// from when it reaches the front of the queue; a connection that cannot take
// it by then is closed, so that no half element is ever followed by another
// and a student that stops reading holds up nobody.

#include "base/LockDiscipline.h"
#include "base/Object2.h"
#include "base/PeerLog.h"
#include "base/SockAddr.h"
#include "base/TcpSocket.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class CServerWake;

class TTcpConn : public TObject2 {
public:
    // handle: the accepted descriptor, taken over; peer: its address.
    TTcpConn(int handle, const CSockAddrIn& peer);

    // The receive time-out that new connections take, in seconds (0: none).
    static void SetDefaultRecvTimeout(uint32_t seconds);
    static uint32_t DefaultRecvTimeout();

    // Any thread. Sends the bytes, or what the socket does not take at once
    // is queued behind what is waiting, and returns length at once; each
    // element has timeoutMs (0 means 1000 ms) from when it reaches the front
    // of the queue to go out whole, else the connection is closed. A queue
    // that would grow past kSendQueueMaxBytes closes the connection at once
    // (kSocketTimedOut). After a close was asked for, nothing more is taken
    // (kSocketNoSocket). A connection that no server serves sends as a
    // blocking socket does, waiting at most timeoutMs.
    virtual int SendData(const void* bytes, int length, unsigned timeoutMs);
    int SendText(const std::string& text, unsigned timeoutMs);
    // As SendText, for a text that several connections send: queued without
    // a copy of its own.
    int SendShared(std::shared_ptr<const std::string> text, unsigned timeoutMs);

    // Server thread only: one receive of what is there, without waiting: the
    // count, 0 when the peer closed, kSocketTimedOut when nothing is there,
    // kSocketNoSocket, or kSocketBadArguments for a socket error (errno set).
    virtual int Recv(void* buffer, int size, unsigned timeoutMs);
    // Any thread: no more sends are taken; what is queued still goes out
    // (within its time-out), then our side stops sending (the peer sees the
    // end of the stream), and the server thread drains and closes the
    // descriptor and deletes the connection in its next turn.
    virtual void Close();
    // Any thread: as Close, but what waits to go out is dropped: for a
    // connection that nobody waits on any more (one pushed out to make room
    // for another), so that a peer that does not read cannot keep its
    // descriptor until its sends time out.
    void Abandon();

    virtual int OnConnect() { return 0; }
    virtual int OnDisconnect() { return 0; }
    // Non-zero asks for disconnection. What was received may be handled in
    // shares, one per turn of the server (HasWaitingWork).
    virtual int OnReceive(const char* bytes, int count);
    // Server thread only: part of what was received is still to be handled;
    // meanwhile nothing more is read from the peer.
    virtual bool HasWaitingWork() const { return false; }
    // Server thread only: handles the next share of it; non-zero asks for
    // disconnection.
    virtual int OnWaitingWork() { return 0; }
    virtual int OnError(int code);
    virtual int OnRecvTimeout();
    // Server thread only: the graceful close of the descriptor.
    virtual void CloseSocket();

    // The server thread's side of the send queue: writes what the socket
    // takes now; closes the connection when the socket fails.
    void FlushQueue();
    // Closes the connection when the element at the front of the queue has
    // not gone out by its deadline; true then.
    bool CheckSendTimeout(int64_t nowMs);
    bool HasQueued() const { return m_queuedBytes.load() > 0; }
    size_t QueuedBytes() const { return m_queuedBytes.load(); }
    // So much waits that the server stops reading from the peer (and so
    // making answers for it) until the queue has gone down.
    bool IsSendBacklogged() const;
    // Monotonic ms by which the element at the front must be out; 0: none.
    int64_t SendDeadline() const { return m_frontDeadlineMs.load(); }

    // Server thread only: while held (waiting for the teacher's answer on
    // its behalf), the connection's further elements wait and nothing more
    // is read from it.
    void Hold() { ++m_holds; }
    void Unhold() {
        if (m_holds > 0) --m_holds;
    }
    bool IsHeld() const { return m_holds > 0; }

    // Monotonic ms by which the peer must be logged on, else the server
    // closes the connection; 0: none (logged on, asked for names, or no
    // deadline set).
    int64_t LogonDeadline() const { return m_logonDeadlineMs.load(); }
    void SetLogonDeadline(int64_t ms) { m_logonDeadlineMs.store(ms); }
    // The peer's log-on was accepted (it took a row of the class): it may
    // stay without a deadline, and it no longer counts among its address's
    // connections that wait to log on. Saying who it is does not count: any
    // peer can send an Identify, only an accepted one is bounded by the class.
    // Its log lines are from now on those of the student it logged on as
    // (his ration, whatever connection carries them; null: its own).
    void MarkLoggedOn(std::shared_ptr<CLogRation> studentLog = nullptr) {
        m_loggedOn.store(true);
        m_logonDeadlineMs.store(0);
        m_peerLog.SetLoggedOn(std::move(studentLog));
    }
    bool IsLoggedOn() const { return m_loggedOn.load(); }
    // The peer was asked for its names (GetIdentify): a person at that PC
    // types them, which takes as long as it takes, so the log-on deadline no
    // longer applies. It still waits to log on, and counts as such.
    void MarkAskedForNames() {
        m_askedForNames.store(true);
        m_logonDeadlineMs.store(0);
    }
    bool IsAskedForNames() const { return m_askedForNames.load(); }

    // True once a close was asked for or the descriptor is gone: no sends
    // are taken any more.
    bool IsClosing() const;
    // Closing, and nothing left to send: the server may delete it.
    bool IsDone() const;
    int GetHandle() const { return m_socket.GetHandle(); }
    const CSockAddrIn& Peer() const { return m_peer; }
    std::string PeerText() const;

    uint32_t RecvTimeout() const { return m_recvTimeout.load(); }
    void SetRecvTimeout(uint32_t seconds) { m_recvTimeout.store(seconds); }
    // Monotonic milliseconds; 0 means none.
    int64_t Deadline() const { return m_deadlineMs.load(); }
    void SetDeadline(int64_t ms) { m_deadlineMs.store(ms); }
    // The deadline that a receive or a ping sets: now plus the time-out, or
    // none without one.
    void RearmDeadline();
    uint32_t TimeoutCount() const { return m_timeoutCount; }

    // Set by the server before the connection is seen by any other thread.
    void SetWake(std::shared_ptr<CServerWake> wake) { m_wake = std::move(wake); }
    // Where the log lines that this peer causes count (TTcpServerThread
    // shares the ration of connections not logged on before it serves it).
    CPeerLog& PeerLog() { return m_peerLog; }

    static int64_t NowMs();

protected:
    ~TTcpConn() noexcept(false) override;

private:
    friend class TTcpServerThread;

    // One element (or its rest) waiting to go out.
    struct Pending {
        std::shared_ptr<const std::string> text;
        size_t offset = 0;
        unsigned timeoutMs = 0;
    };

    int Enqueue(std::shared_ptr<const std::string> text, const char* bytes, size_t length, unsigned timeoutMs);
    int SendBlocking(const void* bytes, int length, unsigned timeoutMs);
    // Under m_sendLock: one send of what the socket takes now; the count, or
    // -1 when it failed for another reason than a full socket.
    long TrySendLocked(const char* bytes, size_t length);
    void StartFrontLocked();
    void RequestCloseLocked();
    void ShutdownWriteLocked();
    // The stream cannot go on: the queue is dropped and the connection closed.
    void AbortLocked();

    CTcpSocket m_socket;
    const CSockAddrIn m_peer;
    std::atomic<uint32_t> m_recvTimeout;
    std::atomic<int64_t> m_deadlineMs{0};
    std::atomic<int64_t> m_logonDeadlineMs{0};
    std::atomic<bool> m_loggedOn{false};
    std::atomic<bool> m_askedForNames{false};
    uint32_t m_timeoutCount = 0;  // server thread only
    int m_holds = 0;              // server thread only
    // The server's registration of the descriptor: whether it is registered
    // and for what, what the current turn wants, and the turn that last saw
    // the connection listed. Server thread only (and the thread that deletes
    // the connection after the server ended).
    bool m_pollRegistered = false;
    unsigned m_pollEvents = 0;
    unsigned m_pollWanted = 0;
    uint64_t m_pollTurn = 0;
    // Server thread only. When it was accepted (monotonic ms), whether it
    // has sent anything since, and whether it has taken its place among the
    // connections that wait to log on (or needed none): until then it is
    // too new to give up a place to another.
    int64_t m_acceptedMs = 0;
    bool m_spoke = false;
    bool m_placed = false;

    // Serialises sends and the queue, and orders them against the shut-down
    // and the close of the descriptor, so no thread ever uses a descriptor
    // number that the server has closed (and the system may have given to
    // another socket). Held only for sends that do not wait.
    mutable CCheckedMutex m_sendLock;
    std::deque<Pending> m_queue;
    std::atomic<size_t> m_queuedBytes{0};
    std::atomic<int64_t> m_frontDeadlineMs{0};
    std::atomic<bool> m_closeRequested{false};
    bool m_writeShut = false;  // under m_sendLock
    std::shared_ptr<CServerWake> m_wake;
    CPeerLog m_peerLog;
};

// Holds one reference for a scope.
class CConnRef {
public:
    explicit CConnRef(TTcpConn* conn) : m_conn(conn) {
        if (m_conn) m_conn->AddRef();
    }
    ~CConnRef() {
        if (m_conn) m_conn->Release();
    }
    CConnRef(const CConnRef&) = delete;
    CConnRef& operator=(const CConnRef&) = delete;
    TTcpConn* get() const { return m_conn; }
    TTcpConn* operator->() const { return m_conn; }

private:
    TTcpConn* m_conn;
};
