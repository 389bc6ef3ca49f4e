#include "classroom/KemCmd.h"

#include "base/Base64.h"
#include "platform/TextCodec.h"

#include <algorithm>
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

// Wire texts are Windows-1252 and end at their first zero byte. Attribute
// values are short: they are decoded on the stack, so that reading one costs
// no allocation beyond its result.
std::string DecodeText(std::string_view base64) {
    constexpr size_t kStackText = 256;
    if (base64.empty())
        return {};
    if (base64.size() >= kStackText)
        return plat::Cp1252ToUtf8(TBase64::DecodeString(std::string(base64)));
    char text[kStackText];
    base64.copy(text, base64.size());
    text[base64.size()] = '\0';
    unsigned char bytes[kStackText];
    int length = static_cast<int>(sizeof bytes);
    if (TBase64::DecodeToBuffer(bytes, length, text) == TBase64::kInvalid)
        return {};
    const std::string_view decoded(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    return plat::Cp1252ToUtf8(decoded.substr(0, decoded.find('\0')));
}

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

void TKemCmd::Clear() {
    ClearElement();
}

void TKemCmd::ClearElement() {
    Name.clear();
    m_attrText.clear();
    m_body.clear();
    m_entryCount = 0;
    m_moreEntries.clear();
}

void TKemCmd::AddEntry(const AttrEntry& entry) {
    if (m_entryCount < kInlineEntries)
        m_inlineEntries[m_entryCount] = entry;
    else
        m_moreEntries.push_back(entry);
    ++m_entryCount;
}

const TKemCmd::AttrEntry& TKemCmd::Entry(size_t index) const {
    return index < kInlineEntries ? m_inlineEntries[index] : m_moreEntries[index - kInlineEntries];
}

// Entries are separated by blanks outside double quotes; an entry's name is
// its text before its first "=". A quote left open carries over into the
// entries that follow.
void TKemCmd::IndexAttrText() {
    m_entryCount = 0;
    m_moreEntries.clear();
    const std::string_view attrs(m_attrText);
    bool quoted = false;
    size_t i = 0;
    while (i < attrs.size()) {
        if (attrs[i] == ' ') {
            ++i;
            continue;
        }
        AttrEntry entry;
        entry.begin = i;
        for (;; ++i) {
            i = NextAttrSyntax(attrs, i, quoted, entry.equals == npos);
            if (i == attrs.size())
                break;
            const char c = attrs[i];
            if (c == '"')
                quoted = !quoted;
            else if (c == ' ')
                break;
            else if (entry.equals == npos)
                entry.equals = i;
        }
        entry.end = i;
        AddEntry(entry);
    }
}

// The first entry whose name is exactly name.
const TKemCmd::AttrEntry* TKemCmd::FindAttr(std::string_view name) const {
    const std::string_view attrs(m_attrText);
    for (size_t index = 0; index < m_entryCount; ++index) {
        const AttrEntry& entry = Entry(index);
        const size_t nameEnd = entry.equals == npos ? entry.end : entry.equals;
        if (attrs.substr(entry.begin, nameEnd - entry.begin) == name)
            return &entry;
    }
    return nullptr;
}

std::string TKemCmd::GetText() const {
    const std::string_view name = TrimView(Name);
    if (name.empty())
        return {};
    const std::string_view attrs = TrimView(m_attrText);
    std::string text;
    text.reserve(2 * name.size() + attrs.size() + m_body.size() + 8);
    text += '<';
    text += name;
    text += ' ';
    text += attrs;
    if (m_body.empty()) {
        text += "/>";
        return text;
    }
    // Attribute text ending in "/" would turn the head into a bodiless one
    // when read back; a blank before ">" keeps the element what it is.
    if (!attrs.empty() && attrs.back() == '/')
        text += ' ';
    text += '>';
    text += m_body;
    text += "</";
    text += name;
    text += '>';
    return text;
}

bool TKemCmd::Parse(std::string& buffer) {
    size_t consumed = 0;
    const bool complete = ParseFrom(buffer, consumed, nullptr);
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
        const size_t blank = head.find(' ');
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
            m_attrText.assign(TrimView(head.substr(blank + 1)));
            IndexAttrText();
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
    if (progress) {
        if (progress->endTag.size() != tagSize) {
            progress->Reset();
            progress->endTag = "</" + Name + ">";
            BuildFallback(*progress);
        }
        found = FindEndTag(text, *progress);
    } else {
        found = text.find("</" + Name + ">");
    }

    if (found != npos) {
        m_body.assign(text.substr(0, found));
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

std::string TKemCmd::GetAttr(std::string_view name) const {
    const AttrEntry* entry = FindAttr(name);
    if (!entry)
        return {};
    return DecodeText(EncodedValue(m_attrText, entry->equals, entry->end));
}

bool TKemCmd::GetAttrBool(std::string_view name, bool defaultValue) const {
    static constexpr std::string_view kTrueWords[] = {"1", "j", "y", "on", "an", "ein"};
    static constexpr std::string_view kFalseWords[] = {"0", "n", "off", "aus"};
    const AttrEntry* entry = FindAttr(name);
    if (!entry)
        return defaultValue;
    const std::string value = DecodeText(EncodedValue(m_attrText, entry->equals, entry->end));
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
    return ParseDecimal<int32_t>(DecodeText(EncodedValue(m_attrText, entry->equals, entry->end)));
}

int64_t TKemCmd::GetAttrInt64(std::string_view name, int64_t defaultValue) const {
    const AttrEntry* entry = FindAttr(name);
    if (!entry)
        return defaultValue;
    return ParseDecimal<int64_t>(DecodeText(EncodedValue(m_attrText, entry->equals, entry->end)));
}

void TKemCmd::SetAttr(std::string_view name, std::string_view value) {
    name = TrimView(name);
    if (name.empty())
        return;
    RemoveAttr(name);
    if (value.empty())
        return;
    m_attrText += ' ';
    m_attrText += name;
    m_attrText += "=\"";
    m_attrText += EncodeText(value);
    m_attrText += '"';
    IndexAttrText();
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
    if (end < m_attrText.size())
        ++end;
    else if (begin > 0 && m_attrText[begin - 1] == ' ')
        --begin;
    m_attrText.erase(begin, end - begin);
    IndexAttrText();
}

void TKemCmd::SetBodyText(std::string_view text) {
    if (text.empty()) {
        m_body.clear();
        return;
    }
    m_body = EncodeText(text);
}

void TKemCmd::SetBodyBytes(const void* bytes, int length) {
    if (bytes == nullptr || length <= 0) {
        m_body.clear();
        return;
    }
    m_body = TBase64::EncodeToString(bytes, length);
}

std::string TKemCmd::GetBodyText() const {
    return DecodeText(m_body);
}

int TKemCmd::GetBodyBytes(void* buffer, int& length) const {
    if (m_body.empty()) {
        length = 0;
        return 0;
    }
    const int result = TBase64::DecodeToBuffer(buffer, length, m_body);
    // Invalid Base64 gives nothing, never the bytes decoded before the fault.
    if (result == TBase64::kInvalid)
        length = 0;
    return result;
}
