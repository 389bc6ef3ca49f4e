// Address texts from settings files and the student list: MAC addresses and
// "host:port" texts. Host names are never looked up here, so that a run does
// not depend on (or wait for) the name service.
#include "base/MacAddr.h"
#include "base/SockAddr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <arpa/inet.h>

namespace {

uint32_t NoLookUp(const std::string&) {
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const CMacAddr mac(text);
    if (mac.GetCount() < 0 || mac.GetCount() > CMacAddr::kMaxBytes) {
        std::abort();
    }

    const CSockAddrIn address = ParseSockAddr(text, &NoLookUp);
    if (address.sin_family != AF_INET) {
        std::abort();
    }
    const std::string printed = SockAddrToString(address);
    if (printed.empty() || printed.size() > 21) {
        std::abort();
    }
    return 0;
}
