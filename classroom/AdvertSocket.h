#pragma once
// The advert's datagram socket: bound to the advert port on every local
// address, allowed to broadcast, never blocking. The advertiser reads it from
// the event loop when it becomes readable and, during the search for other
// consoles, directly with a time-out.

#include "base/UdpSocket.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct AdvertDatagram {
    std::string senderIp;  // dotted
    uint16_t senderPort = 0;
    std::string bytes;
    // Longer than an advert may be; bytes then holds only its start.
    bool oversized = false;
};

class CAdvertSocket {
public:
    CAdvertSocket() = default;
    CAdvertSocket(const CAdvertSocket&) = delete;
    CAdvertSocket& operator=(const CAdvertSocket&) = delete;

    // Binds 0.0.0.0:port (address reuse on, so that other programs of the
    // machine may listen too) and allows broadcasts; false when a step fails.
    bool Open(uint16_t port);
    void Close();
    bool IsOpen() const { return m_socket.GetHandle() != -1; }
    // The system's error number of the last Open that failed.
    int LastError() const { return m_lastError; }
    int Handle() const { return m_socket.GetHandle(); }

    // One datagram to a dotted address; false when it did not go out whole.
    bool SendTo(const std::string& address, uint16_t port, std::string_view bytes);
    // The next datagram, waiting at most timeoutMs (0: only what is there).
    std::optional<AdvertDatagram> Read(int timeoutMs);

private:
    CSocket m_socket;
    int m_lastError = 0;
};
