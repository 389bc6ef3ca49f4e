/*
 * Reads a desktop link file line by line and returns the local path its URL names, or nothing.
 * ParseDesktopLink picks Type and URL out of the entry group and undoes the value escapes with
 * Unescape. It then hands the URL to LocalPathOfUrl, which checks scheme and host and
 * percent-decodes the path.
 */
#include "console/files/DesktopLinkParser.h"

#include "base/StringFunctions.h"

#include <sstream>

namespace {

// The value of one hex digit in either case, or -1, which makes the caller copy the "%" as text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%41" and the like decoded; a "%" that starts no escape stays as it is.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow, so "%4" at the end is copied; "%zz" is copied too, since a
        // -1 fails the check below.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A desktop entry value with its escapes ("\\", "\s" and the like) undone.
std::string Unescape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the end is kept, and any escaped character not listed below stands
        // for itself, so a doubled backslash gives one.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: out += value[i];
        }
    }
    return out;
}

// The local path of a "file:" address: "file:///x", "file://localhost/x";
// another host is no local file.
std::optional<std::string> LocalPathOfUrl(const std::string& url) {
    const std::string scheme = "file://";
    if (url.size() <= scheme.size() || StrToUpper(url.substr(0, scheme.size())) != StrToUpper(scheme))
        return std::nullopt;
    std::string rest = url.substr(scheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string host = rest.substr(0, slash);
    if (!host.empty() && StrToUpper(host) != "LOCALHOST") return std::nullopt;
    std::string path = PercentDecode(rest.substr(slash));
    // Checked after decoding, so "%00" in the URL means no target.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

}  // namespace

std::optional<std::string> ParseDesktopLink(std::string_view text) {
    const std::string content(text);
    std::istringstream lines(content);
    std::string line;
    bool inEntry = false;
    std::string type;
    std::string url;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Every group header switches the state, so keys count only between "[Desktop Entry]"
            // and the next header.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        // Only the unlocalised keys: "URL[de]" is no other target.
        if (key == "Type") type = value;
        // A repeated key overwrites the earlier value, so the last one wins.
        if (key == "URL") url = Unescape(value);
    }
    if (type != "Link" || url.empty()) return std::nullopt;
    return LocalPathOfUrl(url);
}

