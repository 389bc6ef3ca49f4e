#pragma once
// The IPv4 socket address that the socket layer, the log's UDP output, the
// TCP server and the screen-broadcast starters pass between them, and the
// helpers that turn address texts into it and back.

#include "platform/Net.h"

#include <cstdint>
#include <string>

// The 16-byte IPv4 address of the socket calls: family, port and address in
// network order, eight zero bytes. A new record means any address, port 0.
struct CSockAddrIn : sockaddr_in {
    CSockAddrIn();
    // address and port in host byte order.
    void Set(uint32_t address, uint16_t port);
};

static_assert(sizeof(CSockAddrIn) == 16, "the record must stay the 16-byte IPv4 socket address");

// Turns a host name or resolved IPv4 host text into an address in network
// order, 0 when it cannot.
using HostResolver = uint32_t (*)(const std::string& host);

// "host", "host:port", ":port", blanks allowed around each part. The address
// is 0 when the host is empty or cannot be resolved; the port is 0 when it is
// missing or outside 0-65535. Host names go to the system's name service and
// may block for as long as it takes.
CSockAddrIn ParseSockAddr(const std::string& text);
// The same with the name look-up of one's choice (tests, fuzzing).
CSockAddrIn ParseSockAddr(const std::string& text, HostResolver resolve);

// "a.b.c.d:port", or "a.b.c.d" alone when the port is 0.
std::string SockAddrToString(const CSockAddrIn& address);

void MsToTimeval(timeval& out, unsigned milliseconds);

// After leading white space only digits and dots (an empty rest counts).
bool IsDottedNumber(const std::string& text);
