#pragma once
// The name of the running system's edition, from the os-release file that
// every systemd-era distribution ships: the stand-in for naming the Windows
// edition ("Home Premium Edition", ...). Linux has no editions of one product;
// the distribution's variant ("Workstation Edition") or its pretty name is
// the closest text.

#include <string>
#include <string_view>

namespace plat {

inline constexpr const char* kOsReleasePaths[] = {"/etc/os-release", "/usr/lib/os-release"};

// The value of one KEY=value line of os-release text: unquoted, in double
// quotes (with \", \\, \$ and \` escapes) or in single quotes; "" when the key
// is missing or its value is malformed. Lines starting with "#" are comments.
std::string OsReleaseValue(std::string_view text, std::string_view key);

// VARIANT, else PRETTY_NAME, else NAME of the text, else "Linux".
std::string EditionNameFrom(std::string_view osRelease);

// EditionNameFrom the first os-release file that can be read.
std::string SystemEditionName();

}  // namespace plat
