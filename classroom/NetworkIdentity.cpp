#include "classroom/NetworkIdentity.h"

#include "base/Paths.h"
#include "base/StringFunctions.h"
#include "platform/Environment.h"
#include "platform/Net.h"

#include <memory>

namespace {

std::unique_ptr<NetworkIdentity>& Installed() {
    static std::unique_ptr<NetworkIdentity> identity;
    return identity;
}

}  // namespace

NetworkIdentity LocalNetworkIdentity() {
    NetworkIdentity identity;
    identity.computerName = GetLocalComputerName();
    identity.userName = plat::LoginName();
    std::vector<plat::NetAdapter> adapters;
    if (!plat::ListAdapters(adapters))
        return identity;
    for (const plat::NetAdapter& adapter : adapters) {
        if (adapter.loopback)
            continue;
        for (const plat::AdapterAddress& address : adapter.addresses) {
            if (address.address != 0)
                identity.addresses.push_back(plat::FormatIpv4(address.address));
        }
    }
    return identity;
}

const NetworkIdentity& OwnNetworkIdentity() {
    std::unique_ptr<NetworkIdentity>& installed = Installed();
    if (!installed)
        installed = std::make_unique<NetworkIdentity>(LocalNetworkIdentity());
    return *installed;
}

void SetOwnNetworkIdentity(const NetworkIdentity* identity) {
    Installed() = identity ? std::make_unique<NetworkIdentity>(*identity) : nullptr;
}

bool IsOwnAddress(const NetworkIdentity& identity, const std::string& address) {
    if (address.empty())
        return false;
    const std::string wanted = StrToUpper(address);
    for (const std::string& own : identity.addresses) {
        if (StrToUpper(own) == wanted)
            return true;
    }
    return false;
}
