/*
 * Wraps one UDP socket for the adverts. Open creates it, binds it to the port on any local
 * address, allows broadcasts and makes it non-blocking; on any failure it closes the socket again
 * and keeps the error number. SendTo parses a dotted address and sends one datagram. Read can
 * first wait for the socket to become readable, then takes one datagram and flags it as oversized
 * when it reaches the extra buffer byte.
 */
#include "classroom/AdvertSocket.h"

#include "classroom/AdvertConstants.h"
#include "platform/Net.h"

#include <cerrno>

bool CAdvertSocket::Open(uint16_t port) {
    // Closing first means a second Open replaces the earlier socket instead of leaking it.
    Close();
    m_lastError = 0;
    if (!m_socket.CreateUdp()) {
        m_lastError = m_socket.GetLastError();
        return false;
    }
    CSockAddrIn local;
    local.Set(INADDR_ANY, port);
    if (!m_socket.bind(local) || !m_socket.Broadcast(true)) {
        m_lastError = m_socket.GetLastError();
        Close();
        return false;
    }
    // The error number here comes from errno, not from the socket object as in the steps above.
    if (plat::SetNonBlocking(m_socket.GetHandle(), true) != 0) {
        m_lastError = errno;
        Close();
        return false;
    }
    return true;
}

void CAdvertSocket::Close() {
    if (IsOpen())
        m_socket.CloseNoLinger();
}

bool CAdvertSocket::SendTo(const std::string& address, uint16_t port, std::string_view bytes) {
    uint32_t networkOrder = 0;
    // An address that does not parse sends nothing and reports failure.
    if (!IsOpen() || !plat::ParseDottedIpv4(address.c_str(), networkOrder))
        return false;
    CSockAddrIn to;
    to.sin_addr.s_addr = networkOrder;
    to.sin_port = htons(port);
    const int sent = m_socket.SendTo(bytes.data(), static_cast<int>(bytes.size()), to);
    // A partial send counts as a failure, the same as an error.
    return sent == static_cast<int>(bytes.size());
}

std::optional<AdvertDatagram> CAdvertSocket::Read(int timeoutMs) {
    if (!IsOpen())
        return std::nullopt;
    // With a timeout of 0 or less there is no wait; the non-blocking receive then simply finds
    // nothing when the socket is empty.
    if (timeoutMs > 0 && plat::WaitReady(m_socket.GetHandle(), POLLIN, timeoutMs) != 1)
        return std::nullopt;
    // One byte more than an advert may hold tells a longer datagram apart.
    char buffer[kAdvertDatagramMax + 1];
    sockaddr_in from{};
    const ssize_t received = plat::RecvBytes(m_socket.GetHandle(), buffer, sizeof buffer, true, &from);
    if (received < 0)
        return std::nullopt;
    AdvertDatagram datagram;
    datagram.senderIp = plat::FormatIpv4(from.sin_addr.s_addr);
    datagram.senderPort = ntohs(from.sin_port);
    // Example: 8193 bytes received is more than 8192, so the datagram is flagged as oversized and
    // bytes keeps only its first 8192.
    datagram.oversized = static_cast<size_t>(received) > kAdvertDatagramMax;
    datagram.bytes.assign(buffer, datagram.oversized ? kAdvertDatagramMax : static_cast<size_t>(received));
    return datagram;
}
