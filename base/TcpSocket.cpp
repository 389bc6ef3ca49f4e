/*
 * Builds the TCP socket on the plat calls. Create, Listen and the accepts use the descriptor that
 * ISocket holds. Close takes it with TakeHandle, so only one caller closes it, then switches to
 * non-blocking mode, shuts down sending, drains, shuts down receiving, drains again and closes.
 */
#include "base/TcpSocket.h"

#include "base/WinsockStartup.h"
#include "platform/Net.h"

namespace {

// Reads what is waiting without blocking; reads counts the reads that
// returned data over both drains of one close.
void Drain(int handle, int& reads) {
    char buffer[kCloseDrainBufferSize];
    // Stops at the first read that returns 0 or less: the peer's end of stream, nothing waiting on
    // the now non-blocking socket, or an error.
    while (plat::RecvBytes(handle, buffer, sizeof buffer, true, nullptr) > 0) {
        // The count carries over from the first drain into the second, so kCloseDrainMaxReads
        // bounds both drains together rather than each one.
        if (++reads > kCloseDrainMaxReads) {
            return;
        }
    }
}

}  // namespace

CTcpSocket::~CTcpSocket() {
    Close();
}

std::unique_ptr<ISocket> CTcpSocket::NewSocket() const {
    return std::make_unique<CTcpSocket>();
}

bool CTcpSocket::Create() {
    CWinsockStartup::Ensure();
    // A socket still held is closed gracefully before the new descriptor replaces it.
    Close();
    const int handle = plat::OpenSocket(AF_INET, SOCK_STREAM, 0);
    if (handle == kNoSocketHandle) {
        return false;
    }
    plat::SetNonBlocking(handle, false);
    plat::SetIntOption(handle, SOL_SOCKET, SO_REUSEADDR, 1);
    StoreHandle(handle);
    return true;
}

bool CTcpSocket::Listen(int backlog) {
    const int handle = GetHandle();
    return handle != kNoSocketHandle && plat::ListenSocket(handle, backlog) == 0;
}

bool CTcpSocket::Accept(ISocket& target, CSockAddrIn& peer) {
    const int listener = GetHandle();
    if (listener == kNoSocketHandle) {
        return false;
    }
    const int handle = plat::AcceptIpv4(listener, &peer);
    // Attach runs on failure too, so target then holds no socket. Its earlier socket is closed
    // either way.
    target.Attach(handle);
    return handle != kNoSocketHandle;
}

bool CTcpSocket::AcceptHandle(int& handle, CSockAddrIn& peer) {
    const int listener = GetHandle();
    if (listener == kNoSocketHandle) {
        return false;
    }
    handle = plat::AcceptIpv4(listener, &peer);
    return handle != kNoSocketHandle;
}

void CTcpSocket::Close() {
    const int handle = TakeHandle();
    if (handle == kNoSocketHandle) {
        return;
    }
    // Without non-blocking mode the drains could block, so the socket is shut down both ways and
    // closed at once.
    if (plat::SetNonBlocking(handle, true) != 0) {
        plat::ShutdownSocket(handle, SHUT_RDWR);
        plat::CloseSocket(handle);
        return;
    }
    int reads = 0;
    plat::ShutdownSocket(handle, SHUT_WR);
    Drain(handle, reads);
    plat::ShutdownSocket(handle, SHUT_RD);
    Drain(handle, reads);
    plat::CloseSocket(handle);
}

int CTcpSocket::SendTo(const void*, int, unsigned, const CSockAddrIn&) {
    return kSocketBadArguments;
}

int CTcpSocket::SendToAll(const void*, int, unsigned, const CSockAddrIn&) {
    return kSocketBadArguments;
}

int CTcpSocket::RecvFrom(void*, int, unsigned, CSockAddrIn&) {
    return kSocketBadArguments;
}
