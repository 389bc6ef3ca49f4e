#include "base/StringFunctions.h"

#include "platform/ErrorText.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Formatted output beyond this many bytes is cut, as it always has been.
constexpr size_t kFormatLimit = 4095;
// A few bytes beyond the limit stay visible, so the cut can tell whether the
// character at the limit is complete.
constexpr size_t kFormatBuffer = kFormatLimit + 5;

constexpr char kTrimSet[] = " \t\r\n";

constexpr char kHexDigits[] = "0123456789ABCDEF";

// UTF-8 of ä, ö, ü is C3 A4, C3 B6, C3 BC; of Ä, Ö, Ü it is C3 84, C3 96, C3 9C.
constexpr unsigned char kUtf8LeadC3 = 0xC3;

int FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The program's one case folding: a-z and ä, ö, ü, nothing else. Byte-wise
// is exact for UTF-8: C3 is never a continuation byte, so C3 A4 is always ä,
// and ASCII bytes never occur inside a sequence.
std::string FoldLetters(const std::string& text, bool toUpper) {
    const unsigned char from = toUpper ? 'a' : 'A';
    const int shift = toUpper ? -('a' - 'A') : 'a' - 'A';
    // The second bytes of the three umlauts of the case folded from.
    const unsigned char umlauts[3] = {static_cast<unsigned char>(toUpper ? 0xA4 : 0x84),
                                      static_cast<unsigned char>(toUpper ? 0xB6 : 0x96),
                                      static_cast<unsigned char>(toUpper ? 0xBC : 0x9C)};
    std::string folded(text);
    for (size_t i = 0; i < folded.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(folded[i]);
        if (c >= from && c <= from + 25) {
            folded[i] = static_cast<char>(c + shift);
        } else if (c == kUtf8LeadC3 && i + 1 < folded.size()) {
            const unsigned char second = static_cast<unsigned char>(folded[i + 1]);
            if (second == umlauts[0] || second == umlauts[1] || second == umlauts[2])
                folded[i + 1] = static_cast<char>(toUpper ? second - 0x20 : second + 0x20);
        }
    }
    return folded;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool InSet(char c, const char* set) {
    // strchr also finds the set's own terminator, so a NUL in the text would
    // count as a member without the first test.
    return c != '\0' && set != nullptr && std::strchr(set, c) != nullptr;
}

}  // namespace

int FormatString(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = FormatStringV(out, format, args);
    va_end(args);
    return length;
}

int FormatStringV(std::string& out, const char* format, va_list args) {
    out.clear();
    if (format == nullptr || *format == '\0') return 0;
    char buffer[kFormatBuffer];
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (written < 0) return 0;
    // The text ends at its first NUL (a %c of 0 ends it early).
    const std::string_view text(buffer, strnlen(buffer, sizeof buffer - 1));
    out.assign(text.data(), plat::Utf8CutPoint(text, kFormatLimit));
    return static_cast<int>(out.size());
}

std::string Win32ErrorText(int code) {
    return Trim(plat::ErrorText(code));
}

int ToUpperUmlaut(int character) {
    if (character >= 'a' && character <= 'z') return character - ('a' - 'A');
    switch (character) {
    case 0xE4: return 0xC4;  // ä
    case 0xF6: return 0xD6;  // ö
    case 0xFC: return 0xDC;  // ü
    default: return character;
    }
}

std::string StrToUpper(const std::string& text) { return FoldLetters(text, true); }

std::string StrToLower(const std::string& text) { return FoldLetters(text, false); }

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// The byte at i of text as StrToUpper leaves it.
unsigned char UpperAt(std::string_view text, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - ('a' - 'A'));
    if (i > 0 && static_cast<unsigned char>(text[i - 1]) == kUtf8LeadC3 && (c == 0xA4 || c == 0xB6 || c == 0xBC))
        return static_cast<unsigned char>(c - 0x20);
    return c;
}

}  // namespace

bool StrEqualsUpper(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && UpperAt(a, i) != UpperAt(b, i)) return false;
    }
    return true;
}

int StrCompareNoCase(const std::string& a, const std::string& b) {
    if (a.empty() && b.empty()) return 0;
    if (a.empty()) return -1;
    if (b.empty()) return 1;
    // Lower-case folding, so that "_" sorts before letters as it always did.
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        const int diff = FoldAscii(static_cast<unsigned char>(a[i])) - FoldAscii(static_cast<unsigned char>(b[i]));
        if (diff != 0) return diff;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::wstring AnsiToWide(const char* text) {
    if (text == nullptr) return {};
    return AnsiToWide(std::string(text));
}

std::wstring AnsiToWide(const std::string& text) {
    static_assert(sizeof(wchar_t) == 4, "wide text is UTF-32 here");
    // Like a C text, the conversion ends at the first NUL.
    const std::string_view utf8(text.c_str());
    std::wstring wide;
    wide.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) wide.push_back(static_cast<wchar_t>(plat::NextCodePoint(utf8, pos)));
    return wide;
}

std::string WideToAnsi(const std::wstring& text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (const wchar_t c : text) {
        if (c == L'\0') break;
        // Negative values and values past Unicode become U+FFFD in AppendUtf8.
        plat::AppendUtf8(utf8, c < 0 ? plat::kReplacementCharacter : static_cast<char32_t>(c));
    }
    return utf8;
}

unsigned HexEncode(char* out, unsigned outSize, const void* bytes, unsigned count) {
    if (count == 0 || count > UINT_MAX / 2 || outSize < 2 * count) return 0;
    if (out == nullptr || bytes == nullptr) return 0;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    // From the last byte backwards: each byte is read before its two output
    // characters overwrite it, so the output may start at the input.
    for (unsigned i = count; i-- > 0;) {
        const unsigned char b = in[i];
        out[2 * i + 1] = kHexDigits[b & 0x0F];
        out[2 * i] = kHexDigits[b >> 4];
    }
    return 2 * count;
}

unsigned HexEncodeToString(std::string& out, const void* bytes, unsigned count) {
    if (count > UINT_MAX / 2) {
        out.clear();
        return 0;
    }
    out.resize(2 * static_cast<size_t>(count));
    if (HexEncode(out.data(), 2 * count, bytes, count) != 2 * count) out.clear();
    return static_cast<unsigned>(out.size());
}

unsigned HexDecode(void* out, unsigned outSize, const char* text, unsigned textLength) {
    if (textLength % 2 != 0 || outSize < textLength / 2) return 0;
    if (out == nullptr || text == nullptr) return 0;
    unsigned char* bytes = static_cast<unsigned char*>(out);
    // Forwards: byte i is written after characters 2i and 2i+1 are read, so
    // the output may start at the text.
    for (unsigned i = 0; i < textLength / 2; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return 0;
        bytes[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return textLength / 2;
}

std::string TrimLeft(const std::string& text, const char* set, int maximum) {
    size_t start = 0;
    while (start < text.size() && InSet(text[start], set) && (maximum <= 0 || start < static_cast<size_t>(maximum))) {
        ++start;
    }
    return text.substr(start);
}

std::string TrimRight(const std::string& text, const char* set, int maximum) {
    size_t end = text.size();
    size_t removed = 0;
    while (end > 0 && InSet(text[end - 1], set) && (maximum <= 0 || removed < static_cast<size_t>(maximum))) {
        --end;
        ++removed;
    }
    return text.substr(0, end);
}

std::string TrimLeft(const std::string& text) { return TrimLeft(text, kTrimSet, 0); }
std::string TrimRight(const std::string& text) { return TrimRight(text, kTrimSet, 0); }
std::string Trim(const std::string& text) { return TrimRight(TrimLeft(text)); }
