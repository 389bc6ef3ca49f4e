#pragma once
// The two web pages the console opens in the desktop's browser: the
// WebWeaver platform's page ("Zum Server...", "WebWeaver starten") and the
// TIME for kids filter's configuration page ("Schulfilter Plus"). They are
// opened by the desktop's opener with the address as its one argument,
// never through a shell, and a box names the address when the opener is
// missing or fails (DesktopOpener.h). A server text that already names
// http:// or https:// keeps its scheme: the store itself is reached over
// https only, but a page is the browser's business.

#include <optional>
#include <string>

// The platform's page: the server text with "https://" in front unless it
// starts with "http://" or "https://" (any case); nothing for a blank text.
std::optional<std::string> WebWeaverPageAddress(const std::string& server);

// The filter's page: the server text trimmed and lower-cased, with
// "http://" in front unless it starts with a scheme; nothing when empty.
std::optional<std::string> TfkPageAddress(const std::string& server);

// Opens the address in the browser, or tells why not.
void OpenWebAddress(const std::string& address);

// Opens the TIME for kids page of the server; false (nothing opened) for an
// empty server text.
bool OpenTfkPage(const std::string& server);
