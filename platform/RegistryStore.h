#pragma once
// The registry of this system: one file per hive (format in RegistryFile.h).
//
// Places: HKLM is /var/lib/orv/registry/HKLM.xml, HKCU is
// $XDG_CONFIG_HOME/orv/HKCU.xml (~/.config/orv when unset). When
// ORV_REGISTRY_ROOT is set, both hives live there instead, as
// $ORV_REGISTRY_ROOT/HKLM.xml and $ORV_REGISTRY_ROOT/HKCU.xml.
//
// Every change is a read-modify-write under flock() on "<hive>.lock" beside
// the hive, written to a temporary file in the same folder, flushed to disk
// and renamed over the hive, so two processes never lose each other's values
// and a crash never leaves half a file. Reads take no lock: a rename shows
// them either the old or the new file whole. A hive that does not parse is
// never overwritten: reads report it damaged and writes are refused until an
// administrator repairs or removes it.

#include "platform/RegistryFile.h"

#include <string>
#include <string_view>

namespace plat {

enum class RegistryHive { LocalMachine, CurrentUser };

enum class RegistryStatus {
    Ok,
    NotFound,      // the key or value does not exist
    BadPath,       // a key path with an empty part
    BadName,       // a name or text that the file cannot hold
    Damaged,       // the hive file does not parse; it is left as it is
    AccessDenied,  // the file system refused (permissions, read-only)
    IoError,       // any other failure of the file system, or a hive grown too large
};

class RegistryStore {
public:
    explicit RegistryStore(RegistryHive hive);
    explicit RegistryStore(std::string hivePath);

    // The hive file for the current environment.
    static std::string HivePath(RegistryHive hive);

    const std::string& Path() const { return path_; }
    // Why the last operation found the hive damaged.
    const std::string& ParseError() const { return parseError_; }

    // Key paths are normalised with NormalizeRegistryKeyPath.
    RegistryStatus KeyExists(std::string_view keyPath);
    RegistryStatus QueryValue(std::string_view keyPath, std::string_view name, RegistryValue& out);
    RegistryStatus CreateKey(std::string_view keyPath);
    // Creates the key when it is missing.
    RegistryStatus SetValue(std::string_view keyPath, const RegistryValue& value);
    RegistryStatus DeleteValue(std::string_view keyPath, std::string_view name);

private:
    RegistryStatus Load(RegistryDocument& document);
    // Runs change on the current document under the hive lock and stores the
    // result when change reports that it changed something.
    template <typename Change>
    RegistryStatus Modify(Change&& change);
    RegistryStatus Store(const RegistryDocument& document);

    std::string path_;
    std::string parseError_;
};

}  // namespace plat
