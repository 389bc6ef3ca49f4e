#pragma once
// The base library's text functions. Every std::string holds UTF-8; no
// function here keeps state, takes a lock, throws or logs.

#include <cstdarg>
#include <string>
#include <string_view>

// printf-style formatting into out; returns out's new length. Output longer
// than 4095 bytes is cut there (at a character boundary).
int FormatString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
int FormatStringV(std::string& out, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

// The system's message text for an error code (errno values on Linux).
std::string Win32ErrorText(int code);

// Upper-casing that folds a-z and the umlauts ä, ö, ü and nothing else.
// ToUpperUmlaut works on one Unicode code point; StrToUpper on UTF-8 text.
int ToUpperUmlaut(int character);
std::string StrToUpper(const std::string& text);
// The same letters the other way: A-Z and Ä, Ö, Ü.
std::string StrToLower(const std::string& text);
// Equal once both are upper-cased by StrToUpper, without building either:
// the one case-blind equality of names and keys.
bool StrEqualsUpper(std::string_view a, std::string_view b);

// Below, equal to or above 0; folds only A-Z, never the locale's letters.
int StrCompareNoCase(const std::string& a, const std::string& b);

// UTF-8 to and from wide text.
std::wstring AnsiToWide(const char* text);
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);

// Upper-case hexadecimal; HexEncode may expand in place.
unsigned HexEncode(char* out, unsigned outSize, const void* bytes, unsigned count);
unsigned HexEncodeToString(std::string& out, const void* bytes, unsigned count);
unsigned HexDecode(void* out, unsigned outSize, const char* text, unsigned textLength);

// The text with &, <, > and " written as entities, for rich text and for
// XML attribute values.
std::string EscapeHtml(const std::string& text);

// maximum <= 0 means no limit.
std::string TrimLeft(const std::string& text, const char* set, int maximum);
std::string TrimRight(const std::string& text, const char* set, int maximum);
std::string TrimLeft(const std::string& text);
std::string TrimRight(const std::string& text);
std::string Trim(const std::string& text);
