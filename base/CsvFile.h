#pragma once
// A reader for separator-delimited text files whose first line is a header.
// Tokens are trimmed and lose one pair of enclosing double quotes; a double
// quote toggles the in-quotes state wherever it stands, and a separator inside
// quotes belongs to the token. Optionally every line is stored as the hex text
// of a Blowfish-ECB ciphertext (obfuscation, never switched on by the system).

#include <cstddef>
#include <cstdint>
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

// Tokens kept in one text with the end of each token: a token costs its
// bytes and four more, however short it is, so that a file of many short
// tokens stays a few times its size in memory.
class CsvTokenStore {
public:
    size_t Count() const { return m_ends.size(); }
    std::string_view Token(size_t index) const;
    void Append(std::string_view token);
    // Drops the empty tokens at the end, from index first on (each unquoted
    // once more first).
    void DropTrailingEmpty(size_t first);
    void Reserve(size_t tokens, size_t bytes);
    void Clear();

private:
    std::string m_text;
    std::vector<uint32_t> m_ends;
};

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
    size_t Count() const { return m_tokens.Count(); }
    bool Empty() const { return Count() == 0; }
    // All tokens, copied.
    std::vector<std::string> Tokens() const;
    void Append(std::string_view token) { m_tokens.Append(token); }
    // Drops the empty tokens at the end (each unquoted once more first).
    void DropTrailingEmpty() { m_tokens.DropTrailingEmpty(0); }
    void Clear() { m_tokens.Clear(); }

private:
    CsvTokenStore m_tokens;
};

// The rows of a table, all in one store.
class CsvRows {
public:
    size_t size() const { return m_firstToken.size(); }
    bool empty() const { return m_firstToken.empty(); }
    // The number of tokens of a row.
    size_t Count(size_t row) const;
    // "" when row or column is out of range.
    std::string Get(size_t row, size_t column) const;
    // A row's tokens, copied.
    CTokenLine operator[](size_t row) const;
    // Parses line into a new row; a line without tokens adds none (false).
    bool Add(std::string_view line, char separator);
    void Reserve(size_t rows, size_t tokens, size_t bytes);
    void clear();

    // Walks the rows as CTokenLine copies.
    class const_iterator {
    public:
        const_iterator(const CsvRows* rows, size_t row) : m_rows(rows), m_row(row) {}
        CTokenLine operator*() const { return (*m_rows)[m_row]; }
        const_iterator& operator++() {
            ++m_row;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_row != other.m_row; }

    private:
        const CsvRows* m_rows;
        size_t m_row;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    CsvTokenStore m_tokens;
    std::vector<uint32_t> m_firstToken;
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
    CsvRows rows;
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
    bool ReadText(std::string&& bytes);
    bool DecodeText(std::string_view bytes);
    bool ReadTable();
    void ReserveRows();
    // The next line of the text, trimmed.
    std::string_view NextLine();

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
