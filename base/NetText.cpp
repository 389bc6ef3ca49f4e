#include "base/NetText.h"

#include "base/StringFunctions.h"
#include "platform/TextCodec.h"

namespace {

// One character of text at pos, advancing pos past it; false when it may not
// pass (the bytes of a broken sequence are passed over one at a time).
bool NextCharacter(std::string_view text, size_t& pos) {
    const size_t start = pos;
    const char32_t c = plat::NextCodePoint(text, pos);
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
    // A real U+FFFD is three bytes long; a broken sequence yields it for one.
    return c != plat::kReplacementCharacter || pos - start == 3;
}

}  // namespace

std::string CleanStoredText(std::string_view text, size_t maxBytes) {
    std::string clean;
    clean.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        if (NextCharacter(text, pos)) clean.append(text.substr(start, pos - start));
    }
    clean = Trim(clean);
    if (clean.size() <= maxBytes) return clean;
    return Trim(clean.substr(0, plat::Utf8CutPoint(clean, maxBytes)));
}

std::string CleanNetText(std::string_view text, size_t maxCharacters) {
    std::string out;
    size_t characters = 0;
    for (size_t pos = 0; pos < text.size(); ++characters) {
        if (characters == maxCharacters) {
            out += "...";
            break;
        }
        const size_t start = pos;
        if (NextCharacter(text, pos))
            out.append(text.substr(start, pos - start));
        else
            out += '?';
    }
    return out;
}

std::string CleanStoredLines(std::string_view text, size_t maxBytes, size_t maxLines) {
    std::string joined;
    size_t lines = 0;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = CleanStoredText(text.substr(start, end - start), maxBytes);
        if (!line.empty()) {
            const bool ownLine = lines < maxLines;
            if (!joined.empty()) joined += ownLine ? "\r\n" : " ";
            if (ownLine) ++lines;
            joined += line;
        }
        if (joined.size() > maxBytes || end == text.size()) break;
        start = end + 1;
    }
    if (joined.size() <= maxBytes) return joined;
    return Trim(joined.substr(0, plat::Utf8CutPoint(joined, maxBytes)));
}

std::string JoinLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        out += kLineSeparator;
        if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
    }
    return out;
}
