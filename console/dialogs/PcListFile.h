#pragma once
// The computer chooser's list files (".pcdata"): plain text, one computer
// name per line, no header. Written as UTF-8 with CRLF line ends; read as
// UTF-8, or Windows-1252 when the bytes are not UTF-8 (files written on the
// old Windows consoles), with LF or CRLF line ends.

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kPcListSuffix = "pcdata";
inline constexpr const char* kPcListFilter = "PC-Liste (*.pcdata)";
// A list of names of one room; anything larger is not a list file.
inline constexpr size_t kPcListMaxBytes = 1024 * 1024;

// The names of a list file's bytes: a BOM dropped, control characters
// removed, blanks trimmed, empty lines skipped. Lines of any length are kept.
std::vector<std::string> ParsePcList(std::string_view bytes);
// Each name and CRLF.
std::string FormatPcList(const std::vector<std::string>& names);

// False when the file cannot be read (missing, a folder, too large).
bool ReadPcListFile(const std::string& path, std::vector<std::string>& names);
// Replaces the file in one step, so a failed save leaves the old list.
bool WritePcListFile(const std::string& path, const std::vector<std::string>& names);

// For each entry whether a list name equals it without regard to case (a-z
// and the umlauts): the ticks that loading a list file gives.
std::vector<bool> MatchPcList(const std::vector<std::string>& entries, const std::vector<std::string>& names);
