/*
 * Tests the wake-on-LAN sender in four parts. BuildPacket lays out the 116-byte frame, and
 * SendWakeupPacket parses a MAC address text and sends that frame to a UdpReceiver on loopback.
 * Destination fills in a default address and port, and CWakeupSocket opens with broadcast enabled.
 */
#include "base/WakeOnLan.h"

#include "tests/support/UdpReceiver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

const uint8_t kMac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xEF};

TEST(WakeOnLan, PacketHasTheMagicLayout) {
    WakeupPacket packet{};
    // Prefilling with 0xAA shows that BuildPacket writes all 116 bytes, including the trailing
    // zeros.
    packet.fill(0xAA);
    ASSERT_EQ(CWakeupSocket::BuildPacket(packet, kMac), 116);
    // Expected layout: the MAC, the bytes 0x00 0x74 (0x74 is 116, the frame size), six 0xFF bytes,
    // sixteen copies of the MAC and six zero bytes, so 6 + 2 + 6 + 96 + 6 = 116.
    std::vector<uint8_t> expected(kMac, kMac + 6);
    expected.push_back(0x00);
    expected.push_back(0x74);
    expected.insert(expected.end(), 6, 0xFF);
    for (int i = 0; i < 16; ++i) {
        expected.insert(expected.end(), kMac, kMac + 6);
    }
    expected.insert(expected.end(), 6, 0x00);
    ASSERT_EQ(expected.size(), 116u);
    EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.end()), expected);
    // A null MAC builds nothing and returns 0.
    EXPECT_EQ(CWakeupSocket::BuildPacket(packet, nullptr), 0);
}

TEST(WakeOnLan, EverySpellingOfTheAddressSendsTheSamePacket) {
    WakeupPacket expected{};
    CWakeupSocket::BuildPacket(expected, kMac);
    // Dashes, colons with lower-case hex and bare hex digits must all parse to the same six bytes.
    const char* const spellings[] = {"00-1A-2B-3C-4D-EF", "00:1a:2b:3c:4d:ef", "001A2B3C4DEF"};
    for (const char* text : spellings) {
        orvtest::UdpReceiver receiver;
        EXPECT_TRUE(SendWakeupPacket(kLoopback, receiver.Port(), text)) << text;
        // Each spelling uses a fresh receiver, so the datagram read here can only come from this
        // send.
        EXPECT_EQ(receiver.Next(5000), std::string(expected.begin(), expected.end())) << text;
    }
}

TEST(WakeOnLan, AddressOfOtherThanSixBytesSendsNothing) {
    const char* const texts[] = {"00:1A:2B:3C:4D", "00:1A:2B:3C:4D:EF:01", "", "no address",
                                 "01:02:03:04:05:06:07:08:09:0a:0b:0c:0d:0e:0f:10:11"};
    orvtest::UdpReceiver receiver;
    for (const char* text : texts) {
        EXPECT_FALSE(SendWakeupPacket(kLoopback, receiver.Port(), text)) << text;
    }
    // None of the refused texts may have sent a datagram; the short wait shows that nothing
    // arrived.
    EXPECT_FALSE(receiver.Next(200).has_value());
    CWakeupSocket socket;
    // Send with a null MAC pointer fails too.
    EXPECT_FALSE(socket.Send(kLoopback, receiver.Port(), nullptr, 6));
}

TEST(WakeOnLan, DestinationDefaultsToLimitedBroadcastOnPortNine) {
    struct Case {
        uint32_t address;
        uint16_t port;
        std::array<uint8_t, 4> bytes;
        uint16_t expectedPort;
    };
    const Case cases[] = {
        {0, 0, {0xFF, 0xFF, 0xFF, 0xFF}, 9},
        {0xC0A801FF, 0, {0xC0, 0xA8, 0x01, 0xFF}, 9},
        {0, 7, {0xFF, 0xFF, 0xFF, 0xFF}, 7},
        {kLoopback, 40000, {0x7F, 0x00, 0x00, 0x01}, 40000},
    };
    for (const Case& c : cases) {
        const CSockAddrIn to = CWakeupSocket::Destination(c.address, c.port);
        std::array<uint8_t, 4> bytes{};
        // Copying the four bytes of s_addr checks network byte order whatever the host's
        // endianness.
        std::memcpy(bytes.data(), &to.sin_addr.s_addr, 4);
        EXPECT_EQ(to.sin_family, AF_INET);
        EXPECT_EQ(bytes, c.bytes) << c.address;
        EXPECT_EQ(ntohs(to.sin_port), c.expectedPort) << c.address;
    }
}

TEST(WakeOnLan, SocketIsReadyForBroadcasts) {
    CWakeupSocket socket;
    ASSERT_NE(socket.GetHandle(), -1);
    int on = 0;
    socklen_t length = sizeof on;
    ASSERT_EQ(getsockopt(socket.GetHandle(), SOL_SOCKET, SO_BROADCAST, &on, &length), 0);
    EXPECT_EQ(on, 1);
}

}  // namespace
