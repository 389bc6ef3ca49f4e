#pragma once
// One element of the student protocol: a name, attribute entries and an
// optional body, written as a line-free, XML-like text such as
//   <Ping pingtime="MzA="/>      <Info >YWJj</Info>
// Every attribute value and body travels as Base64, so the syntax never has to
// escape anything. Texts handed in and out are UTF-8; on the wire they are
// Windows-1252 (the student PCs run Windows). Byte bodies are never converted.
// Nothing here logs or throws: a peer's malformed text is dropped silently.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where the searches over one connection's growing receive text stopped, so
// that the next call examines only what arrived since. Without it a peer that
// sends an element one byte per segment would make every byte cost a scan of
// everything buffered before it.
struct ParseProgress {
    // Bytes at the front of the unconsumed text known to hold no ">" (the
    // text starts with the "<" of the pending head).
    size_t headScanned = 0;
    // Bytes of the pending body searched for the end tag, and how many bytes
    // at their end already match the start of the end tag.
    size_t bodyScanned = 0;
    size_t tagMatched = 0;
    // The end tag of the pending body and its failure table, built once per
    // element so that resuming never re-reads what was searched.
    std::string endTag;
    std::vector<uint32_t> tagFallback;

    void Reset();
};

class TKemCmd {
public:
    // A head without ">" is waited for while at most this many characters
    // are pending; a body without its end tag while at most this many are.
    // They bound what a peer can make one connection hold.
    static constexpr size_t kMaxPendingHead = 8192;
    static constexpr size_t kMaxPendingBody = 65536;

    TKemCmd();
    virtual ~TKemCmd();
    TKemCmd(const TKemCmd&) = default;
    TKemCmd& operator=(const TKemCmd&) = default;

    // Empty name, attribute text and body.
    virtual void Clear();
    // The wire text; "" when the name is empty.
    virtual std::string GetText() const;
    // Cuts one element from the front of buffer (the accumulated receive
    // text) and removes what it consumed. True when an element is complete;
    // false leaves a partly received element in this object, so that a later
    // call with more text resumes it.
    virtual bool Parse(std::string& buffer);

    // The resumable form that TKemCmdList uses: parses from the front of text
    // (the unconsumed receive text) without changing it. consumed receives
    // how many bytes the rules delete from its front; progress, when given,
    // carries the search positions across calls on the same, only appended
    // to, text. Resets with the base Clear, never with an override, so that
    // a derived element that refills itself on Clear parses only what arrived.
    bool ParseFrom(std::string_view text, size_t& consumed, ParseProgress* progress);

    bool HasAttr(std::string_view name) const;
    // The decoded value of the first entry with this name; "" when none.
    std::string GetAttr(std::string_view name) const;
    // The default only when no entry with this name exists.
    bool GetAttrBool(std::string_view name, bool defaultValue) const;
    int32_t GetAttrInt(std::string_view name, int32_t defaultValue) const;
    int64_t GetAttrInt64(std::string_view name, int64_t defaultValue) const;

    // An empty value removes the attribute; a set attribute moves to the end.
    void SetAttr(std::string_view name, std::string_view value);
    void SetAttrBool(std::string_view name, bool value);
    void SetAttrInt(std::string_view name, int32_t value);
    void SetAttrUInt(std::string_view name, uint32_t value);
    void RemoveAttr(std::string_view name);

    void SetBodyText(std::string_view text);
    void SetBodyBytes(const void* bytes, int length);
    // The body as text, up to its first zero byte.
    std::string GetBodyText() const;
    // Decodes the body into buffer. On entry length is the buffer's capacity,
    // on return the number of bytes decoded. -1 when the capacity is too
    // small (length then holds the need, nothing is written); otherwise the
    // Base64 decode result, with length 0 for an empty or invalid body.
    int GetBodyBytes(void* buffer, int& length) const;

    const std::string& AttrText() const { return m_attrText; }
    const std::string& Body() const { return m_body; }

    // The element name as it travels (ASCII for every known element); empty
    // while the object holds no element. Read by the dispatcher, set by
    // builders and derived elements.
    std::string Name;

private:
    // One entry of the attribute text: [begin, end), its "=" at equals (npos
    // when it has none: a bare name with an empty value). Kept beside the text
    // so that a handler reading several attributes does not re-split the text
    // for each.
    struct AttrEntry {
        size_t begin = 0;
        size_t end = 0;
        size_t equals = std::string::npos;
    };

    void ClearElement();
    void IndexAttrText();
    void AddEntry(const AttrEntry& entry);
    const AttrEntry& Entry(size_t index) const;
    const AttrEntry* FindAttr(std::string_view name) const;
    bool ParseHead(std::string_view text, size_t& consumed, ParseProgress* progress, bool& hasBody);
    bool ParseBody(std::string_view text, size_t& consumed, ParseProgress* progress);

    std::string m_attrText;  // entries ` name="base64"`, one after another
    std::string m_body;      // Base64 of the body; empty when there is none
    // The entries of m_attrText, in order. Elements seldom carry more than a
    // few attributes, and a receive buffer yields hundreds of elements at a
    // time: keeping the first entries in the object itself spares each of
    // them an allocation of its own for the index.
    static constexpr size_t kInlineEntries = 8;
    std::array<AttrEntry, kInlineEntries> m_inlineEntries;
    std::vector<AttrEntry> m_moreEntries;  // entries after the inline ones
    size_t m_entryCount = 0;
};
