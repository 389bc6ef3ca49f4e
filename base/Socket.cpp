/*
 * Carries out ISocket's calls over the plat socket functions. Most methods read the handle through
 * GetHandle and fail without a system call when it is kNoSocketHandle. Close and the destructor
 * use TakeHandle, so the handle leaves the object before it is closed. Every send and receive
 * variant ends in TransferOnce, which checks its arguments, waits for readiness within the
 * time-out and then makes one non-blocking transfer. SendLoop repeats SendOnce on the remaining
 * bytes against one deadline measured with the steady clock.
 */
#include "base/Socket.h"

#include "platform/Net.h"

#include <cerrno>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

int64_t ToWaitMs(unsigned milliseconds) {
    // kSocketNoWait means no time limit here: it maps to the platform's endless wait.
    return milliseconds == kSocketNoWait ? plat::kWaitForever : static_cast<int64_t>(milliseconds);
}

// What is left of a wait that started at start, for the next step of it.
unsigned LeftOf(Clock::time_point start, unsigned milliseconds) {
    if (milliseconds == kSocketNoWait) {
        return kSocketNoWait;
    }
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // Example: a 500 ms time-out with 120 ms spent leaves 380; once 500 or more have passed it
    // leaves 0 rather than wrapping below zero.
    return spent >= milliseconds ? 0u : milliseconds - static_cast<unsigned>(spent);
}

bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

}  // namespace

ISocket::ISocket(int handle) : m_handle(handle) {}

ISocket::~ISocket() {
    // A socket without a handle closes nothing.
    const int handle = TakeHandle();
    if (handle != kNoSocketHandle) {
        plat::CloseSocket(handle);
    }
}

bool ISocket::Bind(const CSockAddrIn& address) {
    const int handle = GetHandle();
    return handle != kNoSocketHandle && plat::BindIpv4(handle, address) == 0;
}

bool ISocket::Connect(const CSockAddrIn& address) {
    const int handle = GetHandle();
    return handle != kNoSocketHandle && plat::ConnectIpv4(handle, address) == 0;
}

void ISocket::Close() {
    const int handle = TakeHandle();
    if (handle != kNoSocketHandle) {
        plat::CloseSocket(handle);
    }
}

int ISocket::PollRead(int microseconds) {
    const int handle = GetHandle();
    if (handle == kNoSocketHandle) {
        return -1;
    }
    return plat::PollReadyMicros(handle, POLLIN, microseconds);
}

bool ISocket::WaitRead(unsigned milliseconds) {
    const int handle = GetHandle();
    // True only when WaitReady reports the handle ready; a time-out and an error both give false.
    return handle != kNoSocketHandle && plat::WaitReady(handle, POLLIN, ToWaitMs(milliseconds)) == 1;
}

bool ISocket::WaitWrite(unsigned milliseconds) {
    const int handle = GetHandle();
    return handle != kNoSocketHandle && plat::WaitReady(handle, POLLOUT, ToWaitMs(milliseconds)) == 1;
}

int ISocket::Send(const void* data, int length, unsigned milliseconds) {
    return SendOnce(data, length, milliseconds, nullptr);
}

int ISocket::SendAll(const void* data, int length, unsigned milliseconds) {
    return SendLoop(data, length, milliseconds, nullptr);
}

int ISocket::SendTo(const void* data, int length, unsigned milliseconds, const CSockAddrIn& to) {
    return SendOnce(data, length, milliseconds, &to);
}

int ISocket::SendToAll(const void* data, int length, unsigned milliseconds, const CSockAddrIn& to) {
    return SendLoop(data, length, milliseconds, &to);
}

int ISocket::Recv(void* buffer, int size, unsigned milliseconds) {
    return RecvOnce(buffer, size, milliseconds, nullptr);
}

int ISocket::RecvFrom(void* buffer, int size, unsigned milliseconds, CSockAddrIn& from) {
    return RecvOnce(buffer, size, milliseconds, &from);
}

// After a readiness wait the transfer does not block: a blocking send of a
// large buffer would otherwise wait for a peer that reads nothing for as long
// as it likes, whatever the time-out says. A transfer that finds no room or no
// data after all goes back to waiting for the rest of the time-out.
// io(handle, nonBlocking) makes one send or receive and returns its count.
template <typename Io>
int ISocket::TransferOnce(int length, const void* buffer, unsigned milliseconds, short events, Io io) {
    const int handle = GetHandle();
    if (handle == kNoSocketHandle) {
        return kSocketNoSocket;
    }
    // Length is checked before the buffer, so a zero length with a null buffer returns 0 rather
    // than an argument error.
    if (length < 0) {
        return kSocketBadArguments;
    }
    if (length == 0) {
        return 0;
    }
    if (buffer == nullptr) {
        return kSocketBadArguments;
    }
    if (milliseconds == kSocketNoWait) {
        // Without a time limit a single blocking transfer is made, and its count or negative
        // platform result is returned as an int.
        return static_cast<int>(io(handle, false));
    }
    const Clock::time_point start = Clock::now();
    for (;;) {
        // Each pass waits only for what is left of the one time-out, so a transfer that keeps
        // finding no room still ends on time.
        const int ready = plat::WaitReady(handle, events, LeftOf(start, milliseconds));
        if (ready < 0) {
            // A failing wait is reported as kSocketBadArguments, the same code as any other
            // transfer error.
            return kSocketBadArguments;
        }
        if (ready == 0) {
            return kSocketTimedOut;
        }
        // Closed by another thread meanwhile: the number may already belong
        // to another descriptor.
        if (GetHandle() != handle) {
            return kSocketNoSocket;
        }
        const ssize_t count = io(handle, true);
        if (count >= 0) {
            return static_cast<int>(count);
        }
        // Only would-block errors go round again; any other error ends with kSocketBadArguments.
        if (!WouldBlock()) {
            return kSocketBadArguments;
        }
        if (LeftOf(start, milliseconds) == 0) {
            return kSocketTimedOut;
        }
    }
}

int ISocket::SendOnce(const void* data, int length, unsigned milliseconds, const CSockAddrIn* to) {
    return TransferOnce(length, data, milliseconds, POLLOUT, [&](int handle, bool nonBlocking) {
        return plat::SendBytes(handle, data, static_cast<size_t>(length), nonBlocking, to);
    });
}

int ISocket::SendLoop(const void* data, int length, unsigned milliseconds, const CSockAddrIn* to) {
    // Zero and negative lengths are answered before the loop: 0 at once, and a negative one
    // through SendOnce for its error code.
    if (length == 0) {
        return 0;
    }
    if (length < 0) {
        return SendOnce(data, length, milliseconds, to);
    }
    const auto* rest = static_cast<const unsigned char*>(data);
    const Clock::time_point start = Clock::now();
    int total = 0;
    int zeroResults = 0;
    int result = 0;
    while (total < length) {
        // Each step gets what remains of the whole call's time-out, so that time-out bounds all
        // the steps together.
        result = SendOnce(rest, length - total, LeftOf(start, milliseconds), to);
        if (result < 0) {
            break;
        }
        if (result == 0) {
            // A send that moved nothing is tried once more; two zero counts in a row end the loop
            // so it cannot spin.
            if (++zeroResults >= 2) {
                break;
            }
            continue;
        }
        zeroResults = 0;
        total += result;
        rest += result;
    }
    // Bytes already sent outrank a later error: sending 1000 bytes where 600 go through and the
    // next step times out returns 600; only when nothing was sent is the last result, an error
    // code or 0, returned.
    return total > 0 ? total : result;
}

int ISocket::RecvOnce(void* buffer, int size, unsigned milliseconds, CSockAddrIn* from) {
    return TransferOnce(size, buffer, milliseconds, POLLIN, [&](int handle, bool nonBlocking) {
        return plat::RecvBytes(handle, buffer, static_cast<size_t>(size), nonBlocking, from);
    });
}

bool ISocket::GetPeerName(CSockAddrIn& address) const {
    const int handle = GetHandle();
    return handle != kNoSocketHandle && plat::PeerNameIpv4(handle, address) == 0;
}

bool ISocket::GetSockName(CSockAddrIn& address) const {
    const int handle = GetHandle();
    return handle != kNoSocketHandle && plat::SockNameIpv4(handle, address) == 0;
}

uint16_t ISocket::GetLocalPort() const {
    CSockAddrIn address;
    if (!GetSockName(address)) {
        return 0;
    }
    // ntohs turns the network-order port into a host number; the result is 0 when the socket has
    // no handle or its name cannot be read.
    return ntohs(address.sin_port);
}

bool ISocket::IoCtl(unsigned long command, void* argument) {
    const int handle = GetHandle();
    return handle != kNoSocketHandle && plat::IoCtl(handle, command, argument) == 0;
}

bool ISocket::SetOption(int level, int option, int value) {
    const int handle = GetHandle();
    if (handle == kNoSocketHandle) {
        return false;
    }
    // Linux wants a timeval for the time-out options, where the callers pass
    // milliseconds in an integer.
    if (level == SOL_SOCKET && (option == SO_SNDTIMEO || option == SO_RCVTIMEO)) {
        // A negative time-out is refused without a system call.
        return value >= 0 && plat::SetTimeOption(handle, option, static_cast<unsigned>(value)) == 0;
    }
    return plat::SetIntOption(handle, level, option, value) == 0;
}

bool ISocket::SetBlocking(bool blocking) {
    const int handle = GetHandle();
    return handle != kNoSocketHandle && plat::SetNonBlocking(handle, !blocking) == 0;
}

bool ISocket::Shutdown() {
    const int handle = GetHandle();
    return handle != kNoSocketHandle && plat::ShutdownSocket(handle, SHUT_RDWR) == 0;
}

void ISocket::Attach(int handle) {
    // Any descriptor held before is closed first, so attaching does not leave it open.
    Close();
    StoreHandle(handle);
}
