#include "base/CsvFile.h"

#include "base/Blowfish.h"
#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "platform/RegularFile.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <climits>
#include <exception>

namespace {

constexpr char kQuote = '"';
// Windows text mode ended a file at Ctrl-Z, and old DOS editors still append
// one; without this it would become a row of its own.
constexpr char kEndOfFile = '\x1A';
constexpr size_t kReadChunk = 64 * 1024;

// The "C" locale's white space, whatever locale the program runs in, and
// defined for bytes above 0x7F.
bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Calls visit(position) for every separator outside quotes, in order, until
// visit returns false.
template <typename Visit>
void ForEachSeparator(const std::string& line, char separator, Visit visit) {
    bool inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == kQuote) {
            inQuotes = !inQuotes;
        } else if (line[i] == separator && !inQuotes) {
            if (!visit(i)) return;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- token functions

size_t CsvTokenCount(const std::string& line, char separator) {
    size_t count = 1;
    ForEachSeparator(line, separator, [&](size_t) {
        ++count;
        return true;
    });
    return count;
}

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
    if (start < 0) return CsvUnquote("");
    const ptrdiff_t end = CsvTokenStart(i + 1, line, separator);
    if (end < 0) return CsvUnquote(line.substr(static_cast<size_t>(start)));
    return CsvUnquote(line.substr(static_cast<size_t>(start), static_cast<size_t>(end - 1 - start)));
}

std::string CsvUnquote(const std::string& text) {
    std::string t = Trim(text);
    if (t.size() > 1 && t.front() == kQuote && t.back() == kQuote) t = Trim(t.substr(1, t.size() - 2));
    return t;
}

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

// ---------------------------------------------------------------- CTokenLine

// One pass over the line, so that a line of many separators stays linear;
// the tokens are those CsvField gives for every index.
int CTokenLine::Parse(const std::string& line, char separator) {
    tokens.clear();
    size_t start = 0;
    ForEachSeparator(line, separator, [&](size_t position) {
        tokens.push_back(CsvUnquote(line.substr(start, position - start)));
        start = position + 1;
        return true;
    });
    tokens.push_back(CsvUnquote(line.substr(start)));
    DropTrailingEmpty();
    return static_cast<int>(tokens.size());
}

void CTokenLine::DropTrailingEmpty() {
    while (!tokens.empty()) {
        std::string& last = tokens.back();
        last = CsvUnquote(last);
        if (!last.empty()) return;
        tokens.pop_back();
    }
}

int CTokenLine::Find(const std::string& name, bool caseSensitive) const {
    const std::string wanted = CsvUnquote(name);
    if (caseSensitive) {
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i] == wanted) return static_cast<int>(i);
        }
        return -1;
    }
    const std::string upperWanted = StrToUpper(wanted);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (StrToUpper(tokens[i]) == upperWanted) return static_cast<int>(i);
    }
    return -1;
}

std::string CTokenLine::Get(unsigned index) const {
    return index < tokens.size() ? tokens[index] : std::string();
}

// ---------------------------------------------------------------- CCSV

void CCSV::Clear() {
    header.tokens.clear();
    rows.clear();
}

int CCSV::SetHeader(const std::string& line) {
    Clear();
    return header.Parse(line, separator);
}

void CCSV::AddLine(const std::string& line) {
    if (line.empty()) return;
    CTokenLine row;
    if (row.Parse(line, separator) > 0) rows.push_back(std::move(row));
}

std::string CCSV::Get(unsigned row, unsigned column) const {
    if (row >= rows.size() || column >= header.tokens.size()) return std::string();
    return rows[row].Get(column);
}

// ---------------------------------------------------------------- CCsvFile

CCsvFile::CCsvFile(char separator) : CCSV(separator) {}

CCsvFile::~CCsvFile() { Close(); }

bool CCsvFile::Load(const std::string& path) {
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
    return ReadText(bytes);
}

bool CCsvFile::ReadFileBytes(std::string& bytes) {
    if (std::fseek(m_file, 0, SEEK_SET) != 0) {
        LogError("CCsvFile::Read: %s\n", Win32ErrorText(errno).c_str());
        return false;
    }
    for (;;) {
        const size_t have = bytes.size();
        bytes.resize(have + kReadChunk);
        const size_t got = std::fread(bytes.data() + have, 1, kReadChunk, m_file);
        bytes.resize(have + got);
        if (bytes.size() > kCsvMaxFileBytes) {
            LogError("CCsvFile::Read: Datei größer als %zu Bytes\n", kCsvMaxFileBytes);
            return false;
        }
        if (got < kReadChunk) break;
    }
    if (std::ferror(m_file)) {
        LogError("CCsvFile::Read: %s\n", Win32ErrorText(errno).c_str());
        return false;
    }
    return true;
}

bool CCsvFile::ReadText(std::string_view bytes) {
    try {
        return ReadTable(bytes);
    } catch (const std::exception&) {
        LogError("CCsvFile::Read: exception\n");
        m_text = std::string();
        m_next = 0;
        return false;
    }
}

bool CCsvFile::ReadTable(std::string_view bytes) {
    Clear();
    if (bytes.size() > kCsvMaxFileBytes) {
        LogError("CCsvFile::Read: Datei größer als %zu Bytes\n", kCsvMaxFileBytes);
        return false;
    }
    const size_t endOfFile = bytes.find(kEndOfFile);
    if (endOfFile != std::string_view::npos) bytes = bytes.substr(0, endOfFile);
    m_text = plat::DecodeTextFile(bytes);
    m_next = 0;

    bool ok = false;
    std::string line;
    if (ReadBuffer(line) && SetHeader(line) > 0) {
        ok = true;
        // Reaching the end is success; a line that fails on the way (it cannot
        // be decrypted) fails the read, the last line included.
        while (ok && m_next < m_text.size()) {
            ok = ReadBuffer(line);
            if (ok && !line.empty()) AddLine(line);
        }
    }
    m_text = std::string();
    m_next = 0;
    return ok;
}

bool CCsvFile::ReadBuffer(std::string& line) {
    try {
        line.clear();
        if (m_next >= m_text.size()) return false;
        size_t end = m_text.find('\n', m_next);
        if (end == std::string::npos) end = m_text.size();
        size_t first = m_next;
        size_t last = end;
        m_next = end < m_text.size() ? end + 1 : end;
        while (first < last && IsAsciiSpace(m_text[first])) ++first;
        while (last > first && IsAsciiSpace(m_text[last - 1])) --last;
        line.assign(m_text, first, last - first);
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
        cipher.SetKey(key.empty() ? std::string(kCsvBuiltInKey) : key);
        if (!cipher.Decrypt(line.data(), n)) {
            LogError("CCsvFile::DecryptBuffer: Decrypt fehlgeschlagen (%u Bytes)\n", n);
            line.clear();
            return false;
        }

        const size_t zero = line.find('\0');
        if (zero != std::string::npos) line.resize(zero);
        const size_t marker = line.find(kCsvLineMarker);
        if (marker == std::string::npos) {
            line.clear();
            return false;
        }
        line.resize(marker);
        line = plat::DecodeTextFile(line);
        return true;
    } catch (const std::exception&) {
        LogError("CCsvFile::DecryptBuffer: exception (%u Bytes)\n", n);
        line.clear();
        return false;
    }
}
