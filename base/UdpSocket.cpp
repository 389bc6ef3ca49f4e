/*
 * Wraps one datagram socket descriptor in a plain int. Every option and bind call stores errno in
 * m_lastError on failure, logs it with the system's message text, and resets m_lastError to 0 on
 * success. Create drops any held socket without linger, opens a new one and sets SO_REUSEADDR.
 * Close sets a zero linger before closing; CloseNoLinger closes plainly; Detach hands the
 * descriptor out without closing it.
 */
#include "base/UdpSocket.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "base/WinsockStartup.h"
#include "platform/Net.h"

#include <cerrno>

namespace {

constexpr int kNoHandle = -1;

// Empty unless address holds a full IPv4 sockaddr_in, so the bind log shows '' for null input or
// other families.
std::string DottedAddressOf(const sockaddr* address, socklen_t length) {
    if (address == nullptr || length < static_cast<socklen_t>(sizeof(sockaddr_in)) ||
        address->sa_family != AF_INET) {
        return {};
    }
    return plat::FormatIpv4(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

}  // namespace

CSocket::CSocket(int handle) : m_handle(handle) {}

CSocket::~CSocket() {
    Close();
}

// A plain read and reset, not the atomic exchange that ISocket uses.
int CSocket::TakeHandle() {
    const int handle = m_handle;
    m_handle = kNoHandle;
    return handle;
}

bool CSocket::Create(int family, int type, int protocol, unsigned flags) {
    CWinsockStartup::Ensure();
    CloseNoLinger();
    const int handle = plat::OpenSocket(family, type, protocol);
    if (handle == kNoHandle) {
        m_lastError = errno;
        const std::string text = Win32ErrorText(m_lastError);
        LogError("CSocket::Create( %d, %d, %d, %u) failed err=%u (0x%x) msg=%s\n", family, type, protocol,
                 flags, static_cast<unsigned>(m_lastError), static_cast<unsigned>(m_lastError), text.c_str());
        return false;
    }
    m_handle = handle;
    m_lastError = 0;
    // A failing ReuseAddr does not fail Create: true is still returned, and m_lastError holds the
    // option's error.
    ReuseAddr();
    return true;
}

bool CSocket::CreateUdp() {
    return Create(AF_INET, SOCK_DGRAM, IPPROTO_UDP, 0);
}

bool CSocket::bind(const sockaddr* address, socklen_t length) {
    if (m_handle == kNoHandle) {
        return false;
    }
    if (address == nullptr || plat::BindSocket(m_handle, address, length) != 0) {
        // A null address never reaches the system call, so errno would not describe it; EINVAL is
        // recorded instead.
        m_lastError = address == nullptr ? EINVAL : errno;
        const std::string dotted = DottedAddressOf(address, length);
        const std::string text = Win32ErrorText(m_lastError);
        LogError("CSocket::bind( '%s') failed err=%u (0x%x) msg=%s\n", dotted.c_str(),
                 static_cast<unsigned>(m_lastError), static_cast<unsigned>(m_lastError), text.c_str());
        return false;
    }
    m_lastError = 0;
    return true;
}

bool CSocket::bind(const CSockAddrIn& address) {
    // The size passed is always that of sockaddr_in, which DottedAddressOf needs in order to print
    // the address.
    return bind(reinterpret_cast<const sockaddr*>(static_cast<const sockaddr_in*>(&address)), sizeof(sockaddr_in));
}

bool CSocket::ReuseAddr() {
    if (m_handle == kNoHandle) {
        return false;
    }
    if (plat::SetIntOption(m_handle, SOL_SOCKET, SO_REUSEADDR, 1) != 0) {
        m_lastError = errno;
        const std::string text = Win32ErrorText(m_lastError);
        LogError("CSocket::ReuseAddr() failed err=%u (0x%x) msg=%s\n", static_cast<unsigned>(m_lastError),
                 static_cast<unsigned>(m_lastError), text.c_str());
        return false;
    }
    m_lastError = 0;
    return true;
}

bool CSocket::Broadcast(bool on) {
    if (m_handle == kNoHandle) {
        return false;
    }
    if (plat::SetIntOption(m_handle, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0) != 0) {
        m_lastError = errno;
        const std::string text = Win32ErrorText(m_lastError);
        LogError("CSocket::Broadcast( %d) failed err=%u (0x%x) msg=%s\n", on ? 1 : 0,
                 static_cast<unsigned>(m_lastError), static_cast<unsigned>(m_lastError), text.c_str());
        return false;
    }
    m_lastError = 0;
    return true;
}

int CSocket::SendTo(const void* data, int length, const CSockAddrIn& to) {
    // Returns -1 without a socket, for a negative length, or for null data with a positive length;
    // this path neither logs nor touches m_lastError.
    if (m_handle == kNoHandle || length < 0 || (data == nullptr && length > 0)) {
        return -1;
    }
    return static_cast<int>(plat::SendBytes(m_handle, data, static_cast<size_t>(length), false, &to));
}

int CSocket::Detach() {
    return TakeHandle();
}

void CSocket::Close() {
    const int handle = TakeHandle();
    if (handle == kNoHandle) {
        return;
    }
    // Linger on with a time-out of 0 makes the close drop any unsent data at once instead of
    // lingering.
    plat::SetLinger(handle, true, 0);
    m_lastError = plat::CloseSocket(handle) == 0 ? 0 : errno;
}

void CSocket::CloseNoLinger() {
    const int handle = TakeHandle();
    if (handle == kNoHandle) {
        return;
    }
    m_lastError = plat::CloseSocket(handle) == 0 ? 0 : errno;
}
