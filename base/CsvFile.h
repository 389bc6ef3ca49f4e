#pragma once
// A reader for separator-delimited text files whose first line is a header.
// Tokens are trimmed and lose one pair of enclosing double quotes; a double
// quote toggles the in-quotes state wherever it stands, and a separator inside
// quotes belongs to the token. Optionally every line is stored as the hex text
// of a Blowfish-ECB ciphertext (obfuscation, never switched on by the system).

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Import files are a room's computers, a few kilobytes; the bound keeps a
// wrong or hostile file from exhausting memory.
inline constexpr size_t kCsvMaxFileBytes = 16u * 1024 * 1024;
// Encrypted lines: the key used when none is given, and the word that ends
// every line's plain text (both seven ASCII letters).
inline constexpr const char* kCsvBuiltInKey = "OrvSalz";
inline constexpr const char* kCsvLineMarker = "ZeilEnd";

// The tokens of one line, in line order.
class CTokenLine {
public:
    // Replaces the tokens by those of line; returns their count.
    int Parse(const std::string& line, char separator);
    // Index of the first token equal to CsvUnquote(name), -1 when none.
    // Without caseSensitive both sides are folded with StrToUpper, so that
    // "Räume" finds "RÄUME".
    int Find(const std::string& name, bool caseSensitive) const;
    // "" when index is out of range.
    std::string Get(unsigned index) const;
    // Drops the empty tokens at the end (each unquoted once more first).
    void DropTrailingEmpty();

    std::vector<std::string> tokens;
};

// The header and the rows of a table; callers read both directly.
class CCSV {
public:
    explicit CCSV(char separator) : separator(separator) {}

    void Clear();
    // Clears the table and parses line into the header; returns its width.
    int SetHeader(const std::string& line);
    // Appends the tokens of a non-empty line that has at least one token.
    void AddLine(const std::string& line);
    // "" unless row and column lie inside the rows and the header's width.
    std::string Get(unsigned row, unsigned column) const;

    const char separator;
    CTokenLine header;
    std::vector<CTokenLine> rows;
};

class CCsvFile : public CCSV {
public:
    explicit CCsvFile(char separator);
    ~CCsvFile();
    CCsvFile(const CCsvFile&) = delete;
    CCsvFile& operator=(const CCsvFile&) = delete;

    // Open, Read, Close; a failed load leaves an empty table.
    bool Load(const std::string& path);
    // The same over bytes already in memory, as if they were the file.
    bool LoadFromBytes(std::string_view bytes);

    // Read-only and close-on-exec; false for an empty path, a missing file or
    // anything but a regular file.
    bool Open(const std::string& path);
    void Close();
    // Reads the whole open file into the table.
    bool Read();
    // The next line of the text that Read took from the file, trimmed and,
    // when encrypted, decrypted; false at the end of the text or when the line
    // cannot be decrypted.
    bool ReadBuffer(std::string& line);
    // Replaces the hex text in line by its plain text; "" selects the
    // built-in key.
    bool DecryptBuffer(std::string& line, const std::string& key);

    std::string key;
    bool encrypted = false;

private:
    bool ReadFileBytes(std::string& bytes);
    bool ReadText(std::string_view bytes);
    bool ReadTable(std::string_view bytes);

    FILE* m_file = nullptr;
    // The decoded text of the file and the start of the next line in it.
    std::string m_text;
    size_t m_next = 0;
};

// The token functions the reader is built on.
size_t CsvTokenCount(const std::string& line, char separator);
// Index just after the n-th separator outside quotes; 0 for n = 0; -1 when the
// line has fewer.
ptrdiff_t CsvTokenStart(size_t n, const std::string& line, char separator);
std::string CsvField(size_t i, const std::string& line, char separator);
std::string CsvUnquote(const std::string& text);
// The writing counterpart of CsvUnquote.
std::string CsvQuote(const std::string& text, char separator, bool force);
