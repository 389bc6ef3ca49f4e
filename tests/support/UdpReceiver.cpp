/*
 * Binds a datagram socket to port 0 on the loopback address, so the system picks a free port,
 * which getsockname reads back for Port(). Next waits with poll before each recv. Drain repeats
 * Next until a quiet interval passes, and DrainUntilSentinel marks the end by sending a datagram
 * to itself.
 */
#include "tests/support/UdpReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvtest {

namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

UdpReceiver::UdpReceiver() {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
}

UdpReceiver::~UdpReceiver() {
    if (m_fd >= 0) close(m_fd);
}

std::optional<std::string> UdpReceiver::Next(int waitMs) {
    pollfd entry{m_fd, POLLIN, 0};
    if (poll(&entry, 1, waitMs) != 1) return std::nullopt;
    // 65536 bytes hold any UDP datagram, so none is cut short.
    char buffer[65536];
    const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(n));
}

std::vector<std::string> UdpReceiver::Drain(int quietMs) {
    std::vector<std::string> datagrams;
    while (std::optional<std::string> datagram = Next(quietMs)) datagrams.push_back(*datagram);
    return datagrams;
}

std::vector<std::string> UdpReceiver::DrainUntilSentinel() {
    const std::string sentinel = "sentinel";
    const sockaddr_in self = Loopback(m_port);
    // Datagrams already queued on the socket are read before this one.
    sendto(m_fd, sentinel.data(), sentinel.size(), 0, reinterpret_cast<const sockaddr*>(&self), sizeof self);
    std::vector<std::string> out;
    // Ends at the sentinel, after 5000 ms without a datagram, or after 100 datagrams, whichever
    // comes first.
    for (int turn = 0; turn < 100; ++turn) {
        std::optional<std::string> datagram = Next(5000);
        if (!datagram || *datagram == sentinel) break;
        out.push_back(*datagram);
    }
    return out;
}

}  // namespace orvtest
