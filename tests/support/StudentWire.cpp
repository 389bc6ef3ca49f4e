/*
 * Gives the simulated student its own codec for the wire form: Base64 for attribute values and
 * bodies, a writer for one element, and WireReader, which cuts a received byte stream into
 * elements. Feed appends bytes to m_buffer. Each Next call looks from m_offset for the next
 * complete element, splits its head into a name and attributes, decodes the body up to the
 * matching end tag and moves m_offset past it. Values leave WriteWireElement encoded and come back
 * from Next decoded, so tests only ever handle raw bytes.
 */
#include "tests/support/StudentWire.h"

#include <charconv>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet: 'a' gives 0 + 26 = 26 and '9' gives 9 + 52 = 61. A character outside
// the alphabet gives -1.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Reads name="value" pairs separated by blanks. It stops quietly at the first pair that lacks an
// '=', an opening quote or a closing quote, and keeps the pairs read so far. Base64 holds no
// quote, so the first quote after the opening one closes the value.
void ParseAttrs(std::string_view text, WireAttrs& attrs) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const size_t equals = text.find('=', i);
        if (equals == std::string_view::npos) return;
        const std::string name(text.substr(i, equals - i));
        if (equals + 1 >= text.size() || text[equals + 1] != '"') return;
        const size_t close = text.find('"', equals + 2);
        if (close == std::string_view::npos) return;
        std::string value;
        WireBase64Decode(text.substr(equals + 2, close - equals - 2), value);
        attrs.emplace_back(name, value);
        i = close + 1;
    }
}

}  // namespace

// The first pair of a given name decides, both here and in Attr. Attr gives an empty string for a
// missing name, so only Has tells a missing value from an empty one.
bool WireElement::Has(std::string_view attr) const {
    for (const auto& entry : attrs) {
        if (entry.first == attr) return true;
    }
    return false;
}

std::string WireElement::Attr(std::string_view attr) const {
    for (const auto& entry : attrs) {
        if (entry.first == attr) return entry.second;
    }
    return {};
}

int64_t WireElement::AttrInt(std::string_view attr, int64_t defaultValue) const {
    // Has is asked first, so a missing attribute also gives the default. Only the error is
    // checked, so "12x" still gives 12.
    if (!Has(attr)) return defaultValue;
    const std::string text = Attr(attr);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : defaultValue;
}

std::string WireBase64Encode(std::string_view bytes) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                           uint32_t(uint8_t(bytes[i + 2]));
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    // One leftover byte fills two characters and two '='. For the byte 'A' (0x41), v >> 18 is 16
    // and (v >> 12) & 63 is 16, giving "QQ==".
    if (rest == 1) {
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool WireBase64Decode(std::string_view text, std::string& out) {
    out.clear();
    uint32_t bits = 0;
    int count = 0;
    bool padding = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int sextet = SextetOf(c);
        // A character after an '=' fails the decode. The '=' signs themselves are never counted,
        // so "QQ" and "QQ==" decode alike.
        if (sextet < 0 || padding) return false;
        bits = (bits << 6) | uint32_t(sextet);
        if (++count == 4) {
            out += char(bits >> 16);
            out += char((bits >> 8) & 0xFF);
            out += char(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // Two leftover characters carry 12 bits, whose top 8 form a byte: "QQ" gives ((16 << 6) | 16)
    // >> 4 = 65, which is 'A'. Three carry 18 bits and two bytes. A single one carries only 6 bits
    // and no byte, which is the case that returns false.
    if (count == 2) out += char(bits >> 4);
    if (count == 3) {
        out += char(bits >> 10);
        out += char((bits >> 2) & 0xFF);
    }
    return count != 1;
}

std::string WriteWireElement(std::string_view name, const WireAttrs& attrs, std::string_view body) {
    std::string out = "<";
    out += name;
    std::string attrText;
    for (const auto& [key, value] : attrs) {
        if (value.empty()) continue;
        attrText += ' ';
        attrText += key;
        attrText += "=\"";
        attrText += WireBase64Encode(value);
        attrText += '"';
    }
    // Without attributes one blank still follows the name: "<Pong />".
    out += attrText.empty() ? std::string(" ") : attrText;
    // With attributes, the slash follows the last quote directly, as in <Ping pingtime="…"/>. An
    // empty body always gives this closed form.
    if (body.empty()) return out + "/>";
    out += '>';
    out += WireBase64Encode(body);
    out += "</";
    out += name;
    out += '>';
    return out;
}

void WireReader::Feed(const char* bytes, size_t count) {
    // Consumed bytes are dropped only once they are more than half the buffer, for example offset
    // 60 of 100. This keeps compaction rare and leaves Buffered() unchanged.
    if (m_offset > 0 && m_offset * 2 > m_buffer.size()) {
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes, count);
}

std::optional<WireElement> WireReader::Next() {
    const size_t open = m_buffer.find('<', m_offset);
    if (open == std::string::npos) {
        // Text without any '<' is skipped for good.
        m_offset = m_buffer.size();
        return std::nullopt;
    }
    // Without a complete head, the reader waits at this '<' for more bytes.
    m_offset = open;
    const size_t close = m_buffer.find('>', open);
    if (close == std::string::npos) return std::nullopt;
    // Base64 values contain no '>', so the first '>' ends the head. A '/' just before it marks an
    // element without a body.
    std::string_view head(m_buffer.data() + open + 1, close - open - 1);
    const bool empty = !head.empty() && head.back() == '/';
    if (empty) head.remove_suffix(1);
    const size_t blank = head.find(' ');
    WireElement element;
    element.name = std::string(head.substr(0, blank));
    if (blank != std::string_view::npos) ParseAttrs(head.substr(blank + 1), element.attrs);
    size_t end = close + 1;
    if (!empty) {
        const std::string endTag = "</" + element.name + ">";
        // An element with a body is taken only once its end tag has arrived. Until then the offset
        // stays at its '<', and the next call parses the same head again.
        const size_t tag = m_buffer.find(endTag, close + 1);
        if (tag == std::string::npos) return std::nullopt;
        WireBase64Decode(std::string_view(m_buffer).substr(close + 1, tag - close - 1), element.body);
        end = tag + endTag.size();
    }
    // raw keeps the encoded text, from '<' to the end of the closing tag.
    element.raw = m_buffer.substr(open, end - open);
    m_offset = end;
    return element;
}
