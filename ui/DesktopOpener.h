#pragma once
// Pages and documents open with the desktop's opener, "xdg-open", looked for
// in the folders of PATH and started (as the user of the desktop session)
// with the address or path as its one argument, never through a shell.
//
// When nothing opens, the teacher is told in a box that names the address or
// path: at once when there is no opener or it cannot be started, and when
// the opener ends with a failure within kOpenerWatchMs of its start. An
// opener that runs on longer (one that waits for the browser it started) has
// done its part. The watch does not hold up the caller: its box comes from
// the event loop.

#include <string>

inline constexpr const char* kDocumentOpener = "xdg-open";
inline constexpr int kOpenerWatchMs = 10000;

// The box's first line, then the address or path, then why.
inline constexpr const char* kPageNotOpened = "Die Seite konnte nicht geöffnet werden:";
inline constexpr const char* kFileNotOpened = "Die Datei konnte nicht geöffnet werden:";
inline constexpr const char* kOpenerMissing = "Das Programm xdg-open wurde nicht gefunden.";
inline constexpr const char* kOpenerNotStarted = "Das Programm xdg-open konnte nicht gestartet werden.";
inline constexpr const char* kOpenerFailed = "xdg-open meldet den Fehler %d.";

enum class OpenedKind { Page, File };

// The argument line (in the form the process starter splits) that passes
// text as exactly one argument, whatever blanks, quotes or backslashes it
// holds.
std::string QuoteArgument(const std::string& text);

// Opens target; false (after the box) when the opener is missing or could
// not be started. Main thread.
bool OpenWithDesktop(const std::string& target, OpenedKind kind);
