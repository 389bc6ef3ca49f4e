#pragma once
// The target of a freedesktop link file ("[Desktop Entry]", "Type=Link",
// "URL=file:///..."), read without trusting the text: only the unlocalised
// keys of the entry group count, only a local "file:" address is a target,
// and a target with a zero byte is none. Free of Qt, so that it can be
// fuzzed.

#include <optional>
#include <string>
#include <string_view>

// The local path the link points to, percent-decoded; nothing for any other
// content.
std::optional<std::string> ParseDesktopLink(std::string_view content);
