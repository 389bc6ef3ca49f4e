#pragma once
// The blocking TCP socket of the server and its connections.

#include "base/Socket.h"

// Reads that the graceful close spends on data still arriving, at most.
inline constexpr int kCloseDrainBufferSize = 1024;
inline constexpr int kCloseDrainMaxReads = 512;

class CTcpSocket : public ISocket {
public:
    explicit CTcpSocket(int handle = kNoSocketHandle) : ISocket(handle) {}
    // Closes gracefully a socket still held.
    ~CTcpSocket() override;

    std::unique_ptr<ISocket> NewSocket() const override;
    // A blocking stream socket with SO_REUSEADDR, so that a listener can be
    // opened again on its port while old connections linger in TIME_WAIT.
    bool Create() override;
    bool Listen(int backlog) override;
    // target takes the accepted socket (its own is closed first) or, on
    // failure, no socket; without a listening socket target stays untouched.
    bool Accept(ISocket& target, CSockAddrIn& peer) override;
    bool AcceptHandle(int& handle, CSockAddrIn& peer) override;
    // Graceful: our side shuts down sending, what the peer still sends is
    // read away (so that the close does not reset the connection), then the
    // descriptor is closed.
    void Close() override;

    // A stream socket has no addressed sends or receives.
    int SendTo(const void* data, int length, unsigned milliseconds, const CSockAddrIn& to) override;
    int SendToAll(const void* data, int length, unsigned milliseconds, const CSockAddrIn& to) override;
    int RecvFrom(void* buffer, int size, unsigned milliseconds, CSockAddrIn& from) override;
};
