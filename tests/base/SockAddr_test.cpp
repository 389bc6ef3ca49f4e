/*
 * Checks the IPv4 address record and the helpers around it: a new record and Set, the parser that
 * turns "host:port" texts into a record, printing a record back to text, the
 * millisecond-to-timeval split and the dotted-number test. The parser table passes FakeResolve,
 * which records each text handed to the name service. Each row can therefore state the address and
 * port that come out and also whether a look-up took place. One test goes through the real system
 * resolver with localhost instead.
 */
#include "base/SockAddr.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for the name service, so that the table needs no DNS and shows
// which texts reach the look-up.
std::vector<std::string> g_lookedUp;

uint32_t FakeResolve(const std::string& host) {
    g_lookedUp.push_back(host);
    return host == "teacher-pc" ? htonl(0x0A000007) : 0;
}

TEST(SockAddr, NewRecordIsAnyAddressPortZero) {
    const CSockAddrIn address;
    EXPECT_EQ(address.sin_family, AF_INET);
    EXPECT_EQ(address.sin_port, 0);
    EXPECT_EQ(address.sin_addr.s_addr, 0u);
}

TEST(SockAddr, SetTakesHostOrder) {
    CSockAddrIn address;
    address.Set(0xC0A801FF, 9);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address.sin_addr.s_addr);
    EXPECT_EQ(bytes[0], 0xC0);
    EXPECT_EQ(bytes[1], 0xA8);
    EXPECT_EQ(bytes[2], 0x01);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(ntohs(address.sin_port), 9);
}

TEST(SockAddr, ParsesHostAndPortTexts) {
    struct Case {
        const char* text;
        uint32_t address;  // host order
        uint16_t port;
        bool looksUp;
    };
    // Expected addresses are in host order. "10.1" reads 0x0A000001 because inet_addr puts the
    // last part into the low 24 bits. Empty, lettered, negative, out-of-range and overflowing
    // ports all give port 0, while "12abc" keeps its leading 12.
    const Case cases[] = {
        {"10.0.0.5:514", 0x0A000005, 514, false},
        {"  10.0.0.5 : 514  ", 0x0A000005, 514, false},
        {"255.255.255.255", 0xFFFFFFFF, 0, false},
        {"255.255.255.255:9", 0xFFFFFFFF, 9, false},
        {":80", 0, 80, false},
        {" : 80 ", 0, 80, false},
        {"", 0, 0, false},
        {"   ", 0, 0, false},
        {"teacher-pc", 0x0A000007, 0, true},
        {"teacher-pc:4875", 0x0A000007, 4875, true},
        {"unknown-host:12", 0, 12, true},
        {"192.168.1.2:", 0xC0A80102, 0, false},
        {"192.168.1.2:abc", 0xC0A80102, 0, false},
        {"192.168.1.2:12abc", 0xC0A80102, 12, false},
        {"192.168.1.2:70000", 0xC0A80102, 0, false},
        {"192.168.1.2:-1", 0xC0A80102, 0, false},
        {"192.168.1.2:99999999999999999999999", 0xC0A80102, 0, false},
        {"192.168.1.2:65535", 0xC0A80102, 65535, false},
        {"a:b:10.0.0.1:7", 0, 7, true},  // cut at the last colon
        {"10.1", 0x0A000001, 0, false},  // the short forms that inet_addr knows
        {"1.2.3.4.5", 0, 0, true},       // not an address: left to the name service
    };
    for (const Case& c : cases) {
        // Cleared before every case so that the looksUp check sees only the texts from this one
        // parse.
        g_lookedUp.clear();
        const CSockAddrIn address = ParseSockAddr(c.text, &FakeResolve);
        EXPECT_EQ(address.sin_family, AF_INET) << c.text;
        EXPECT_EQ(ntohl(address.sin_addr.s_addr), c.address) << c.text;
        EXPECT_EQ(ntohs(address.sin_port), c.port) << c.text;
        EXPECT_EQ(!g_lookedUp.empty(), c.looksUp) << c.text;
    }
}

TEST(SockAddr, ResolvesLocalhostThroughTheSystem) {
    const CSockAddrIn address = ParseSockAddr(" localhost : 514 ");
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), 0x7F000001u);
    EXPECT_EQ(ntohs(address.sin_port), 514);
}

TEST(SockAddr, PrintsAddressWithPortOnlyWhenSet) {
    CSockAddrIn address;
    // Port 0 means no port, so only the second record prints with ":4875".
    address.Set(0xC0A80102, 0);
    EXPECT_EQ(SockAddrToString(address), "192.168.1.2");
    address.Set(0xC0A80102, 4875);
    EXPECT_EQ(SockAddrToString(address), "192.168.1.2:4875");
}

TEST(SockAddr, MsToTimevalSplitsSecondsAndMicroseconds) {
    timeval value{};
    // Tracing 1500 ms gives 1 whole second, and the remaining 500 ms become 500000 microseconds.
    MsToTimeval(value, 1500);
    EXPECT_EQ(value.tv_sec, 1);
    EXPECT_EQ(value.tv_usec, 500000);
    MsToTimeval(value, 999);
    EXPECT_EQ(value.tv_sec, 0);
    EXPECT_EQ(value.tv_usec, 999000);
}

TEST(SockAddr, IsDottedNumberAcceptsDigitsAndDotsAfterBlanks) {
    struct Case {
        const char* text;
        bool dotted;
    };
    // Leading blanks are skipped but a trailing blank fails. The empty text and the all-blank text
    // both count as dotted.
    const Case cases[] = {
        {"10.0.0.1", true}, {"  10.0.0.1", true}, {"", true}, {"  ", true},
        {"10.0.0.1 ", false}, {"host", false}, {"10.0.0.x", false}, {"-1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDottedNumber(c.text), c.dotted) << '"' << c.text << '"';
    }
}

}  // namespace
