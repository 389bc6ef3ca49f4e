// Reading a received element's values: the index of its attribute text, the
// look-ups by name (entry by entry while handlers read in the order the
// sender wrote), and the decoding of attribute values and the body. The
// rules are those of the element's own text (KemCmd.h).

#include "classroom/KemCmd.h"

#include "base/Base64.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

constexpr size_t npos = std::string_view::npos;

// The Base64 of an entry's value: one leading quote dropped, and the next
// quote too when it is the value's last character.
std::string_view EncodedValue(std::string_view attrs, size_t equals, size_t end) {
    if (equals == npos)
        return {};
    std::string_view value = attrs.substr(equals + 1, end - equals - 1);
    if (!value.empty() && value.front() == '"')
        value.remove_prefix(1);
    const size_t quote = value.find('"');
    if (quote != npos && quote == value.size() - 1)
        value.remove_suffix(1);
    return value;
}

// Eight bytes at a time: a word's bytes that equal c, as their top bits.
// Only the lowest one is sure (a borrow may mark bytes above it), which is
// the one the scans want.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kTops = 0x8080808080808080ull;

inline uint64_t BytesEqual(uint64_t word, unsigned char c) {
    const uint64_t x = word ^ (kOnes * c);
    return (x - kOnes) & ~x & kTops;
}

inline uint64_t LoadWord(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

constexpr bool kWordScans = std::endian::native == std::endian::little;

// Wire texts are Windows-1252 and end at their first zero byte; plain ASCII,
// the common case (numbers, flags, most names), reads the same in UTF-8 and
// is taken as it is. One pass finds both.
std::string WireText(std::string_view bytes) {
    size_t used = 0;
    uint64_t high = 0;  // the top bits of the bytes before the first zero
    bool ended = false;
    if constexpr (kWordScans) {
        for (; used + 8 <= bytes.size(); used += 8) {
            const uint64_t word = LoadWord(bytes.data() + used);
            const uint64_t zero = BytesEqual(word, 0);
            if (zero != 0) {
                const size_t before = static_cast<size_t>(std::countr_zero(zero)) / 8;
                high |= word & kTops & ((uint64_t{1} << (8 * before)) - 1);
                used += before;
                ended = true;
                break;
            }
            high |= word & kTops;
        }
    }
    for (; !ended && used < bytes.size() && bytes[used] != '\0'; ++used)
        high |= static_cast<unsigned char>(bytes[used]) & 0x80u;
    if (high == 0)
        return std::string(bytes.data(), used);
    return plat::Cp1252ToUtf8(bytes.substr(0, used));
}

// The text up to its first zero byte.
std::string_view UpToZero(std::string_view bytes) {
    size_t used = 0;
    while (used < bytes.size() && bytes[used] != '\0')
        ++used;
    return bytes.substr(0, used);
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Decimal text read like strtol: leading white space, an optional sign, the
// digits up to the first other character; no digits give 0, and a number
// beyond the type's range is clamped instead of overflowing.
template <typename Int>
Int ParseDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const uint64_t max = static_cast<uint64_t>(std::numeric_limits<Int>::max());
    const uint64_t limit = negative ? max + 1 : max;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    if (!negative)
        return static_cast<Int>(value);
    if (value == max + 1)
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(-static_cast<Int>(value));
}

// The position of the next character from which on an entry of attribute
// text reads differently: a quote always, a blank outside quotes, an "=" while
// the entry has none yet; the text's size when there is none. Inside a quoted
// value whose entry has its "=" only the closing quote matters, so the value
// is stepped over with a single test per character. (Values are mostly a few
// characters long, too short for memchr's set-up to pay off.)
size_t NextAttrSyntax(std::string_view attrs, size_t from, bool quoted, bool wantEquals) {
    size_t i = from;
    if (quoted && !wantEquals) {
        while (i < attrs.size() && attrs[i] != '"')
            ++i;
        return i;
    }
    for (; i < attrs.size(); ++i) {
        const char c = attrs[i];
        if (c == '"' || (c == ' ' && !quoted) || (c == '=' && wantEquals))
            return i;
    }
    return i;
}

// The first "=", quote or blank at or after from; size when there is none.
size_t FindNameEnd(std::string_view text, size_t from) {
    size_t i = from;
    if constexpr (kWordScans) {
        for (; i + 8 <= text.size(); i += 8) {
            const uint64_t word = LoadWord(text.data() + i);
            const uint64_t found = BytesEqual(word, '=') | BytesEqual(word, '"') | BytesEqual(word, ' ');
            if (found != 0)
                return i + static_cast<size_t>(std::countr_zero(found)) / 8;
        }
    }
    while (i < text.size() && text[i] != '=' && text[i] != '"' && text[i] != ' ')
        ++i;
    return i;
}

// The first quote at or after from; size when there is none.
size_t FindQuote(std::string_view text, size_t from) {
    size_t i = from;
    if constexpr (kWordScans) {
        for (; i + 8 <= text.size(); i += 8) {
            const uint64_t found = BytesEqual(LoadWord(text.data() + i), '"');
            if (found != 0)
                return i + static_cast<size_t>(std::countr_zero(found)) / 8;
        }
    }
    while (i < text.size() && text[i] != '"')
        ++i;
    return i;
}

// The entry at begin when it has the form that every sender writes,
// name="value" followed by a blank or the end, which the general rules read
// the same way: found with a few word-wide scans instead of a test of every
// character against the quote state. (Names and values are mostly a few
// characters, too short for memchr's set-up to pay off.)
bool WellFormedEntry(std::string_view attrs, size_t begin, size_t& equalsAt, size_t& endAt) {
    const size_t size = attrs.size();
    const size_t i = FindNameEnd(attrs, begin);
    if (i == begin || i + 1 >= size || attrs[i] != '=' || attrs[i + 1] != '"')
        return false;
    const size_t close = FindQuote(attrs, i + 2);
    if (close >= size)
        return false;
    const size_t end = close + 1;
    if (end < size && attrs[end] != ' ')
        return false;
    equalsAt = i;
    endAt = end;
    return true;
}

uint32_t NameSignature(std::string_view name) {
    if (name.empty())
        return 0;
    return static_cast<uint32_t>(name.size() << 16) | static_cast<uint32_t>(static_cast<unsigned char>(name.front()) << 8) |
           static_cast<unsigned char>(name.back());
}

}  // namespace

// Decodes the Base64 of a value where it lies (a view into the receive
// text); the callers cut the result at its first zero byte. Values are short: they are
// decoded on the stack, so that reading one costs no allocation beyond its
// result; longer ones go through the heap.
std::string_view TKemCmd::DecodeBase64(std::string_view base64, DecodeBuffer& out) {
    if (base64.empty())
        return {};
    char* target = out.stack;
    int length = static_cast<int>(sizeof out.stack);
    if (base64.size() >= kStackValue) {
        out.heap.resize(base64.size());
        target = out.heap.data();
        length = static_cast<int>(out.heap.size());
    }
    if (TBase64::DecodeToBuffer(target, length, base64) == TBase64::kInvalid)
        length = 0;
    return std::string_view(target, static_cast<size_t>(std::max(length, 0)));
}

const TKemCmd::AttrEntry& TKemCmd::Entry(size_t index) const {
    return index < kInlineEntries ? m_inlineEntries[index] : m_moreEntries[index - kInlineEntries];
}

// Entries are separated by blanks outside double quotes; an entry's name is
// its text before its first "=". A quote left open carries over into the
// entries that follow.
void TKemCmd::IndexAttrText() const {
    m_moreEntries.clear();
    m_indexed = true;
    const std::string_view attrs = AttrText();
    size_t count = 0;
    const auto add = [&](size_t begin, size_t equals, size_t end, std::string_view value) {
        AttrEntry entry;
        entry.begin = static_cast<uint32_t>(begin);
        entry.end = static_cast<uint32_t>(end);
        entry.nameEnd = static_cast<uint32_t>(equals == npos ? end : equals);
        entry.valueBegin = static_cast<uint32_t>(value.empty() ? end : value.data() - attrs.data());
        entry.valueEnd = static_cast<uint32_t>(entry.valueBegin + value.size());
        entry.signature = NameSignature(attrs.substr(begin, entry.nameEnd - begin));
        if (count < kInlineEntries)
            m_inlineEntries[count] = entry;
        else
            m_moreEntries.push_back(entry);
        ++count;
    };
    bool quoted = false;
    size_t i = 0;
    while (i < attrs.size()) {
        if (attrs[i] == ' ') {
            ++i;
            continue;
        }
        const size_t begin = i;
        size_t equals = npos;
        size_t end = 0;
        if (!quoted && WellFormedEntry(attrs, i, equals, end)) {
            add(begin, equals, end, attrs.substr(equals + 2, end - equals - 3));
            i = end;
            continue;
        }
        for (;; ++i) {
            i = NextAttrSyntax(attrs, i, quoted, equals == npos);
            if (i == attrs.size())
                break;
            const char c = attrs[i];
            if (c == '"')
                quoted = !quoted;
            else if (c == ' ')
                break;
            else if (equals == npos)
                equals = i;
        }
        add(begin, equals, i, EncodedValue(attrs, equals, i));
    }
    m_entryCount = count;
}

const TKemCmd::AttrEntry* TKemCmd::NextInOrder(std::string_view name) const {
    const std::string_view attrs = AttrText();
    size_t at = m_cursor;
    while (at < attrs.size() && attrs[at] == ' ')
        ++at;
    const size_t equals = at + name.size();
    if (name.empty() || equals + 1 >= attrs.size() || attrs[equals] != '=' || attrs[equals + 1] != '"')
        return nullptr;
    // Names are a few characters: compared in place, without a call. A name
    // with "=", a blank or a quote is not what the text before an entry's
    // first "=" can be; the general rules decide about it.
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c != attrs[at + i] || c == '=' || c == ' ' || c == '"')
            return nullptr;
    }
    const uint32_t signature = NameSignature(name);
    // An entry passed before may carry the same name, and the first counts.
    if (m_passedCount == m_passed.size())
        return nullptr;
    for (size_t i = 0; i < m_passedCount; ++i) {
        if (m_passed[i] == signature)
            return nullptr;
    }
    const size_t close = FindQuote(attrs, equals + 2);
    if (close >= attrs.size())
        return nullptr;
    const size_t end = close + 1;
    if (end < attrs.size() && attrs[end] != ' ')
        return nullptr;
    m_cursorEntry.begin = static_cast<uint32_t>(at);
    m_cursorEntry.end = static_cast<uint32_t>(end);
    m_cursorEntry.nameEnd = static_cast<uint32_t>(equals);
    m_cursorEntry.valueBegin = static_cast<uint32_t>(equals + 2);
    m_cursorEntry.valueEnd = static_cast<uint32_t>(close);
    m_cursorEntry.signature = signature;
    m_cursor = static_cast<uint32_t>(end);
    m_passed[m_passedCount++] = signature;
    return &m_cursorEntry;
}

// The first entry whose name is exactly name.
const TKemCmd::AttrEntry* TKemCmd::FindAttr(std::string_view name) const {
    if (!m_indexed) {
        if (const AttrEntry* next = NextInOrder(name))
            return next;
        IndexAttrText();
    }
    const char* attrs = AttrText().data();
    const uint32_t signature = NameSignature(name);
    for (size_t index = 0; index < m_entryCount; ++index) {
        const AttrEntry& entry = Entry(index);
        if (entry.signature != signature || entry.nameEnd - entry.begin != name.size())
            continue;
        // Names are a few characters: compared in place, without a call.
        const char* candidate = attrs + entry.begin;
        size_t same = 0;
        while (same < name.size() && candidate[same] == name[same])
            ++same;
        if (same == name.size())
            return &entry;
    }
    return nullptr;
}

bool TKemCmd::HasAttr(std::string_view name) const {
    return FindAttr(name) != nullptr;
}

std::string_view TKemCmd::DecodeValue(const AttrEntry& entry, DecodeBuffer& out) const {
    return DecodeBase64(AttrText().substr(entry.valueBegin, entry.valueEnd - entry.valueBegin), out);
}

std::string TKemCmd::GetAttr(std::string_view name) const {
    const AttrEntry* entry = FindAttr(name);
    if (!entry)
        return {};
    DecodeBuffer bytes;
    return WireText(DecodeValue(*entry, bytes));
}

bool TKemCmd::GetAttrBool(std::string_view name, bool defaultValue) const {
    static constexpr std::string_view kTrueWords[] = {"1", "j", "y", "on", "an", "ein"};
    static constexpr std::string_view kFalseWords[] = {"0", "n", "off", "aus"};
    const AttrEntry* entry = FindAttr(name);
    if (!entry)
        return defaultValue;
    DecodeBuffer bytes;
    // The words are ASCII: a value with other bytes matches none of them,
    // in the code page as in UTF-8.
    const std::string_view value = UpToZero(DecodeValue(*entry, bytes));
    for (std::string_view word : kTrueWords) {
        if (EqualsNoCaseAscii(value, word))
            return true;
    }
    for (std::string_view word : kFalseWords) {
        if (EqualsNoCaseAscii(value, word))
            return false;
    }
    return defaultValue;
}

int32_t TKemCmd::GetAttrInt(std::string_view name, int32_t defaultValue) const {
    const AttrEntry* entry = FindAttr(name);
    if (!entry)
        return defaultValue;
    DecodeBuffer bytes;
    return ParseDecimal<int32_t>(DecodeValue(*entry, bytes));
}

int64_t TKemCmd::GetAttrInt64(std::string_view name, int64_t defaultValue) const {
    const AttrEntry* entry = FindAttr(name);
    if (!entry)
        return defaultValue;
    DecodeBuffer bytes;
    return ParseDecimal<int64_t>(DecodeValue(*entry, bytes));
}

std::string TKemCmd::GetBodyText() const {
    DecodeBuffer bytes;
    return WireText(DecodeBase64(Body(), bytes));
}

int TKemCmd::GetBodyBytes(void* buffer, int& length) const {
    const std::string_view body = Body();
    if (body.empty()) {
        length = 0;
        return 0;
    }
    // Blocks are long: the NUL-terminated form, whose scan has one test per
    // character less, wherever the body ends in a zero byte.
    int result = 0;
    if (!m_bodyIsView)
        result = TBase64::DecodeToBuffer(buffer, length, m_body.c_str());
    else if (m_bodyViewTerminated)
        result = TBase64::DecodeToBuffer(buffer, length, m_bodyView.data());
    else
        result = TBase64::DecodeToBuffer(buffer, length, body);
    // Invalid Base64 gives nothing, never the bytes decoded before the fault.
    if (result == TBase64::kInvalid)
        length = 0;
    return result;
}
