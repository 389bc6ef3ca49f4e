/*
 * Load reads the file's bytes and hands them to Parse, which cuts them at Ctrl-Z, decodes them and
 * builds sections in file order, each with its entries, keeping every name both as written and
 * folded. Lookups fold the asked name the same way and search in order, so the first of a name
 * wins. Each Load or Parse first drops what an earlier one left.
 */
#include "base/IniFile.h"

#include "platform/TextCodec.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <unordered_set>

namespace {

// INI files are small; a bound keeps a wrong path (a device, a huge file)
// from eating memory.
constexpr std::streamsize kMaxFileBytes = 16 * 1024 * 1024;
// Windows text mode ended a file at Ctrl-Z, and old DOS editors still append
// one; the CSV reader stops there too.
constexpr char kEndOfFile = '\x1A';

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// a-z, and ä ö ü in their UTF-8 form, nothing else.
std::string Fold(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        // ä ö ü are C3 A4, C3 B6, C3 BC in UTF-8; taking 0x20 from the second byte gives Ä Ö Ü (C3
        // 84, 96, 9C). The byte after any C3 is skipped, so it is never folded as a letter.
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const unsigned char next = static_cast<unsigned char>(out[i + 1]);
            if (next == 0xA4 || next == 0xB6 || next == 0xBC) out[i + 1] = static_cast<char>(next - 0x20);
            ++i;
        }
    }
    return out;
}

std::string CleanValue(std::string_view raw) {
    std::string_view value = TrimBlanks(raw);
    // Only a matching pair is removed: "\"x\"" gives x and "\"\"" gives empty, while "'x\"" or a
    // lone quote stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    // The cut follows the quote removal, so the limit applies to the unquoted value.
    return std::string(value.substr(0, plat::Utf8CutPoint(value, IniFile::kMaxValueBytes)));
}

}  // namespace

bool IniFile::Load(const std::string& path) {
    // Clearing before the open means a failed load leaves an empty reader, not the previous file's
    // content.
    m_sections.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes;
    char buffer[65536];
    // The bound is checked before each 64 KiB read, so up to one buffer beyond 16 MiB may be held
    // and the rest of the file is never read.
    while (in && static_cast<std::streamsize>(bytes.size()) < kMaxFileBytes) {
        in.read(buffer, sizeof buffer);
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
    }
    // Only bad() counts as failure; the short last read that sets eof and fail is the normal end.
    if (in.bad()) return false;
    Parse(bytes);
    return true;
}

void IniFile::Parse(std::string_view bytes) {
    m_sections.clear();
    // Without a Ctrl-Z, find gives npos and the substr keeps every byte.
    bytes = bytes.substr(0, bytes.find(kEndOfFile));
    const std::string text = plat::DecodeTextFile(bytes);
    Section* current = nullptr;  // keys outside a readable section are skipped
    // The names seen so far, so that a file of many keys parses in linear time.
    std::unordered_set<std::string> sections;
    std::unordered_set<std::string> keys;
    size_t pos = 0;
    // The <= lets a last line without a line break be read; text ending in LF gives one extra
    // empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = TrimBlanks(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';') continue;

        if (line.front() == '[') {
            // Without a "]" the rest of the line is the name, so "[abc" opens "abc"; anything
            // after the "]" is ignored.
            const size_t close = line.find(']');
            const std::string_view name =
                TrimBlanks(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            std::string folded = Fold(name);
            // A repeated section is never read, as on Windows: its keys are
            // skipped rather than merged into the first one.
            current = nullptr;
            // Keys are reset even for a repeated section, whose lines are then skipped because
            // current is null.
            keys.clear();
            if (sections.insert(folded).second) {
                m_sections.push_back(Section{std::string(name), std::move(folded), {}});
                current = &m_sections.back();
            }
            continue;
        }
        if (!current) continue;

        // A line without "=" becomes a key with an empty value: "flag" gives key "flag" and "".
        const size_t equals = line.find('=');
        const std::string_view key = TrimBlanks(line.substr(0, equals));
        const std::string value = equals == std::string_view::npos ? std::string() : CleanValue(line.substr(equals + 1));
        std::string folded = Fold(key);
        if (keys.insert(folded).second) current->entries.push_back(Entry{std::string(key), std::move(folded), value});
    }
}

const IniFile::Section* IniFile::FindSection(std::string_view section) const {
    // The asked name is trimmed and folded too, so " general " finds "[General]".
    const std::string folded = Fold(TrimBlanks(section));
    for (const auto& candidate : m_sections) {
        if (candidate.folded == folded) return &candidate;
    }
    return nullptr;
}

const IniFile::Entry* IniFile::FindEntry(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (!found) return nullptr;
    const std::string folded = Fold(TrimBlanks(key));
    for (const auto& entry : found->entries) {
        if (entry.folded == folded) return &entry;
    }
    return nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    const Entry* entry = FindEntry(section, key);
    if (!entry) return std::string(defaultValue);
    return entry->value;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const Entry* entry = FindEntry(section, key);
    if (!entry) return defaultValue;
    return ParseInteger(entry->value, defaultValue);
}

int IniFile::ParseInteger(std::string_view text, int defaultValue) {
    if (text.empty()) return defaultValue;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    unsigned base = 10;
    // "0x" with no digits after it gives 0, and "-0x10" gives -16.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Unsigned arithmetic wraps like the Windows conversion instead of
    // overflowing.
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            break;
        }
        // Wrapping mod 2^32: "4294967297" gives 1.
        value = value * base + digit;
    }
    // "-5" becomes 4294967291 here, and the cast back to int gives -5.
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(m_sections.size());
    for (const auto& section : m_sections) names.push_back(section.name);
    return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* found = FindSection(section)) {
        for (const auto& entry : found->entries) names.push_back(entry.key);
    }
    return names;
}
