#include "classroom/KemCmd.h"

#include "base/Base64.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace {

constexpr size_t npos = std::string_view::npos;

// Blanks and control characters, the set that the wire trims from heads.
bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view TrimView(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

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

namespace {

std::string EncodeText(std::string_view text) {
    return TBase64::EncodeString(plat::Utf8ToCp1252(text));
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

void BuildFallback(ParseProgress& progress) {
    const std::string& tag = progress.endTag;
    progress.tagFallback.assign(tag.size(), 0);
    uint32_t k = 0;
    for (size_t i = 1; i < tag.size(); ++i) {
        while (k > 0 && tag[i] != tag[k])
            k = progress.tagFallback[k - 1];
        if (tag[i] == tag[k])
            ++k;
        progress.tagFallback[i] = k;
    }
}

// Feeds bytes to the end-tag automaton; returns the position just past a
// complete match, or npos with the automaton's state kept in progress.
size_t AdvanceTagMatch(std::string_view text, size_t from, ParseProgress& progress) {
    const std::string& tag = progress.endTag;
    size_t matched = progress.tagMatched;
    for (size_t i = from; i < text.size(); ++i) {
        while (matched > 0 && tag[matched] != text[i])
            matched = progress.tagFallback[matched - 1];
        if (tag[matched] == text[i])
            ++matched;
        if (matched == tag.size())
            return i + 1;
    }
    progress.tagMatched = matched;
    return npos;
}

// The first end tag in the pending body text, examining only what arrived
// since the last call: a large arrival goes through the fast substring search
// (then only the last tag length - 1 bytes are run through the automaton to
// know how much of a tag the text ends with), a trickle through the automaton.
size_t FindEndTag(std::string_view text, ParseProgress& progress) {
    const size_t tagSize = progress.endTag.size();
    if (progress.bodyScanned > text.size()) {
        progress.bodyScanned = 0;
        progress.tagMatched = 0;
    }
    const size_t fresh = text.size() - progress.bodyScanned;
    if (fresh >= tagSize) {
        const size_t found = text.find(progress.endTag, progress.bodyScanned - progress.tagMatched);
        if (found != npos)
            return found;
        progress.tagMatched = 0;
        AdvanceTagMatch(text, text.size() - (tagSize - 1), progress);
    } else {
        const size_t end = AdvanceTagMatch(text, progress.bodyScanned, progress);
        if (end != npos)
            return end - tagSize;
    }
    progress.bodyScanned = text.size();
    return npos;
}

}  // namespace

void ParseProgress::Reset() {
    headScanned = 0;
    bodyScanned = 0;
    tagMatched = 0;
    endTag.clear();
    tagFallback.clear();
}

TKemCmd::TKemCmd() = default;

TKemCmd::~TKemCmd() = default;

TKemCmd::TKemCmd(const TKemCmd& other)
    : Name(other.Name), m_attrText(other.AttrText()), m_body(other.Body()) {}

TKemCmd& TKemCmd::operator=(const TKemCmd& other) {
    if (this == &other)
        return *this;
    const std::string attrs(other.AttrText());
    const std::string body(other.Body());
    ClearElement();
    Name = other.Name;
    m_attrText = attrs;
    m_body = body;
    return *this;
}

void TKemCmd::Detach() {
    if (m_attrIsView) {
        m_attrText.assign(m_attrView);
        m_attrIsView = false;
        m_attrView = {};
    }
    if (m_bodyIsView) {
        m_body.assign(m_bodyView);
        m_bodyIsView = false;
        m_bodyViewTerminated = false;
        m_bodyView = {};
    }
}

void TKemCmd::Clear() {
    ClearElement();
}

void TKemCmd::ClearElement() {
    // Cleared, not freed: a recycled element parses the next one into the
    // storage it has.
    Name.clear();
    m_attrText.clear();
    m_body.clear();
    m_attrView = {};
    m_bodyView = {};
    m_attrIsView = false;
    m_bodyIsView = false;
    m_bodyViewTerminated = false;
    m_entryCount = 0;
    m_moreEntries.clear();
    m_indexed = false;
    m_cursor = 0;
    m_passedCount = 0;
}

std::string& TKemCmd::OwnAttrText() {
    Detach();
    m_indexed = false;
    m_cursor = 0;
    m_passedCount = 0;
    return m_attrText;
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

std::string TKemCmd::GetText() const {
    const std::string_view name = TrimView(Name);
    if (name.empty())
        return {};
    const std::string_view attrs = TrimView(AttrText());
    const std::string_view body = Body();
    std::string text;
    text.reserve(2 * name.size() + attrs.size() + body.size() + 8);
    text += '<';
    text += name;
    text += ' ';
    text += attrs;
    if (body.empty()) {
        text += "/>";
        return text;
    }
    // Attribute text ending in "/" would turn the head into a bodiless one
    // when read back; a blank before ">" keeps the element what it is.
    if (!attrs.empty() && attrs.back() == '/')
        text += ' ';
    text += '>';
    text += body;
    text += "</";
    text += name;
    text += '>';
    return text;
}

bool TKemCmd::Parse(std::string& buffer) {
    size_t consumed = 0;
    const bool complete = ParseFrom(buffer, consumed, nullptr);
    Detach();
    buffer.erase(0, consumed);
    return complete;
}

bool TKemCmd::ParseFrom(std::string_view text, size_t& consumed, ParseProgress* progress) {
    consumed = 0;
    if (!Name.empty())
        return ParseBody(text, consumed, progress);

    ClearElement();
    bool hasBody = false;
    if (!ParseHead(text, consumed, progress, hasBody))
        return false;
    if (!hasBody)
        return true;
    size_t bodyConsumed = 0;
    const bool complete = ParseBody(text.substr(consumed), bodyConsumed, progress);
    consumed += bodyConsumed;
    return complete;
}

bool TKemCmd::ParseHead(std::string_view text, size_t& consumed, ParseProgress* progress, bool& hasBody) {
    // Only a text that still starts with the "<" of the pending head can
    // continue an earlier search.
    size_t scanFrom = progress ? progress->headScanned : 0;
    if (scanFrom > text.size() || text.empty() || text.front() != '<')
        scanFrom = 0;
    auto wait = [&](size_t start, size_t scanned) {
        consumed = start;
        if (progress)
            progress->headScanned = scanned;
        return false;
    };

    size_t start = 0;
    for (;;) {
        // Elements follow one another: the text mostly starts with one.
        if (start >= text.size() || text[start] != '<')
            start = text.find('<', start);
        if (start == npos)
            return wait(text.size(), 0);
        const size_t close = text.find('>', std::max(scanFrom, start + 1));
        if (close == npos) {
            // No ">" follows at all, so dropping one "<" at a time, as long
            // as too much is pending, ends at the first "<" that leaves at
            // most the bound.
            if (text.size() - start > kMaxPendingHead) {
                start = text.find('<', std::max(start + 1, text.size() - kMaxPendingHead));
                if (start == npos)
                    return wait(text.size(), 0);
            }
            return wait(start, text.size() - start);
        }

        size_t innerEnd = close;
        hasBody = true;
        if (close >= start + 2 && text[close - 1] == '/') {
            innerEnd = close - 1;
            hasBody = false;
        }
        const std::string_view head = TrimView(text.substr(start + 1, innerEnd - start - 1));
        // Names are short: a plain loop, not a call.
        size_t blank = 0;
        while (blank < head.size() && head[blank] != ' ')
            ++blank;
        if (blank == head.size())
            blank = npos;
        const std::string_view name = head.substr(0, blank);
        if (name.empty()) {
            // A head of nothing but blanks names no element; it is dropped
            // like any other text that is not an element.
            start = close + 1;
            scanFrom = start;
            continue;
        }
        Name.assign(name);
        if (blank != npos) {
            m_attrView = TrimView(head.substr(blank + 1));
            m_attrIsView = true;
        }
        if (progress)
            progress->Reset();
        consumed = close + 1;
        return true;
    }
}

bool TKemCmd::ParseBody(std::string_view text, size_t& consumed, ParseProgress* progress) {
    consumed = 0;
    size_t found = npos;
    size_t tagSize = Name.size() + 3;
    if (progress && progress->endTag.empty()) {
        // A body that arrived whole, the common case, is found by one search;
        // the state for resuming is built only for a body still arriving.
        thread_local std::string tag;
        tag.assign("</");
        tag += Name;
        tag += '>';
        found = text.find(tag);
        if (found == npos) {
            progress->endTag = tag;
            BuildFallback(*progress);
            found = FindEndTag(text, *progress);
        }
    } else if (progress) {
        found = FindEndTag(text, *progress);
    } else {
        found = text.find("</" + Name + ">");
    }

    if (found != npos) {
        m_bodyView = text.substr(0, found);
        m_bodyIsView = true;
        consumed = found + tagSize;
        if (progress)
            progress->Reset();
        return true;
    }
    if (text.size() > kMaxPendingBody) {
        // The end tag never came: the element and everything pending go, and
        // parsing starts afresh with the next text received.
        ClearElement();
        consumed = text.size();
        if (progress)
            progress->Reset();
    }
    return false;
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

void TKemCmd::SetAttr(std::string_view name, std::string_view value) {
    name = TrimView(name);
    if (name.empty())
        return;
    RemoveAttr(name);
    if (value.empty())
        return;
    std::string& attrs = OwnAttrText();
    attrs += ' ';
    attrs += name;
    attrs += "=\"";
    attrs += EncodeText(value);
    attrs += '"';
}

void TKemCmd::SetAttrBool(std::string_view name, bool value) {
    SetAttr(name, value ? "1" : "0");
}

void TKemCmd::SetAttrInt(std::string_view name, int32_t value) {
    SetAttr(name, std::to_string(value));
}

void TKemCmd::SetAttrUInt(std::string_view name, uint32_t value) {
    SetAttr(name, std::to_string(value));
}

void TKemCmd::RemoveAttr(std::string_view name) {
    const AttrEntry* entry = FindAttr(name);
    if (!entry)
        return;
    // The entry goes with the blank that separates it from the next one; the
    // last entry takes the blank before it instead, so that replacing the
    // last attribute again and again does not pile up blanks.
    size_t begin = entry->begin;
    size_t end = entry->end;
    std::string& attrs = OwnAttrText();
    if (end < attrs.size())
        ++end;
    else if (begin > 0 && attrs[begin - 1] == ' ')
        --begin;
    attrs.erase(begin, end - begin);
}

void TKemCmd::SetBodyText(std::string_view text) {
    m_bodyIsView = false;
    m_bodyViewTerminated = false;
    m_bodyView = {};
    if (text.empty()) {
        m_body.clear();
        return;
    }
    m_body = EncodeText(text);
}

void TKemCmd::SetBodyBytes(const void* bytes, int length) {
    m_bodyIsView = false;
    m_bodyViewTerminated = false;
    m_bodyView = {};
    if (bytes == nullptr || length <= 0) {
        m_body.clear();
        return;
    }
    m_body = TBase64::EncodeToString(bytes, length);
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
