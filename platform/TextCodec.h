#pragma once
// Conversions between the program's UTF-8 strings and the 8-bit code pages
// that the outside world speaks: Windows-1252 for the student protocol and the
// XML files, code page 850 for zip entry names. Fixed tables, no locale, so the
// result never depends on the environment the program was started in.

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One byte of a code page as a Unicode code point, and back (-1 when the code
// page has no byte for the code point).
char32_t Cp1252ToCodePoint(unsigned char byte);
int CodePointToCp1252(char32_t codePoint);
char32_t Cp850ToCodePoint(unsigned char byte);
int CodePointToCp850(char32_t codePoint);

// Whole strings. A character that the target code page lacks becomes "?";
// lossless, when given, tells whether that happened.
std::string Cp1252ToUtf8(std::string_view bytes);
std::string Utf8ToCp1252(std::string_view text, bool* lossless = nullptr);
std::string Cp850ToUtf8(std::string_view bytes);
std::string Utf8ToCp850(std::string_view text, bool* lossless = nullptr);

// UTF-8 primitives. NextCodePoint reads the character at pos and advances pos;
// a malformed sequence yields U+FFFD and advances by one byte, so a loop over
// any input always ends.
char32_t NextCodePoint(std::string_view text, size_t& pos);
void AppendUtf8(std::string& out, char32_t codePoint);
bool IsValidUtf8(std::string_view text);

// The one cut of UTF-8 text to a length: the largest length not above limit
// that does not split a character (the whole text when it is not longer).
// Only the bytes before limit are read, so text may be a buffer that a
// formatter cut already, one byte longer than limit. Bytes that are not
// UTF-8 are cut where asked.
size_t Utf8CutPoint(std::string_view text, size_t limit);

// INI and CSV files: UTF-8 when the bytes are valid UTF-8 (a leading BOM is
// dropped), Windows-1252 otherwise.
std::string DecodeTextFile(std::string_view bytes);

}  // namespace plat
