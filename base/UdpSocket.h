#pragma once
// The plain datagram socket of the wake-up packets. It logs every failed
// create, bind, address reuse and broadcast switch, and keeps the last error
// (an errno value, 0 after each successful call that records it).

#include "base/SockAddr.h"

class CSocket {
public:
    explicit CSocket(int handle = -1);
    // Closes a held socket; a failure is swallowed.
    ~CSocket();

    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // flags is accepted for the callers' sake; Linux has no creation flags
    // that matter here. A new socket gets SO_REUSEADDR.
    bool Create(int family, int type, int protocol, unsigned flags);
    bool CreateUdp();
    bool bind(const sockaddr* address, socklen_t length);
    bool bind(const CSockAddrIn& address);
    bool ReuseAddr();
    bool Broadcast(bool on);
    // One sendto; its result, or -1 without a socket.
    int SendTo(const void* data, int length, const CSockAddrIn& to);
    // Hands the descriptor out; the object no longer holds one.
    int Detach();
    // Closes with SO_LINGER on and a time of 0.
    void Close();
    void CloseNoLinger();

    int GetHandle() const { return m_handle; }
    int GetLastError() const { return m_lastError; }

private:
    int TakeHandle();
    void LogFailure(const char* what);

    int m_handle;
    int m_lastError = 0;
};
