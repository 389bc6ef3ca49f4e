#pragma once
// Network shares of local folders and connections to other computers' shares,
// answered with the Windows result codes that callers test.

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

inline constexpr uint32_t kNetSuccess = 0;
inline constexpr uint32_t kNetGeneralFailure = 31;         // ERROR_GEN_FAILURE
inline constexpr uint32_t kNetAlreadyAssigned = 85;        // ERROR_ALREADY_ASSIGNED
inline constexpr uint32_t kNetInvalidParameter = 87;       // ERROR_INVALID_PARAMETER
inline constexpr uint32_t kNetNoNetwork = 1222;            // ERROR_NO_NETWORK: no client for connections
inline constexpr uint32_t kNetTimeout = 1460;              // ERROR_TIMEOUT
inline constexpr uint32_t kNetServerNotStarted = 2114;     // NERR_ServerNotStarted: no file-sharing service
inline constexpr uint32_t kNetDuplicateShare = 2118;       // NERR_DuplicateShare
inline constexpr uint32_t kNetNotConnected = 2250;         // ERROR_NOT_CONNECTED
inline constexpr uint32_t kNetNetNameNotFound = 2310;      // NERR_NetNameNotFound

class NetResources {
public:
    virtual ~NetResources() = default;

    // A disk share open to everyone with full access and no password.
    // kNetDuplicateShare when a share of that name exists (it is not changed).
    virtual uint32_t AddShare(const std::string& name, const std::string& folder, const std::string& remark) = 0;
    // kNetNetNameNotFound when there is no such share.
    virtual uint32_t DeleteShare(const std::string& name) = 0;
    // The folder of an existing share; none when there is no such share.
    virtual std::optional<std::string> ShareFolder(const std::string& name) = 0;

    // A connection to another computer's share (a "\\server\share" path or a
    // URL); empty user and password mean the user's own credentials.
    virtual uint32_t AddConnection(const std::string& remote, const std::string& user, const std::string& password) = 0;
    // kNetNotConnected when no such connection exists.
    virtual uint32_t CancelConnection(const std::string& remote, bool force) = 0;
};

}  // namespace plat
