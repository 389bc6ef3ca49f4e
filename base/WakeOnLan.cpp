/*
 * Builds and sends the wake-up datagram. SendToMac parses the MAC text, Send checks its length,
 * BuildPacket lays out the bytes and Destination puts defaults in place of zeros. SendWakeupPacket
 * makes its own socket for one send, and the socket closes when that object goes out of scope.
 */
#include "base/WakeOnLan.h"

#include "base/MacAddr.h"

#include <algorithm>

namespace {

constexpr uint8_t kSyncByte = 0xFF;
constexpr int kSyncSize = 6;
// Where the magic packet may carry a password; no card we wake checks one.
constexpr uint8_t kTrailer[6] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// The layout must add up: 6 (MAC) + 2 (length) + 6 (sync) + 16 × 6 (repetitions) + 6 (trailer) =
// 116 bytes.
static_assert(kWakeupMacSize + 2 + kSyncSize + kWakeupRepetitions * kWakeupMacSize + sizeof kTrailer ==
              kWakeupPacketSize);

}  // namespace

CWakeupSocket::CWakeupSocket() {
    if (!CreateUdp()) {
        return;
    }
    if (!bind(CSockAddrIn())) {
        return;
    }
    Broadcast(true);
}

bool CWakeupSocket::SendToMac(uint32_t address, uint16_t port, const std::string& macText) {
    const CMacAddr mac(macText);
    return Send(address, port, mac.GetBytes(), mac.GetCount());
}

bool CWakeupSocket::Send(uint32_t address, uint16_t port, const uint8_t* mac, int count) {
    // Only a six-byte MAC is accepted; a text that parsed to more or fewer bytes is refused before
    // a packet is built.
    if (mac == nullptr || count != kWakeupMacSize) {
        return false;
    }
    WakeupPacket packet{};
    const int length = BuildPacket(packet, mac);
    if (length <= 0) {
        return false;
    }
    const CSockAddrIn to = Destination(address, port);
    Broadcast(true);
    // Success means sendto reported all 116 bytes; a partial send or -1 counts as failure.
    return SendTo(packet.data(), length, to) == kWakeupPacketSize;
}

int CWakeupSocket::BuildPacket(WakeupPacket& out, const uint8_t* mac) {
    if (mac == nullptr) {
        return 0;
    }
    auto at = out.begin();
    // The packet length follows the MAC, high byte first: 116 gives 0x00, then 0x74.
    at = std::copy_n(mac, kWakeupMacSize, at);
    *at++ = static_cast<uint8_t>(kWakeupPacketSize >> 8);
    *at++ = static_cast<uint8_t>(kWakeupPacketSize & 0xFF);
    at = std::fill_n(at, kSyncSize, kSyncByte);
    for (int i = 0; i < kWakeupRepetitions; ++i) {
        at = std::copy_n(mac, kWakeupMacSize, at);
    }
    std::copy(std::begin(kTrailer), std::end(kTrailer), at);
    return kWakeupPacketSize;
}

CSockAddrIn CWakeupSocket::Destination(uint32_t address, uint16_t port) {
    CSockAddrIn to;
    to.Set(address == 0 ? kWakeupDefaultAddress : address, port == 0 ? kWakeupDefaultPort : port);
    return to;
}

bool SendWakeupPacket(uint32_t address, uint16_t port, const std::string& macText) {
    CWakeupSocket socket;
    return socket.SendToMac(address, port, macText);
}
