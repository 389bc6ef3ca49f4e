#pragma once
// What the log writer needs from its surroundings: the program's own paths,
// this computer's name, the syslog server's address and the log folder.
// Kept apart so the writer itself stays free of system calls.

#include <cstdint>
#include <string>

namespace logenv {

// The running program's path with its extension replaced by ext (appended
// when the name has none): "/opt/orv/OrvVandelL" -> "/opt/orv/OrvVandelL.ini".
// Empty when the program's path cannot be found.
std::string ProgramPathWithExtension(const std::string& ext);

// This computer's short name: the host name cut at the first ".".
std::string ShortHostName();

// An IPv4 address in network order from a dotted address or a host name; a
// ":port" behind it is ignored. 0 when it does not resolve.
uint32_t ResolveIPv4(const std::string& hostOrAddress);

// Every %NAME% reference replaced by the environment variable's value; a
// reference to an undefined name is removed; a lone "%" stays.
std::string ExpandEnvironment(const std::string& text);

// Creates the folder that path lies in, with every missing parent.
bool CreateParentFolders(const std::string& path);

}  // namespace logenv
