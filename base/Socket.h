#pragma once
// The stream socket interface that the TCP server and its connections stand
// on. Operations never log and never throw: failures are false or one of the
// negative results below.

#include "base/SockAddr.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Results of the data operations besides a byte count.
inline constexpr int kSocketBadArguments = -1;  // also any failure of the system call
inline constexpr int kSocketNoSocket = -2;
inline constexpr int kSocketTimedOut = -3;

// A time-out that sends or receives at once, without waiting for readiness.
inline constexpr unsigned kSocketNoWait = 0xFFFFFFFF;

// The descriptor value that means "no socket".
inline constexpr int kNoSocketHandle = -1;

// Owns one socket descriptor. Closing takes the descriptor with an atomic
// exchange, so of two threads closing one socket only one closes it. A thread
// that does not own the socket must not close it while the owner may still use
// it (the descriptor number is reused at once): it calls Shutdown, which wakes
// the owner's waits and makes its next operation fail, and leaves the close to
// the owner.
class ISocket {
public:
    explicit ISocket(int handle = kNoSocketHandle);
    // Closes a socket still held, so that no descriptor is leaked; owners that
    // want the graceful close call Close first.
    virtual ~ISocket();

    ISocket(const ISocket&) = delete;
    ISocket& operator=(const ISocket&) = delete;

    // A new socket of the same kind without a descriptor (the object that an
    // accept fills).
    virtual std::unique_ptr<ISocket> NewSocket() const = 0;
    virtual bool Create() = 0;
    virtual bool Bind(const CSockAddrIn& address);
    virtual bool Connect(const CSockAddrIn& address);
    virtual bool Listen(int backlog) = 0;
    virtual bool Accept(ISocket& target, CSockAddrIn& peer) = 0;
    virtual bool AcceptHandle(int& handle, CSockAddrIn& peer) = 0;
    virtual void Close();

    // poll's result for readability within the given microseconds; -1 without
    // a socket.
    virtual int PollRead(int microseconds);
    // True when the socket is ready (or has an error or hang-up for the next
    // call to report) within the time-out; kSocketNoWait waits without limit.
    virtual bool WaitRead(unsigned milliseconds);
    virtual bool WaitWrite(unsigned milliseconds);

    // One send of what fits within the time-out: the count (possibly short),
    // kSocketTimedOut when nothing could be sent in time, or a code above.
    virtual int Send(const void* data, int length, unsigned milliseconds);
    // Sends until everything is out or the time-out, which bounds the whole
    // call, runs out: the count sent, or the code of the first failure when
    // nothing went out.
    virtual int SendAll(const void* data, int length, unsigned milliseconds);
    virtual int SendTo(const void* data, int length, unsigned milliseconds, const CSockAddrIn& to);
    virtual int SendToAll(const void* data, int length, unsigned milliseconds, const CSockAddrIn& to);
    // The count received, 0 when the peer closed, or a code above.
    virtual int Recv(void* buffer, int size, unsigned milliseconds);
    virtual int RecvFrom(void* buffer, int size, unsigned milliseconds, CSockAddrIn& from);

    bool GetPeerName(CSockAddrIn& address) const;
    bool GetSockName(CSockAddrIn& address) const;
    // The local port in host order, 0 on failure.
    uint16_t GetLocalPort() const;
    bool IoCtl(unsigned long command, void* argument);
    // An integer option. SO_SNDTIMEO and SO_RCVTIMEO take milliseconds, as
    // the callers have always passed them.
    bool SetOption(int level, int option, int value);
    bool SetBlocking(bool blocking);

    // Shuts both directions down without closing the descriptor.
    bool Shutdown();
    // Takes over handle (kNoSocketHandle for none), closing a socket held.
    void Attach(int handle);
    int GetHandle() const { return m_handle.load(); }
    bool IsOpen() const { return GetHandle() != kNoSocketHandle; }

protected:
    int TakeHandle() { return m_handle.exchange(kNoSocketHandle); }
    void StoreHandle(int handle) { m_handle.store(handle); }

private:
    template <typename Io>
    int TransferOnce(int length, const void* buffer, unsigned milliseconds, short events, Io io);
    int SendOnce(const void* data, int length, unsigned milliseconds, const CSockAddrIn* to);
    int SendLoop(const void* data, int length, unsigned milliseconds, const CSockAddrIn* to);
    int RecvOnce(void* buffer, int size, unsigned milliseconds, CSockAddrIn* from);

    std::atomic<int> m_handle;
};
