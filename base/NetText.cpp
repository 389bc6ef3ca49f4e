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
