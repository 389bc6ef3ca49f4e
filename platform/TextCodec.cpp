#include "platform/TextCodec.h"

#include <array>

namespace plat {
namespace {

// Windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined; like the
// Windows conversion functions we give them the C1 control of the same value,
// so every byte survives a round trip.
// Bytes 0x80 to 0xFF.
constexpr char16_t kCp1252High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Bytes 0x80 to 0xFF.
constexpr char16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Reverse look-up for one code page: a sorted list of (code point, byte) for
// the upper half, searched by bisection.
struct Reverse {
    std::array<std::pair<char16_t, unsigned char>, 128> entries{};

    explicit constexpr Reverse(const char16_t (&high)[128]) {
        for (int i = 0; i < 128; ++i)
            entries[i] = {high[i], static_cast<unsigned char>(0x80 + i)};
        // Insertion sort: constexpr-friendly and only 128 entries.
        for (int i = 1; i < 128; ++i)
            for (int j = i; j > 0 && entries[j - 1].first > entries[j].first; --j)
                std::swap(entries[j - 1], entries[j]);
    }

    int Find(char32_t cp) const {
        int lo = 0, hi = 127;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (entries[mid].first == cp) return entries[mid].second;
            if (entries[mid].first < cp) lo = mid + 1;
            else hi = mid - 1;
        }
        return -1;
    }
};

constexpr Reverse kCp1252Reverse(kCp1252High);
constexpr Reverse kCp850Reverse(kCp850High);

int ToCodePage(char32_t cp, const Reverse& reverse) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp > 0xFFFF) return -1;
    return reverse.Find(cp);
}

// ASCII is the same in both code pages and in UTF-8. Nearly every protocol
// value is plain ASCII (numbers, flags, names), so such text is copied whole
// instead of being converted byte by byte. OR-ing all bytes has no branch per
// byte, which keeps the check cheap next to the copy it saves.
bool IsAscii(std::string_view text) {
    unsigned char any = 0;
    for (char ch : text) any |= static_cast<unsigned char>(ch);
    return any < 0x80;
}

std::string Decode8Bit(std::string_view bytes, const char16_t (&high)[128]) {
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) out.push_back(ch);
        else AppendUtf8(out, high[b - 0x80]);
    }
    return out;
}

std::string Encode8Bit(std::string_view text, const Reverse& reverse, bool* lossless) {
    if (IsAscii(text)) {
        if (lossless) *lossless = true;
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    bool all = true;
    size_t pos = 0;
    while (pos < text.size()) {
        const int b = ToCodePage(NextCodePoint(text, pos), reverse);
        if (b < 0) all = false;
        out.push_back(static_cast<char>(b < 0 ? '?' : b));
    }
    if (lossless) *lossless = all;
    return out;
}

}  // namespace

char32_t Cp1252ToCodePoint(unsigned char b) { return b < 0x80 ? b : kCp1252High[b - 0x80]; }
int CodePointToCp1252(char32_t cp) { return ToCodePage(cp, kCp1252Reverse); }
char32_t Cp850ToCodePoint(unsigned char b) { return b < 0x80 ? b : kCp850High[b - 0x80]; }
int CodePointToCp850(char32_t cp) { return ToCodePage(cp, kCp850Reverse); }

char32_t NextCodePoint(std::string_view text, size_t& pos) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; minimum = 0x10000; }
    else { ++pos; return kReplacementCharacter; }
    if (pos + extra >= text.size()) {  // the sequence runs past the end
        ++pos;
        return kReplacementCharacter;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char c = at(pos + i);
        if ((c & 0xC0) != 0x80) { ++pos; return kReplacementCharacter; }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacementCharacter;
    }
    pos += extra + 1;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsValidUtf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        if (NextCodePoint(text, pos) == kReplacementCharacter) {
            // A real U+FFFD is three bytes long; an error advances by one.
            if (pos - start != 3) return false;
        }
    }
    return true;
}

size_t Utf8CutPoint(std::string_view text, size_t limit) {
    if (limit >= text.size()) return text.size();
    // The start of the last character before the cut: back over at most three
    // continuation bytes to its lead byte.
    size_t start = limit;
    for (int i = 0; i < 3 && start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80; ++i) --start;
    if (start == 0) return limit;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    if ((lead & 0xC0) == 0x80 || lead >= 0xF8) return limit;  // not UTF-8 here: cut where asked
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return limit - (start - 1) < need ? start - 1 : limit;
}

std::string Cp1252ToUtf8(std::string_view bytes) { return Decode8Bit(bytes, kCp1252High); }
std::string Utf8ToCp1252(std::string_view text, bool* lossless) { return Encode8Bit(text, kCp1252Reverse, lossless); }
std::string Cp850ToUtf8(std::string_view bytes) { return Decode8Bit(bytes, kCp850High); }
std::string Utf8ToCp850(std::string_view text, bool* lossless) { return Encode8Bit(text, kCp850Reverse, lossless); }

std::string DecodeTextFile(std::string_view bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.substr(0, 3) == kBom) bytes.remove_prefix(3);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

}  // namespace plat
