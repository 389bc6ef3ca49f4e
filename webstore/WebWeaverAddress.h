#pragma once
// The address of a user's WebWeaver store:
//   <scheme>://<server, lower case>/webdav.php/<user>/storage[/<folder>]
// The scheme is "https://" unless the server text already starts with
// "http://" or "https://" (any case), which is kept rather than doubled. The
// user and every folder name are percent-encoded, so blanks, umlauts, "#" or
// "?" stay part of the name; "\" and "/" both separate folders.

#include <string>
#include <string_view>

// True when text starts with "http://" or "https://", ignoring case.
bool StartsWithHttpScheme(std::string_view text);
// True when text starts with "https://", ignoring case.
bool StartsWithHttpsScheme(std::string_view text);

// Every byte but the unreserved characters (A-Z a-z 0-9 - . _ ~) as %XX.
std::string PercentEncodeSegment(std::string_view segment);
// The reverse; a "%" without two hex digits stays as it is.
std::string PercentDecode(std::string_view text);

// "/"-joined, each folder name encoded; empty names and the names "." and
// ".." are dropped, so the path cannot climb out of where it is appended.
std::string EncodeStorePath(std::string_view path);

std::string WebWeaverStoreAddress(std::string_view server, std::string_view user, std::string_view folder);
