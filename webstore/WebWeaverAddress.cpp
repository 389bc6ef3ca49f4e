#include "webstore/WebWeaverAddress.h"

#include "base/StringFunctions.h"

#include <cstdint>

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only text is folded, so prefix must already be lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != prefix[i]) return false;
    }
    return true;
}

bool IsUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool StartsWithHttpScheme(std::string_view text) {
    return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
}

bool StartsWithHttpsScheme(std::string_view text) { return StartsWithNoCase(text, "https://"); }

// Each byte of a multibyte character is encoded on its own: "ä" in UTF-8 (0xC3 0xA4) becomes
// "%C3%A4", and a blank becomes "%20".
std::string PercentEncodeSegment(std::string_view segment) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(segment.size());
    for (const char c : segment) {
        if (IsUnreserved(c)) {
            encoded += c;
            continue;
        }
        const auto byte = static_cast<uint8_t>(c);
        encoded += '%';
        encoded += kHex[byte >> 4];
        encoded += kHex[byte & 0x0F];
    }
    return encoded;
}

std::string PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist and be hex, or else the "%" is copied as text: "%41" gives "A",
        // while "%4" and "%zz" stay as they are.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
            continue;
        }
        decoded += text[i];
    }
    return decoded;
}

std::string EncodeStorePath(std::string_view path) {
    std::string encoded;
    size_t start = 0;
    // The "<=" lets the segment after the last separator be read. An empty path gives one empty
    // segment and so "". For example, "a\..\b/" yields "a/b".
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(start, end - start);
        if (!name.empty() && name != "." && name != "..") {
            if (!encoded.empty()) encoded += '/';
            encoded += PercentEncodeSegment(name);
        }
        start = end + 1;
    }
    return encoded;
}

std::string WebWeaverStoreAddress(std::string_view server, std::string_view user, std::string_view folder) {
    // The letters the program folds everywhere; a host name has no other
    // capitals that matter.
    std::string host = StrToLower(std::string(TrimBlanks(server)));
    // A trailing "/" would make "//webdav.php", which the server takes as another path.
    while (!host.empty() && (host.back() == '/' || host.back() == '\\')) host.pop_back();
    // Trailing slashes and backslashes are both stripped before backslashes become "/" below, so
    // "Server\" and "Server/" give the same address.
    std::string address = StartsWithHttpScheme(host) ? host : "https://" + host;
    for (char& c : address) {
        if (c == '\\') c = '/';
    }
    // user is encoded as one segment, so a "/" in it cannot add a folder.
    address += "/webdav.php/" + PercentEncodeSegment(user) + "/storage";
    const std::string path = EncodeStorePath(folder);
    if (!path.empty()) address += "/" + path;
    return address;
}
