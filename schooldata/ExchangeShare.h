#pragma once
// The network resource that the data module holds for the exchange folder:
// at most one share of a local folder or one connection to another
// computer's share, removed again when asked or when the object goes. The
// programs use the base library's TNetShare; tests install a recording fake.

#include <memory>
#include <string>

class IExchangeShare {
public:
    virtual ~IExchangeShare() = default;
    // Shares the folder under the name; false when something is held already
    // or the share cannot be made.
    virtual bool CreateShare(const std::string& shareName, const std::string& folder, const std::string& remark) = 0;
    // Connects to a share path without user name and password.
    virtual bool Connect(const std::string& remoteName) = 0;
    // True when nothing is held afterwards.
    virtual bool Remove() = 0;
};

using ExchangeShareFactory = std::unique_ptr<IExchangeShare> (*)();

// The share of the base library (TNetShare).
std::unique_ptr<IExchangeShare> MakeNetShare();
