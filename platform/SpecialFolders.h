#pragma once
// The Linux places that stand in for the special folders of a Windows
// desktop: $HOME, the XDG base and user directories, a private temporary
// folder and the machine-wide application data. Each can be moved for tests
// through its environment variable (HOME, XDG_*, TMPDIR, ORV_COMMON_APPDATA).

#include <string>

namespace plat {

inline constexpr const char* kCommonAppDataVariable = "ORV_COMMON_APPDATA";
inline constexpr const char* kDefaultCommonAppData = "/var/lib";

enum class SpecialFolder {
    Home,
    Current,
    Temp,                // private per-user folder, created on demand
    CommonAppData,
    ConfigHome,          // XDG_CONFIG_HOME
    DataHome,            // XDG_DATA_HOME
    CacheHome,           // XDG_CACHE_HOME
    Documents,           // the XDG user directories
    Desktop,
    Pictures,
    Music,
    Videos,
    Templates,
    SystemFonts,
    UserApplications,    // menu entries of this user
    SystemApplications,  // menu entries of every user
    UserAutostart,
    SystemAutostart,
};

// The folder's path without a trailing "/", "" when it cannot be determined.
// Only Temp is created here; the others are created by the caller on request.
std::string SpecialFolderPath(SpecialFolder folder);

// One XDG user directory: the entry XDG_<key>_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs, else the environment variable of that
// name, else $HOME/<defaultName>.
std::string XdgUserDirectory(const std::string& key, const std::string& defaultName);

// "$TMPDIR/orv-<uid>" (TMPDIR defaulting to /tmp), created with mode 0700 and
// checked to be our own real folder, so that no other user can plant files or
// links in it. "" when that cannot be ensured.
std::string PrivateTempDirectory();

}  // namespace plat
