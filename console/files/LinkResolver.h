#pragma once
// What a link in a class folder points to: a symbolic link, or a freedesktop
// link file ("Type=Link" with a "file://" address), the form that this
// system's own shortcuts take on Linux. Windows shell links (".lnk") are not
// read: like any link that cannot be resolved, they are skipped.

#include <optional>
#include <string>

inline constexpr const char* kDesktopLinkExtension = ".desktop";
inline constexpr const char* kWindowsLinkExtension = ".lnk";

// The name ends with ".desktop" or ".lnk" (either case): a link file, never
// offered as a file of its own.
bool IsLinkFileName(const std::string& name);
// The caption of a link file: its name without the link extension.
std::string LinkCaption(const std::string& name);

// The local path that a freedesktop link file's "URL" names, percent-decoded;
// nothing for a file that is no link of type "Link" to a "file://" address,
// cannot be read or is implausibly large.
std::optional<std::string> ReadDesktopLink(const std::string& linkFile);
// The path of what a symbolic link finally points to, with every link on
// the way resolved; nothing for a dangling link or a loop of links.
std::optional<std::string> ResolveSymbolicLink(const std::string& link);
