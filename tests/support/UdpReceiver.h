#pragma once
// A datagram receiver bound to a free port on 127.0.0.1: it stands in for the
// network, so tests of the log output, wake-up packets and adverts never send
// anything off this machine.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvtest {

class UdpReceiver {
public:
    UdpReceiver();
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    uint16_t Port() const { return m_port; }

    // The next datagram, or nothing when none arrives within waitMs.
    std::optional<std::string> Next(int waitMs);
    // Every datagram until none arrives for quietMs.
    std::vector<std::string> Drain(int quietMs = 500);
    // Every datagram up to a sentinel that the receiver sends to itself, so
    // that a test knows it has seen everything sent before the call.
    std::vector<std::string> DrainUntilSentinel();

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

}  // namespace orvtest
