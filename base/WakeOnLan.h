#pragma once
// Switching a PC on over the network: one magic-packet datagram for its MAC
// address, sent as a broadcast from a socket that lives for that one send.

#include "base/UdpSocket.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kWakeupPacketSize = 116;
inline constexpr int kWakeupMacSize = 6;
inline constexpr int kWakeupRepetitions = 16;
// Destination used for an address or port of 0: the limited broadcast and the
// discard port that wake-up packets traditionally go to.
inline constexpr uint32_t kWakeupDefaultAddress = 0xFFFFFFFF;
inline constexpr uint16_t kWakeupDefaultPort = 9;

using WakeupPacket = std::array<uint8_t, kWakeupPacketSize>;

// A UDP socket bound to any local address and port with broadcasting on. A
// failure while setting it up has been logged by CSocket; the send then fails.
class CWakeupSocket : public CSocket {
public:
    CWakeupSocket();

    // address in host byte order. False, and nothing sent, unless the text
    // holds exactly six bytes; true only when the whole packet went out.
    bool SendToMac(uint32_t address, uint16_t port, const std::string& macText);
    bool Send(uint32_t address, uint16_t port, const uint8_t* mac, int count);

    // The MAC, the packet length (high byte first), six 0xFF, the MAC sixteen
    // times, six fixed bytes. Returns the length written (0 without a MAC).
    static int BuildPacket(WakeupPacket& out, const uint8_t* mac);
    // The destination for an address and port in host order, 0 meaning the
    // defaults above.
    static CSockAddrIn Destination(uint32_t address, uint16_t port);
};

// One packet for macText to address:port (host order); see SendToMac.
bool SendWakeupPacket(uint32_t address, uint16_t port, const std::string& macText);
