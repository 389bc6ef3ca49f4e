/*
 * Converts between address texts and CSockAddrIn records. ParseSockAddr trims the text, splits a
 * port off at the last colon through ParsePort, and sets the limited broadcast address directly.
 * It parses other dotted numbers itself and leaves names to the resolver it is given.
 * SockAddrToString formats a record back into text.
 */
#include "base/SockAddr.h"

#include "base/StringFunctions.h"
#include "platform/Net.h"

#include <cstdio>

namespace {

constexpr char kLimitedBroadcast[] = "255.255.255.255";
constexpr long kHighestPort = 65535;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Read as atol reads (leading blanks, a sign, digits up to the first other
// character), but a value that no port can have gives 0 instead of wrapping
// into some other port.
uint16_t ParsePort(const std::string& text) {
    // Examples: " 80x" gives 80; "70000" gives 0 as soon as the fifth digit takes the value past
    // 65535; "-5" gives 0; "+8080" gives 8080.
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > kHighestPort) {
            return 0;
        }
    }
    return negative ? 0 : static_cast<uint16_t>(value);
}

}  // namespace

CSockAddrIn::CSockAddrIn() : sockaddr_in{} {
    sin_family = AF_INET;
}

void CSockAddrIn::Set(uint32_t address, uint16_t port) {
    sin_family = AF_INET;
    sin_addr.s_addr = htonl(address);
    sin_port = htons(port);
}

CSockAddrIn ParseSockAddr(const std::string& text) {
    return ParseSockAddr(text, &plat::ResolveIpv4);
}

CSockAddrIn ParseSockAddr(const std::string& text, HostResolver resolve) {
    CSockAddrIn result;
    std::string host = Trim(text);
    if (host.empty()) {
        return result;
    }
    // The last colon splits off the port, so "host:80" gives port 80, while ":80" leaves an empty
    // host and address 0.
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
        result.sin_port = htons(ParsePort(host.substr(colon + 1)));
        host = Trim(host.substr(0, colon));
    }
    if (host.empty()) {
        return result;
    }
    // inet_aton cannot tell this address from its failure value.
    if (host == kLimitedBroadcast) {
        result.sin_addr.s_addr = INADDR_BROADCAST;
        return result;
    }
    uint32_t address = 0;
    // Only a text of digits and dots is parsed here; a name, a dotted text that ParseDottedIpv4
    // rejects, or one that parses to 0 is handed to resolve when there is one.
    if (IsDottedNumber(host) && !plat::ParseDottedIpv4(host.c_str(), address)) {
        address = 0;
    }
    if (address == 0 && resolve != nullptr) {
        address = resolve(host);
    }
    result.sin_addr.s_addr = address;
    return result;
}

std::string SockAddrToString(const CSockAddrIn& address) {
    const std::string dotted = plat::FormatIpv4(address.sin_addr.s_addr);
    const unsigned port = ntohs(address.sin_port);
    char text[64] = {};
    if (port == 0) {
        std::snprintf(text, sizeof text, "%s", dotted.c_str());
    } else {
        std::snprintf(text, sizeof text, "%s:%u", dotted.c_str(), port);
    }
    return text;
}

void MsToTimeval(timeval& out, unsigned milliseconds) {
    // Example: 2500 ms becomes 2 s and 500000 µs.
    out.tv_sec = static_cast<time_t>(milliseconds / 1000);
    out.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
}

bool IsDottedNumber(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    for (; pos < text.size(); ++pos) {
        if ((text[pos] < '0' || text[pos] > '9') && text[pos] != '.') {
            return false;
        }
    }
    return true;
}
