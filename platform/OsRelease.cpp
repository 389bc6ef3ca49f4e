/*
 * Finds the edition text of the running system in its os-release file. SystemEditionName tries
 * each path of kOsReleasePaths in order and gives the first readable file's text to
 * EditionNameFrom, which asks OsReleaseValue for its keys in turn and returns the first non-empty
 * value. OsReleaseValue scans line by line, trims blanks, skips comments and decodes the matching
 * value with Unquote.
 */
#include "platform/OsRelease.h"

#include "platform/FileSystem.h"

namespace plat {
namespace {

// The file is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxOsReleaseBytes = 64 * 1024;

// A trailing carriage return is trimmed as well, so files with CRLF line ends parse like LF ones.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The shell-like value; false when a quote is not closed or text follows it.
bool Unquote(std::string_view raw, std::string& out) {
    out.clear();
    if (raw.empty() || (raw.front() != '"' && raw.front() != '\'')) {
        out.assign(raw);
        return true;
    }
    // Single quotes take everything literally; in double quotes a backslash before another
    // character is kept. "a"b fails, because text follows the closing quote.
    const char quote = raw.front();
    size_t i = 1;
    for (; i < raw.size() && raw[i] != quote; ++i) {
        if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size()) {
            const char next = raw[i + 1];
            if (next == '"' || next == '\\' || next == '$' || next == '`') {
                out.push_back(next);
                ++i;
                continue;
            }
        }
        out.push_back(raw[i]);
    }
    return i + 1 == raw.size();
}

}  // namespace

// Lines end at '\n', and a last line without one is read too. The key must equal the text before
// the first '=' exactly; a malformed later assignment clears an earlier value.
std::string OsReleaseValue(std::string_view text, std::string_view key) {
    std::string value;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || line.substr(0, equals) != key) continue;
        // The last assignment wins, as when the shell reads the file.
        if (!Unquote(line.substr(equals + 1), value)) value.clear();
    }
    return value;
}

std::string EditionNameFrom(std::string_view osRelease) {
    for (const char* key : {"VARIANT", "PRETTY_NAME", "NAME"}) {
        std::string value = OsReleaseValue(osRelease, key);
        if (!value.empty()) return value;
    }
    return "Linux";
}

// When no file can be read, the empty text makes EditionNameFrom return "Linux".
std::string SystemEditionName() {
    for (const char* path : kOsReleasePaths) {
        std::string text;
        if (ReadWholeFile(path, text, kMaxOsReleaseBytes)) return EditionNameFrom(text);
    }
    return EditionNameFrom("");
}

}  // namespace plat
