#pragma once
// One accepted TCP connection of the server. Shared between the server thread
// (which receives, runs the handlers and alone closes the descriptor) and the
// main thread (which sends teacher commands and may ask for a close), so it is
// reference counted; whoever uses it outside the server's list lock holds a
// reference.

#include "base/Object2.h"
#include "base/SockAddr.h"
#include "base/TcpSocket.h"

#include <atomic>
#include <cstdint>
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

    // Sends all bytes within timeoutMs (0 means 1000 ms). Sends of all threads
    // on one connection are serialised, each as a whole. A send that does not
    // complete closes the connection, so no half element is ever followed by
    // another; later sends find no socket (-2). Returns the count sent or the
    // socket layer's negative code.
    virtual int SendData(const void* bytes, int length, unsigned timeoutMs);
    int SendText(const std::string& text, unsigned timeoutMs);
    // Server thread only.
    virtual int Recv(void* buffer, int size, unsigned timeoutMs);
    // Any thread: our side stops sending (the peer sees the end of the stream
    // after what was sent), later sends are refused and the server is woken;
    // the server thread then drains and closes the descriptor and deletes the
    // connection in its next turn.
    virtual void Close();

    virtual int OnConnect() { return 0; }
    virtual int OnDisconnect() { return 0; }
    // Non-zero asks for disconnection.
    virtual int OnReceive(const char* bytes, int count);
    virtual int OnError(int code);
    virtual int OnRecvTimeout();
    // Server thread only: the graceful close of the descriptor.
    virtual void CloseSocket();

    // True once a close was asked for or the descriptor is gone.
    bool IsClosing() const;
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

    static int64_t NowMs();

protected:
    ~TTcpConn() noexcept(false) override;

private:
    void RequestCloseLocked();

    CTcpSocket m_socket;
    const CSockAddrIn m_peer;
    std::atomic<uint32_t> m_recvTimeout;
    std::atomic<int64_t> m_deadlineMs{0};
    uint32_t m_timeoutCount = 0;  // server thread only

    // Serialises sends, and orders them against the shut-down and the close
    // of the descriptor, so no thread ever uses a descriptor number that the
    // server has closed (and the system may have given to another socket).
    std::mutex m_sendLock;
    std::atomic<bool> m_closeRequested{false};
    std::shared_ptr<CServerWake> m_wake;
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
