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
//
// Reads parse a hive once per version of its file: the parsed hive is kept
// for the process with its look-ups, and parsed again only when the file's
// identity (inode, size, times) changes, or, for a file changed in the last
// seconds before it was read, when its bytes differ. Writes always read the
// file afresh under the lock.

#include "platform/RegistryFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

struct ParsedHive;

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
    // The parsed hive for reads; empty for a hive without a file.
    RegistryStatus Current(std::shared_ptr<const ParsedHive>& out);
    // Reads the file; previous is kept when the bytes are the same.
    RegistryStatus ReadHive(const std::shared_ptr<const ParsedHive>& previous, std::shared_ptr<const ParsedHive>& out);
    // Runs change on the current document under the hive lock and stores the
    // result when change reports that it changed something.
    template <typename Change>
    RegistryStatus Modify(Change&& change);
    RegistryStatus Store(const RegistryDocument& document);

    std::string path_;
    std::string parseError_;
};

// How many times this process has parsed a hive file (reads and writes), for
// tests and diagnostics.
uint64_t RegistryHiveParses();

}  // namespace plat
