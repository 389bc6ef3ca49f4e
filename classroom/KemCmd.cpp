// One element of the student protocol: its text read from a receive buffer
// and written for sending, and the changes of its attributes and body. What
// a handler reads of a received element is in KemCmdLookup.cpp.

#include "classroom/KemCmd.h"

#include "base/Base64.h"
#include "platform/TextCodec.h"

#include <algorithm>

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

std::string EncodeText(std::string_view text) {
    return TBase64::EncodeString(plat::Utf8ToCp1252(text));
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

