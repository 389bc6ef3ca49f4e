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
    // A copy owns its texts, also when the original still views a buffer.
    TKemCmd(const TKemCmd& other);
    TKemCmd& operator=(const TKemCmd& other);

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
    // The element's attribute text and body stay views into text (nothing is
    // copied for an element whose values nobody asks for): call Detach before
    // text changes or goes.
    bool ParseFrom(std::string_view text, size_t& consumed, ParseProgress* progress);
    // The element takes copies of the texts it views, so that it no longer
    // depends on the buffer it was parsed from.
    void Detach();
    // The owner of the buffer has put a zero byte right after the body that
    // the element views (where its end tag began): the decoder can read the
    // body where it lies with its fastest, NUL-terminated form.
    void SetBodyViewTerminated() { m_bodyViewTerminated = m_bodyIsView; }
    // The body as viewed in the buffer, when the element views one; empty
    // otherwise.
    std::string_view BodyView() const { return m_bodyIsView ? m_bodyView : std::string_view(); }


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

    std::string_view AttrText() const { return m_attrIsView ? m_attrView : std::string_view(m_attrText); }
    std::string_view Body() const { return m_bodyIsView ? m_bodyView : std::string_view(m_body); }

    // The element name as it travels (ASCII for every known element); empty
    // while the object holds no element. Read by the dispatcher, set by
    // builders and derived elements.
    std::string Name;

private:
    // One entry of the attribute text: its name and the Base64 of its value,
    // as offsets into the text (an entry without "=" is a bare name with an
    // empty value). Kept beside the text so that a handler reading several
    // attributes does not re-split the text for each.
    struct AttrEntry {
        uint32_t begin = 0;
        uint32_t end = 0;
        uint32_t nameEnd = 0;
        uint32_t valueBegin = 0;
        uint32_t valueEnd = 0;
        // The name's length and first and last character, so that a look-up
        // passes over the other entries with one comparison each.
        uint32_t signature = 0;
    };

    void ClearElement();
    // The attribute text to be changed: owned from now on, index dropped.
    std::string& OwnAttrText();
    void IndexAttrText() const;
    const AttrEntry& Entry(size_t index) const;
    const AttrEntry* FindAttr(std::string_view name) const;
    // The entry of that name when it is the next one in the text after those
    // read so far in order, and no entry before it can have its name: the
    // handlers read attributes in the order that senders write them, so most
    // look-ups read one entry and compare one name, and the index is built
    // only for the others.
    const AttrEntry* NextInOrder(std::string_view name) const;
    // Where a value is decoded: values shorter than kStackValue on the stack.
    static constexpr size_t kStackValue = 256;
    struct DecodeBuffer {
        char stack[kStackValue];
        std::string heap;
    };
    static std::string_view DecodeBase64(std::string_view base64, DecodeBuffer& out);
    // The decoded bytes of the entry's value, up to the first zero byte, in
    // out; a view of them.
    std::string_view DecodeValue(const AttrEntry& entry, DecodeBuffer& out) const;
    bool ParseHead(std::string_view text, size_t& consumed, ParseProgress* progress, bool& hasBody);
    bool ParseBody(std::string_view text, size_t& consumed, ParseProgress* progress);

    // Each text is either owned or a view into the buffer it was parsed
    // from (until Detach); the accessors choose.
    std::string m_attrText;  // entries ` name="base64"`, one after another
    std::string m_body;      // Base64 of the body; empty when there is none
    std::string_view m_attrView;
    std::string_view m_bodyView;
    bool m_attrIsView = false;
    bool m_bodyIsView = false;
    bool m_bodyViewTerminated = false;
    // The entries of the attribute text, in order, found on the first look-up
    // (an element that nobody asks about is never split). Elements seldom
    // carry more than a few attributes, and a receive buffer yields hundreds
    // of elements at a time: keeping the first entries in the object itself
    // spares each of them an allocation of its own for the index.
    static constexpr size_t kInlineEntries = 8;
    mutable std::array<AttrEntry, kInlineEntries> m_inlineEntries;
    mutable std::vector<AttrEntry> m_moreEntries;  // entries after the inline ones
    mutable size_t m_entryCount = 0;
    mutable bool m_indexed = false;
    // Reading in order: where the next entry begins, the name signatures of
    // the entries passed, and the entry found last.
    mutable uint32_t m_cursor = 0;
    mutable std::array<uint32_t, kInlineEntries> m_passed;
    mutable size_t m_passedCount = 0;
    mutable AttrEntry m_cursorEntry;
};
