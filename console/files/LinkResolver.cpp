#include "console/files/LinkResolver.h"

#include "base/FileFunctions.h"
#include "base/StringFunctions.h"

#include <filesystem>
#include <sstream>
#include <system_error>

namespace {

// A link file is a few lines; anything larger is not one of ours.
constexpr size_t kMaxLinkFileBytes = 64 * 1024;

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    return text.size() > suffix.size() && StrToUpper(text.substr(text.size() - suffix.size())) == StrToUpper(suffix);
}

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
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

}  // namespace

bool IsLinkFileName(const std::string& name) {
    return EndsWithNoCase(name, kDesktopLinkExtension) || EndsWithNoCase(name, kWindowsLinkExtension);
}

std::string LinkCaption(const std::string& name) {
    for (const std::string extension : {kDesktopLinkExtension, kWindowsLinkExtension}) {
        if (EndsWithNoCase(name, extension)) return name.substr(0, name.size() - extension.size());
    }
    return name;
}

std::optional<std::string> ReadDesktopLink(const std::string& linkFile) {
    if (!EndsWithNoCase(linkFile, kDesktopLinkExtension)) return std::nullopt;
    std::string content;
    if (!ReadWholeFile(linkFile, content, kMaxLinkFileBytes)) return std::nullopt;
    std::istringstream lines(content);
    std::string line;
    bool inEntry = false;
    std::string type;
    std::string url;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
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
        if (key == "URL") url = Unescape(value);
    }
    if (type != "Link" || url.empty()) return std::nullopt;
    return LocalPathOfUrl(url);
}

std::optional<std::string> ResolveSymbolicLink(const std::string& link) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(link, error);
    if (error) return std::nullopt;
    return target.string();
}
