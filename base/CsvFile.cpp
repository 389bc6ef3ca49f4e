/*
 * Turns separator-delimited text into tables of tokens: a separator inside double quotes does not
 * split, and every token is trimmed and stripped of one pair of enclosing quotes. CsvTokenStore
 * packs a line's tokens into one string with their end offsets; CTokenLine holds the header in one
 * store, while CsvRows keeps every row in a single shared store plus the index of each row's first
 * token. CCsvFile reads a file or a byte block, cuts it at Ctrl-Z, decodes it with
 * plat::DecodeTextFile into m_text, and walks it with m_next through NextLine. The first line
 * becomes the header and each later line a row, hex-decoded and Blowfish-decrypted first when
 * encrypted is set. m_text is released once ReadTable ends, so a table is read only once per load.
 */
#include "base/CsvFile.h"

#include "base/Blowfish.h"
#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "platform/RegularFile.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <exception>

namespace {

constexpr char kQuote = '"';
// Windows text mode ended a file at Ctrl-Z, and old DOS editors still append
// one; without this it would become a row of its own.
constexpr char kEndOfFile = '\x1A';

// The "C" locale's white space, whatever locale the program runs in, and
// defined for bytes above 0x7F.
bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Calls visit(position) for every separator outside quotes, in order, until
// visit returns false.
template <typename Visit>
void ForEachSeparator(std::string_view line, char separator, Visit visit) {
    bool inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // Every quote flips the state wherever it stands, so a doubled quote flips twice and
        // leaves it unchanged; an unbalanced quote hides every later separator of the line.
        if (line[i] == kQuote) {
            inQuotes = !inQuotes;
        } else if (line[i] == separator && !inQuotes) {
            // A false from visit ends the walk early, which is how CsvTokenStart stops at the
            // separator it wants.
            if (!visit(i)) return;
        }
    }
}

// The trimming set of Trim: space, TAB, CR and LF.
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Trims only space, TAB, CR and LF; a leading \v or \f stays part of the token.
std::string_view TrimView(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

// CsvUnquote without a copy: the token is a part of the text.
std::string_view UnquoteView(std::string_view text) {
    std::string_view t = TrimView(text);
    // Removes one pair of quotes only and trims again inside, so `" a "` gives `a` and `""x""`
    // gives `"x"`; a lone quote is left as it stands.
    if (t.size() > 1 && t.front() == kQuote && t.back() == kQuote) t = TrimView(t.substr(1, t.size() - 2));
    return t;
}

// The tokens of line as CsvField gives them for every index, in one pass, so
// that a line of many separators stays linear.
template <typename Sink>
void ForEachToken(std::string_view line, char separator, Sink sink) {
    size_t start = 0;
    ForEachSeparator(line, separator, [&](size_t position) {
        // Example: "a,,b" with ',' has separators at 1 and 2, giving "a", "" and then "b" from the
        // final call below.
        sink(UnquoteView(line.substr(start, position - start)));
        start = position + 1;
        return true;
    });
    // The rest after the last separator is always passed on, so n separators give n+1 tokens and
    // an empty line gives one empty token.
    sink(UnquoteView(line.substr(start)));
}

}  // namespace

// ---------------------------------------------------------------- token functions

size_t CsvTokenCount(const std::string& line, char separator) {
    // Starts at 1 for the token after the last separator, so "" counts 1 and "a,b" counts 2.
    size_t count = 1;
    ForEachSeparator(line, separator, [&](size_t) {
        ++count;
        return true;
    });
    return count;
}

// Index just past the n-th unquoted separator, or -1 when the line has fewer. Example: n=2 on
// "a,b,c" finds the second ',' at 3 and returns 4.
ptrdiff_t CsvTokenStart(size_t n, const std::string& line, char separator) {
    if (n == 0) return 0;
    ptrdiff_t start = -1;
    size_t seen = 0;
    ForEachSeparator(line, separator, [&](size_t position) {
        if (++seen < n) return true;
        start = static_cast<ptrdiff_t>(position + 1);
        return false;
    });
    return start;
}

std::string CsvField(size_t i, const std::string& line, char separator) {
    const ptrdiff_t start = CsvTokenStart(i, line, separator);
    // A field beyond the last separator reads as empty.
    if (start < 0) return CsvUnquote("");
    const ptrdiff_t end = CsvTokenStart(i + 1, line, separator);
    if (end < 0) return CsvUnquote(line.substr(static_cast<size_t>(start)));
    // end is just past the next separator, hence the -1: "a,b,c" with i=1 gives start 2, end 4,
    // length 1, "b". Each call walks the line from its start again.
    return CsvUnquote(line.substr(static_cast<size_t>(start), static_cast<size_t>(end - 1 - start)));
}

std::string CsvUnquote(const std::string& text) { return std::string(UnquoteView(text)); }

// Trims first; text already enclosed in quotes is returned unchanged even with force, and any
// other text is quoted when forced or when it holds the separator.
std::string CsvQuote(const std::string& text, char separator, bool force) {
    std::string t = Trim(text);
    if (t.empty()) return t;
    bool quote;
    if (t.size() == 1) {
        quote = force || t[0] == kQuote || t[0] == separator;
    } else {
        if (t.front() == kQuote && t.back() == kQuote) return t;
        quote = force || t.find(separator) != std::string::npos;
    }
    return quote ? kQuote + t + kQuote : t;
}

// ---------------------------------------------------------------- token store

std::string_view CsvTokenStore::Token(size_t index) const {
    if (index >= m_ends.size()) return {};
    // Ends are running offsets into m_text: tokens "ab", "", "c" give "abc" with ends {2,2,3}, so
    // token 1 is the empty span [2,2).
    const size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_text).substr(begin, m_ends[index] - begin);
}

void CsvTokenStore::Append(std::string_view token) {
    m_text.append(token);
    m_ends.push_back(static_cast<uint32_t>(m_text.size()));
}

void CsvTokenStore::DropTrailingEmpty(size_t first) {
    // Walks back from the last token and drops each one that unquotes to empty, never going below
    // first, so rows stored earlier stay untouched.
    while (m_ends.size() > first) {
        const size_t begin = m_ends.size() == 1 ? 0 : m_ends[m_ends.size() - 2];
        const std::string_view last = UnquoteView(std::string_view(m_text).substr(begin));
        if (!last.empty()) {
            // The unquoted token is a part of the stored one: move it to its start.
            const size_t from = static_cast<size_t>(last.data() - m_text.data());
            const size_t length = last.size();
            // Example: a stored `"x"` at begin 10 has its unquoted part at 11 with length 1;
            // erasing one byte and cutting to 11 leaves `x`.
            m_text.erase(begin, from - begin);
            m_text.resize(begin + length);
            m_ends.back() = static_cast<uint32_t>(m_text.size());
            return;
        }
        m_text.resize(begin);
        m_ends.pop_back();
    }
}

void CsvTokenStore::Reserve(size_t tokens, size_t bytes) {
    m_ends.reserve(tokens);
    m_text.reserve(bytes);
}

void CsvTokenStore::Clear() {
    // Fresh objects release the capacity, which clear() would keep.
    m_text = std::string();
    m_ends = std::vector<uint32_t>();
}

// ---------------------------------------------------------------- CTokenLine

int CTokenLine::Parse(const std::string& line, char separator) {
    Clear();
    size_t separators = 0;
    ForEachSeparator(line, separator, [&](size_t) {
        ++separators;
        return true;
    });
    // Each separator byte is not token text, so line size minus separators bounds the bytes to
    // store.
    m_tokens.Reserve(separators + 1, line.size() - separators);
    ForEachToken(line, separator, [&](std::string_view token) { m_tokens.Append(token); });
    DropTrailingEmpty();
    // Counted after trailing empty tokens are dropped: "a,b,," gives 2.
    return static_cast<int>(Count());
}

int CTokenLine::Find(const std::string& name, bool caseSensitive) const {
    // The name is unquoted like the tokens, so `"Name"` matches a header token Name.
    const std::string wanted = CsvUnquote(name);
    if (caseSensitive) {
        for (size_t i = 0; i < Count(); ++i) {
            if (m_tokens.Token(i) == wanted) return static_cast<int>(i);
        }
        return -1;
    }
    // Compares upper-case copies, one per token on every call.
    const std::string upperWanted = StrToUpper(wanted);
    for (size_t i = 0; i < Count(); ++i) {
        if (StrToUpper(std::string(m_tokens.Token(i))) == upperWanted) return static_cast<int>(i);
    }
    return -1;
}

std::string CTokenLine::Get(unsigned index) const { return std::string(m_tokens.Token(index)); }

std::vector<std::string> CTokenLine::Tokens() const {
    std::vector<std::string> tokens;
    tokens.reserve(Count());
    for (size_t i = 0; i < Count(); ++i) tokens.emplace_back(m_tokens.Token(i));
    return tokens;
}

// ---------------------------------------------------------------- CsvRows

size_t CsvRows::Count(size_t row) const {
    if (row >= size()) return 0;
    // A row's tokens run up to the next row's first token, or to the store's end for the last row.
    const size_t next = row + 1 < size() ? m_firstToken[row + 1] : m_tokens.Count();
    return next - m_firstToken[row];
}

std::string CsvRows::Get(size_t row, size_t column) const {
    if (column >= Count(row)) return std::string();
    return std::string(m_tokens.Token(m_firstToken[row] + column));
}

CTokenLine CsvRows::operator[](size_t row) const {
    CTokenLine line;
    for (size_t column = 0; column < Count(row); ++column) line.Append(m_tokens.Token(m_firstToken[row] + column));
    return line;
}

bool CsvRows::Add(std::string_view line, char separator) {
    const size_t first = m_tokens.Count();
    ForEachToken(line, separator, [&](std::string_view token) { m_tokens.Append(token); });
    m_tokens.DropTrailingEmpty(first);
    // A line whose tokens are all empty, such as ",,,", leaves the store as it was and adds no
    // row.
    if (m_tokens.Count() == first) return false;
    m_firstToken.push_back(static_cast<uint32_t>(first));
    return true;
}

void CsvRows::Reserve(size_t rows, size_t tokens, size_t bytes) {
    m_firstToken.reserve(rows);
    m_tokens.Reserve(tokens, bytes);
}

void CsvRows::clear() {
    m_tokens.Clear();
    m_firstToken = std::vector<uint32_t>();
}

// ---------------------------------------------------------------- CCSV

void CCSV::Clear() {
    header.Clear();
    rows.clear();
}

int CCSV::SetHeader(const std::string& line) {
    // Setting a header also drops every row read so far.
    Clear();
    return header.Parse(line, separator);
}

void CCSV::AddLine(const std::string& line) {
    if (!line.empty()) rows.Add(line, separator);
}

std::string CCSV::Get(unsigned row, unsigned column) const {
    // Columns beyond the header's count read as empty even when a row has more tokens.
    if (column >= header.Count()) return std::string();
    return rows.Get(row, column);
}

// ---------------------------------------------------------------- CCsvFile

CCsvFile::CCsvFile(char separator) : CCSV(separator) {}

CCsvFile::~CCsvFile() { Close(); }

bool CCsvFile::Load(const std::string& path) {
    // The file is closed whatever the outcome, and a failed read leaves no partial table.
    const bool loaded = Open(path) && Read();
    Close();
    if (!loaded) Clear();
    return loaded;
}

bool CCsvFile::LoadFromBytes(std::string_view bytes) {
    const bool loaded = ReadText(bytes);
    if (!loaded) Clear();
    return loaded;
}

bool CCsvFile::Open(const std::string& path) {
    Close();
    if (path.empty()) return false;
    m_file = plat::OpenRegularFileForReading(path);
    return m_file != nullptr;
}

void CCsvFile::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

bool CCsvFile::Read() {
    Clear();
    if (!m_file) return false;
    std::string bytes;
    if (!ReadFileBytes(bytes)) return false;
    return ReadText(std::move(bytes));
}

bool CCsvFile::ReadFileBytes(std::string& bytes) {
    long size = -1;
    // The size comes from seeking to the end; any failure there is logged with the text for errno.
    if (std::fseek(m_file, 0, SEEK_END) != 0 || (size = std::ftell(m_file)) < 0 || std::fseek(m_file, 0, SEEK_SET) != 0) {
        LogError("CCsvFile::Read: %s\n", Win32ErrorText(errno).c_str());
        return false;
    }
    // One block of the file's size, not a buffer grown by doubling; a file
    // that grew since its size was taken is read on in small steps.
    bytes.resize(std::min(static_cast<size_t>(size), kCsvMaxFileBytes + 1));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), m_file));
    for (;;) {
        char chunk[4096];
        const size_t got = std::fread(chunk, 1, sizeof chunk, m_file);
        bytes.append(chunk, got);
        if (bytes.size() > kCsvMaxFileBytes) {
            LogError("CCsvFile::Read: Datei größer als %zu Bytes\n", kCsvMaxFileBytes);
            return false;
        }
        // A short read ends the loop; ferror below tells a read error from the end of the file.
        if (got < sizeof chunk) break;
    }
    if (std::ferror(m_file)) {
        LogError("CCsvFile::Read: %s\n", Win32ErrorText(errno).c_str());
        return false;
    }
    return true;
}

bool CCsvFile::ReadText(std::string_view bytes) {
    try {
        return DecodeText(bytes) && ReadTable();
    } catch (const std::exception&) {
        LogError("CCsvFile::Read: exception\n");
        m_text = std::string();
        m_next = 0;
        return false;
    }
}

bool CCsvFile::ReadText(std::string&& bytes) {
    try {
        if (!DecodeText(bytes)) return false;
        // The table is built from the decoded text alone.
        bytes = std::string();
        return ReadTable();
    } catch (const std::exception&) {
        LogError("CCsvFile::Read: exception\n");
        m_text = std::string();
        m_next = 0;
        return false;
    }
}

bool CCsvFile::DecodeText(std::string_view bytes) {
    Clear();
    // This is the size check that applies to LoadFromBytes, which has no file read before it.
    if (bytes.size() > kCsvMaxFileBytes) {
        LogError("CCsvFile::Read: Datei größer als %zu Bytes\n", kCsvMaxFileBytes);
        return false;
    }
    const size_t endOfFile = bytes.find(kEndOfFile);
    // Everything from the first Ctrl-Z on is dropped.
    if (endOfFile != std::string_view::npos) bytes = bytes.substr(0, endOfFile);
    m_text = plat::DecodeTextFile(bytes);
    m_next = 0;
    return true;
}

bool CCsvFile::ReadTable() {
    bool ok = false;
    std::string line;
    // The first line is the header; empty text or a header with no tokens fails the read.
    if (ReadBuffer(line) && SetHeader(line) > 0) {
        ReserveRows();
        ok = true;
        // Reaching the end is success; a line that fails on the way (it cannot
        // be decrypted) fails the read, the last line included. Plain lines
        // are parsed where they stand in the text, without a copy.
        while (ok && m_next < m_text.size()) {
            if (encrypted) {
                ok = ReadBuffer(line);
                if (ok && !line.empty()) AddLine(line);
            } else {
                const std::string_view plain = NextLine();
                // Empty and all-space lines are skipped.
                if (!plain.empty()) rows.Add(plain, separator);
            }
        }
    }
    // The decoded text is released on success and on failure alike.
    m_text = std::string();
    m_next = 0;
    return ok;
}

// Room for every row at once, from what the rest of the text can hold at
// most, so that the stores never grow by doubling past the file's size.
void CCsvFile::ReserveRows() {
    size_t separators = 0;
    size_t lineEnds = 0;
    for (size_t i = m_next; i < m_text.size(); ++i) {
        // Quoted separators are counted as well, so the token estimate is an upper bound.
        separators += m_text[i] == separator;
        lineEnds += m_text[i] == '\n';
    }
    // Neither line ends nor (mostly) separators are token text.
    const size_t remaining = m_text.size() - m_next;
    // Example: 100 bytes left with 9 separators and 4 line ends reserve 5 rows, 14 tokens and 87
    // bytes.
    rows.Reserve(lineEnds + 1, separators + lineEnds + 1, remaining - std::min(remaining, separators + lineEnds));
}

std::string_view CCsvFile::NextLine() {
    if (m_next >= m_text.size()) return {};
    size_t end = m_text.find('\n', m_next);
    if (end == std::string::npos) end = m_text.size();
    size_t first = m_next;
    size_t last = end;
    // The last line may lack a newline; m_next then stops at the end of the text.
    m_next = end < m_text.size() ? end + 1 : end;
    while (first < last && IsAsciiSpace(m_text[first])) ++first;
    while (last > first && IsAsciiSpace(m_text[last - 1])) --last;
    // The view points into m_text and is valid only while m_text is unchanged; CR of a CRLF line
    // is trimmed here as white space.
    return std::string_view(m_text).substr(first, last - first);
}

bool CCsvFile::ReadBuffer(std::string& line) {
    try {
        line.clear();
        // False at the end of the text, which ReadTable takes as a missing header.
        if (m_next >= m_text.size()) return false;
        line.assign(NextLine());
        if (!encrypted) return true;
        return DecryptBuffer(line, key);
    } catch (const std::exception&) {
        LogError("CCsvFile::ReadBuffer: exception\n");
        line.clear();
        return false;
    }
}

// A failed line is emptied, so that no half-decoded bytes reach a caller.
bool CCsvFile::DecryptBuffer(std::string& line, const std::string& key) {
    unsigned n = 0;
    try {
        if (line.empty()) return true;
        // The hex text must have even length; an odd one leaves n at 0, and a line HexDecode gives
        // no bytes for fails the same way.
        if (line.size() % 2 == 0 && line.size() <= UINT_MAX) {
            std::string bytes(line.size() / 2, '\0');
            n = HexDecode(bytes.data(), static_cast<unsigned>(bytes.size()), line.data(), static_cast<unsigned>(line.size()));
            bytes.resize(n);
            line.swap(bytes);
        }
        if (n == 0) {
            line.clear();
            return false;
        }

        CBlowfish cipher;
        // An empty key falls back to the built-in one.
        cipher.SetKey(key.empty() ? std::string(kCsvBuiltInKey) : key);
        // Fails when n is not a multiple of 8, leaving the bytes undecrypted.
        if (!cipher.Decrypt(line.data(), n)) {
            LogError("CCsvFile::DecryptBuffer: Decrypt fehlgeschlagen (%u Bytes)\n", n);
            line.clear();
            return false;
        }

        const size_t zero = line.find('\0');
        if (zero != std::string::npos) line.resize(zero);
        // The plain text ends at the first NUL and must then hold kCsvLineMarker; only the text
        // before it is kept, and a line without it fails.
        const size_t marker = line.find(kCsvLineMarker);
        if (marker == std::string::npos) {
            line.clear();
            return false;
        }
        line.resize(marker);
        // The decrypted line goes through the same text decoding as a plain file.
        line = plat::DecodeTextFile(line);
        return true;
    } catch (const std::exception&) {
        LogError("CCsvFile::DecryptBuffer: exception (%u Bytes)\n", n);
        line.clear();
        return false;
    }
}
