/*
 * Opens client TCP sockets to a port on the loopback interface and watches for the server to close
 * them. ConnectLoopbackFrom wraps ConnectSocketFrom, which binds a chosen source address before it
 * connects. The two Closed functions wait for readability and then read one byte to tell an end of
 * stream from data.
 */
#include "tests/support/LoopbackClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

int ConnectLoopback(uint16_t port, int receiveBuffer) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Set before connect, so the buffer size is in place when the connection's window is
    // negotiated.
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    // A failed TCP_NODELAY is ignored, and the connected descriptor is still returned.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool ConnectSocketFrom(int fd, uint16_t port, const char* source) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in local lets the kernel choose the source port. The steps run in order and stop at
    // the first failure, so a source that does not parse is never bound.
    return inet_pton(AF_INET, source, &local.sin_addr) == 1 &&
           bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
           (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 || errno == EINPROGRESS);
}

int ConnectLoopbackFrom(uint16_t port, const char* source) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (ConnectSocketFrom(fd, port, source)) return fd;
    close(fd);
    return -1;
}

bool ClosedByServer(int fd, std::chrono::milliseconds limit) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(limit.count())) != 1) return false;
    char byte = 0;
    // 0 is an orderly end and below 0 a reset or error; a byte that arrived instead counts as not
    // closed and is consumed.
    return recv(fd, &byte, 1, 0) <= 0;
}

int FirstClosedByServer(const std::vector<int>& fds, std::chrono::milliseconds limit) {
    std::vector<pollfd> entries;
    for (int fd : fds) entries.push_back({fd, POLLIN, 0});
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The time left is recomputed each round and clamped at 0, so a round past the limit polls
        // without waiting.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // Returns -1 on timeout or on a poll error.
        if (poll(entries.data(), entries.size(), static_cast<int>(std::max<int64_t>(left.count(), 0))) <= 0) return -1;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].revents == 0) continue;
            char byte = 0;
            // A socket that only had data loses one byte and is polled again in the next round.
            if (recv(entries[i].fd, &byte, 1, 0) <= 0) return static_cast<int>(i);
        }
    }
}
