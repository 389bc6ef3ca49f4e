#include "base/NetText.h"

#include "base/StringFunctions.h"
#include "platform/TextCodec.h"

namespace {

constexpr char32_t kLineSeparatorChar = 0x2028;
constexpr char32_t kParagraphSeparatorChar = 0x2029;

// One character of text at pos, advancing pos past it; false when it may not
// pass (the bytes of a broken sequence are passed over one at a time).
bool NextCharacter(std::string_view text, size_t& pos) {
    const size_t start = pos;
    const char32_t c = plat::NextCodePoint(text, pos);
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
    // A line break of its own kind: a text of one line keeps none.
    if (c == kLineSeparatorChar || c == kParagraphSeparatorChar) return false;
    // A real U+FFFD is three bytes long; a broken sequence yields it for one.
    return c != plat::kReplacementCharacter || pos - start == 3;
}

}  // namespace

size_t LineBreakLength(std::string_view text, size_t pos) {
    if (pos >= text.size()) return 0;
    switch (static_cast<unsigned char>(text[pos])) {
    case '\r': return pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    case '\n':
    case '\v':
    case '\f': return 1;
    case 0xC2: return text.substr(pos, 2) == "\xC2\x85" ? 2 : 0;
    case 0xE2: return text.substr(pos, 3) == "\xE2\x80\xA8" || text.substr(pos, 3) == "\xE2\x80\xA9" ? 3 : 0;
    default: return 0;
    }
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = LineBreakLength(text, pos);
        if (length == 0) {
            ++pos;
            continue;
        }
        lines.push_back(text.substr(start, pos - start));
        pos += length;
        start = pos;
    }
    lines.push_back(text.substr(start));
    return lines;
}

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

namespace {

// The text cut to at most maxBytes, never within a character or a break.
std::string CutStored(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    return Trim(text.substr(0, plat::Utf8CutPoint(text, maxBytes)));
}

}  // namespace

std::string CleanStoredLines(std::string_view text, size_t maxBytes, size_t maxLines) {
    std::string joined;
    std::vector<size_t> ends;  // where each line kept ends in joined
    std::string first;         // the first line, whole
    bool cut = false;
    for (const std::string_view raw : SplitLines(text)) {
        // Cleaned whole: a line cut to the cap here could no longer tell
        // whether it was.
        std::string line = CleanStoredText(raw, std::string::npos);
        if (line.empty()) continue;
        if (first.empty()) first = line;
        const size_t separator = joined.empty() ? 0 : 2;
        if (ends.size() == maxLines || joined.size() + separator + line.size() > maxBytes) {
            cut = true;
            break;
        }
        if (separator != 0) joined += "\r\n";
        joined += line;
        ends.push_back(joined.size());
    }
    if (!cut) return joined;
    // The cut makes room for its mark rather than taking it.
    const size_t mark = std::char_traits<char>::length(kCutMark);
    if (maxBytes <= mark) return CutStored(ends.empty() ? first : joined, maxBytes);
    const size_t room = maxBytes - mark;
    while (!ends.empty() && ends.back() > room) ends.pop_back();
    if (!ends.empty()) return joined.substr(0, ends.back()) + kCutMark;
    const std::string start = CutStored(first, room);
    if (start.empty()) return CutStored(first, maxBytes);
    return start + kCutMark;
}

std::string JoinLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = LineBreakLength(text, pos);
        if (length == 0) {
            out += text[pos++];
            continue;
        }
        out += kLineSeparator;
        pos += length;
    }
    return out;
}
