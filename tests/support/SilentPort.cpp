/*
 * Holds a loopback socket bound to a port the kernel chooses; Listen opens it for connections, and
 * Connections drains them without reading or writing.
 */
#include "tests/support/SilentPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvtest {

SilentPort::SilentPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A zero sin_port lets bind pick a free port, and getsockname reads it back; on failure port_
    // stays 0.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    port_ = ntohs(address.sin_port);
}

SilentPort::~SilentPort() {
    for (int fd : taken_) close(fd);
    if (fd_ >= 0) close(fd_);
}

bool SilentPort::Listen() { return fd_ >= 0 && port_ != 0 && listen(fd_, 16) == 0; }

int SilentPort::Connections() {
    for (;;) {
        pollfd waiting{fd_, POLLIN, 0};
        // The poll has no timeout, so accepting goes on only while a connection is ready, and the
        // call never blocks.
        if (fd_ < 0 || poll(&waiting, 1, 0) != 1) break;
        const int taken = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (taken < 0) break;
        // Accepted sockets stay open until destruction, so the peer stays connected but gets no
        // answer.
        taken_.push_back(taken);
    }
    return static_cast<int>(taken_.size());
}

}  // namespace orvtest
