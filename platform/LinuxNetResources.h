#pragma once
// The Linux network resources: Samba user shares (the "net usershare"
// program) for shares of local folders, GVFS mounts (the "gio" program) for
// connections. Both programs are looked up in $PATH and run with a time limit,
// never through a shell; a password goes to gio's standard input, never into
// an argument list that every user can read. Where a program is missing the
// operation fails with a logged reason, as Windows does without its service.

#include "platform/NetResources.h"

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

inline constexpr uint32_t kShareCommandTimeoutMs = 15000;
inline constexpr uint32_t kMountCommandTimeoutMs = 30000;

class LinuxNetResources : public NetResources {
public:
    // Failures are reported through log (one line each); null: not reported.
    explicit LinuxNetResources(std::function<void(const std::string&)> log = {});

    uint32_t AddShare(const std::string& name, const std::string& folder, const std::string& remark) override;
    uint32_t DeleteShare(const std::string& name) override;
    std::optional<std::string> ShareFolder(const std::string& name) override;
    uint32_t AddConnection(const std::string& remote, const std::string& user, const std::string& password) override;
    uint32_t CancelConnection(const std::string& remote, bool force) override;

private:
    void Log(const std::string& text) const;

    std::function<void(const std::string&)> m_log;
};

// A share name that Samba accepts and that cannot pass for an option: 1 to 80
// characters, no control characters, none of \ / : * ? " < > | % and no
// leading "-".
bool IsValidShareName(const std::string& name);

// "\\server\share\folder" (or "//server/...") as "smb://server/share/folder",
// every byte outside the unreserved set percent-encoded; a text that has a
// scheme ("davs://...") stays as it is. "" for anything else.
std::string RemoteNameToUrl(const std::string& remote);

}  // namespace plat
