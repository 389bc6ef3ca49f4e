#include "classroom/TcpConn.h"

#include "base/Logger.h"
#include "classroom/ServerConstants.h"
#include "classroom/ServerWake.h"
#include "platform/Net.h"

#include <chrono>
#include <sys/socket.h>

namespace {
std::atomic<uint32_t> g_defaultRecvTimeout{kDefaultRecvTimeoutSec};
}  // namespace

void TTcpConn::SetDefaultRecvTimeout(uint32_t seconds) { g_defaultRecvTimeout.store(seconds); }
uint32_t TTcpConn::DefaultRecvTimeout() { return g_defaultRecvTimeout.load(); }

int64_t TTcpConn::NowMs() {
    using namespace std::chrono;
    // Never 0, which means "no deadline".
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

TTcpConn::TTcpConn(int handle, const CSockAddrIn& peer)
    : m_socket(handle), m_peer(peer), m_recvTimeout(DefaultRecvTimeout()) {
    if (m_socket.IsOpen()) m_socket.SetOption(SOL_SOCKET, SO_SNDTIMEO, kConnSendTimeoutOptionMs);
}

TTcpConn::~TTcpConn() noexcept(false) { m_socket.Close(); }

std::string TTcpConn::PeerText() const { return SockAddrToString(m_peer); }

bool TTcpConn::IsClosing() const { return m_closeRequested.load() || !m_socket.IsOpen(); }

int TTcpConn::SendData(const void* bytes, int length, unsigned timeoutMs) {
    if (timeoutMs == 0) timeoutMs = kSendDefaultTimeoutMs;
    std::lock_guard lock(m_sendLock);
    if (m_closeRequested.load() || !m_socket.IsOpen()) return kSocketNoSocket;
    const int result = m_socket.SendAll(bytes, length, timeoutMs);
    if (result != length) {
        LogError("SendData( %d, %d ms)=%d", length, static_cast<int>(timeoutMs), result);
        // Whatever part went out, the stream is no longer in step with the
        // peer: nothing may follow it.
        RequestCloseLocked();
    }
    return result;
}

int TTcpConn::SendText(const std::string& text, unsigned timeoutMs) {
    return SendData(text.data(), static_cast<int>(text.size()), timeoutMs);
}

int TTcpConn::Recv(void* buffer, int size, unsigned timeoutMs) { return m_socket.Recv(buffer, size, timeoutMs); }

void TTcpConn::Close() {
    std::lock_guard lock(m_sendLock);
    RequestCloseLocked();
}

void TTcpConn::RequestCloseLocked() {
    if (m_closeRequested.exchange(true)) return;
    const int handle = m_socket.GetHandle();
    if (handle != kNoSocketHandle) plat::ShutdownSocket(handle, SHUT_WR);
    if (m_wake) m_wake->Signal();
}

void TTcpConn::CloseSocket() {
    m_closeRequested.store(true);
    // Waits for a send in progress (bounded by its time-out) before the
    // descriptor number is given back to the system.
    std::lock_guard lock(m_sendLock);
    m_socket.Close();
}

int TTcpConn::OnReceive(const char*, int) { return 0; }

int TTcpConn::OnError(int code) {
    LogError("TTcpConn(%s)::OnError( %u, 0x%08X)", PeerText().c_str(), static_cast<unsigned>(code),
             static_cast<unsigned>(code));
    return -1;
}

void TTcpConn::RearmDeadline() {
    const uint32_t timeout = RecvTimeout();
    SetDeadline(timeout == 0 ? 0 : NowMs() + static_cast<int64_t>(timeout) * 1000);
}

int TTcpConn::OnRecvTimeout() {
    if (RecvTimeout() == 0) {
        SetDeadline(0);
        m_timeoutCount = 0;
        return 0;
    }
    RearmDeadline();
    ++m_timeoutCount;
    if (m_timeoutCount > 1) {
        LogError("TTcpConn(%s)::OnRecvTimeout m_TimeoutCount=%u", PeerText().c_str(), m_timeoutCount);
        return -3;
    }
    return 0;
}
