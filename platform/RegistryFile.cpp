/*
 * Reads and writes an XML document of registry keys and their values. Parser makes one pass over
 * the text with a byte position, accepting only a strict subset of XML: an optional declaration,
 * comments, one Registry root, Key elements with a normalised path and empty Value elements. It
 * keeps the first error with the byte offset where it arose. The writer escapes attribute text and
 * picks data or hex per value, so text and number data come back as the same bytes when parsed.
 */
#include "platform/RegistryFile.h"

#include "platform/TextCodec.h"

#include <charconv>
#include <limits>
#include <map>
#include <unordered_set>

namespace plat {

namespace {

// The parser accepts this version and encoding; the encoding is compared without regard to ASCII
// case.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Used both ways: the parser maps a name to its number, and the writer searches by number, writing
// numbers not listed here in decimal.
const std::map<std::string_view, std::uint32_t> kTypeNames = {
    {"REG_NONE", kRegNone},     {"REG_SZ", kRegSz},         {"REG_EXPAND_SZ", kRegExpandSz},
    {"REG_BINARY", kRegBinary}, {"REG_DWORD", kRegDword},   {"REG_MULTI_SZ", kRegMultiSz},
    {"REG_QWORD", kRegQword},
};

// Only ASCII letters fold; the bytes of multibyte UTF-8 sequences are 0x80 or above and stay as
// they are, so "hkey_é" becomes "HKEY_é".
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = FoldAscii(c);
    return folded;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// XML 1.0 allows these code points in a document.
bool IsXmlChar(char32_t cp) {
    // Other C0 controls, surrogates and U+FFFE/U+FFFF are outside these ranges.
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Text that an attribute can carry through our escaping: valid UTF-8 of XML
// characters. Tab, CR and LF are escaped as character references.
bool IsAttributeText(std::string_view text) {
    // Checking UTF-8 first lets NextCodePoint walk whole sequences; it advances pos itself.
    if (!IsValidUtf8(text)) return false;
    size_t pos = 0;
    while (pos < text.size()) {
        if (!IsXmlChar(NextCodePoint(text, pos))) return false;
    }
    return true;
}

bool IsNumberType(std::uint32_t type) { return type == kRegDword || type == kRegQword; }
bool IsTextType(std::uint32_t type) { return type == kRegSz || type == kRegExpandSz; }

std::uint64_t LittleEndianValue(std::string_view bytes) {
    std::uint64_t value = 0;
    // bytes[0] is the lowest byte: "\x01\x02" gives 0x0201 = 513.
    for (size_t i = bytes.size(); i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

std::string LittleEndianBytes(std::uint64_t value, size_t count) {
    std::string bytes;
    // Lowest byte first; bits beyond count bytes are dropped: 513 with count 4 gives 01 02 00 00.
    for (size_t i = 0; i < count; ++i, value >>= 8) bytes.push_back(static_cast<char>(value & 0xFF));
    return bytes;
}

// pos_ only moves forward through text_; keys_ holds folded key paths across the whole document,
// so duplicate keys are caught even when far apart.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool Parse(RegistryDocument& out) {
        // The size limit is checked before the UTF-8 scan walks the text.
        if (text_.size() > kMaxRegistryFileSize) return Fail("file too large");
        if (!IsValidUtf8(text_)) return Fail("not UTF-8");
        // A UTF-8 byte order mark is skipped only at the very start.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        // The declaration is optional but must come first; white space before it makes "<?xml"
        // fail later as an unexpected element.
        if (Peek("<?xml") && !ParseDeclaration()) return false;
        if (!SkipMisc()) return false;
        if (!ParseRegistry(out)) return false;
        if (!SkipMisc()) return false;
        // Only white space and comments may follow the root.
        if (pos_ != text_.size()) return Fail("content after the root element");
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    using Attributes = std::map<std::string, std::string>;

    bool Fail(const std::string& why) {
        // Only the first message is kept, so callers that return false while unwinding do not
        // overwrite it; the offset is pos_ when the first failure happened.
        if (error_.empty()) error_ = why + " at byte " + std::to_string(pos_);
        return false;
    }

    // substr clamps at the end of the text, so a Peek near the end just compares false.
    bool Peek(std::string_view what) const { return text_.substr(pos_, what.size()) == what; }

    bool Take(std::string_view what) {
        if (!Peek(what)) return false;
        pos_ += what.size();
        return true;
    }

    bool SkipSpace() {
        const size_t start = pos_;
        while (pos_ < text_.size() && IsXmlSpace(text_[pos_])) ++pos_;
        // Reports whether anything was skipped; ParseAttributes needs this to demand a blank
        // before each attribute.
        return pos_ != start;
    }

    // White space and comments.
    bool SkipMisc() {
        for (;;) {
            SkipSpace();
            if (!Peek("<!--")) return true;
            // The first "--" after "<!--" must start the closing "-->", as XML forbids "--" inside
            // comments: "<!-- a -- b -->" fails.
            const size_t end = text_.find("--", pos_ + 4);
            if (end == std::string_view::npos) return Fail("unterminated comment");
            if (text_.substr(end, 3) != "-->") return Fail("\"--\" inside a comment");
            // The text is already valid UTF-8, so each step covers one whole code point.
            for (size_t i = pos_ + 4; i < end;) {
                if (!IsXmlChar(NextCodePoint(text_, i))) return Fail("control character in a comment");
            }
            pos_ = end + 3;
        }
    }

    bool ParseDeclaration() {
        Take("<?xml");
        Attributes attributes;
        if (!ParseAttributes(attributes)) return false;
        if (!Take("?>")) return Fail("bad XML declaration");
        // Any attribute other than these two, such as standalone, fails; the map gives them in
        // alphabetical order.
        for (const auto& [name, value] : attributes) {
            if (name == "version" && value == "1.0") continue;
            if (name == "encoding" && RegistryNamesEqual(value, "UTF-8")) continue;
            return Fail("unsupported XML declaration attribute " + name);
        }
        // Encoding may be left out; version may not.
        if (!attributes.count("version")) return Fail("XML declaration without version");
        return true;
    }

    bool ParseName(std::string& name) {
        const size_t start = pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            // A name starts with an ASCII letter; digits, '_' and '-' may follow. "a-1" passes,
            // "1a" and names with ':' do not.
            if (!letter && !(pos_ > start && ((c >= '0' && c <= '9') || c == '_' || c == '-'))) break;
            ++pos_;
        }
        if (pos_ == start) return Fail("name expected");
        name.assign(text_.substr(start, pos_ - start));
        return true;
    }

    bool ParseReference(std::string& out) {
        // The five entities that XML predefines; no others are accepted.
        static const std::pair<std::string_view, char> kNamed[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& [entity, character] : kNamed) {
            if (Take(entity)) {
                out.push_back(character);
                return true;
            }
        }
        if (!Take("&#")) return Fail("unknown entity");
        const bool hex = Take("x");
        const size_t end = text_.find(';', pos_);
        // At most eight characters between "&#" or "&#x" and ';'; from_chars then rejects values
        // beyond 32 bits, and the ptr check rejects any non-digit. "&#x41;" appends 'A'.
        if (end == std::string_view::npos || end == pos_ || end - pos_ > 8) return Fail("bad character reference");
        std::uint32_t cp = 0;
        const auto result = std::from_chars(text_.data() + pos_, text_.data() + end, cp, hex ? 16 : 10);
        // IsXmlChar rejects "&#0;" and surrogates.
        if (result.ec != std::errc() || result.ptr != text_.data() + end || !IsXmlChar(cp)) {
            return Fail("bad character reference");
        }
        AppendUtf8(out, cp);
        pos_ = end + 1;
        return true;
    }

    bool ParseAttributeValue(std::string& out) {
        if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) return Fail("quote expected");
        const char quote = text_[pos_++];
        for (;;) {
            if (pos_ >= text_.size()) return Fail("unterminated attribute value");
            const char c = text_[pos_];
            if (c == quote) {
                ++pos_;
                return true;
            }
            if (c == '&') {
                if (!ParseReference(out)) return false;
                continue;
            }
            // Raw white space other than a blank would be normalised by XML;
            // we refuse it instead of guessing what the writer meant.
            if (c == '<' || static_cast<unsigned char>(c) < 0x20) return Fail("character not allowed in a value");
            const size_t start = pos_;
            // One whole code point is checked and copied per step, never a partial sequence.
            if (!IsXmlChar(NextCodePoint(text_, pos_))) return Fail("character not allowed in a value");
            out.append(text_.substr(start, pos_ - start));
        }
    }

    bool ParseAttributes(Attributes& attributes) {
        for (;;) {
            const bool spaced = SkipSpace();
            // The list ends at '/', '>' or '?' (or end of text); the caller checks which closing
            // follows.
            if (pos_ >= text_.size() || text_[pos_] == '/' || text_[pos_] == '>' || text_[pos_] == '?') return true;
            if (!spaced) return Fail("blank expected before an attribute");
            std::string name;
            if (!ParseName(name)) return false;
            SkipSpace();
            if (!Take("=")) return Fail("\"=\" expected");
            SkipSpace();
            std::string value;
            if (!ParseAttributeValue(value)) return false;
            // Attribute names are compared with case, so "Name" and "name" are two attributes.
            if (!attributes.emplace(name, std::move(value)).second) return Fail("attribute " + name + " twice");
        }
    }

    // Reads "<Name attributes" and then "/>" or ">"; empty tells which.
    bool ParseStartTag(std::string_view element, Attributes& attributes, bool& empty) {
        // Take(element) tests only a prefix, so "<Keys" leaves "s", which ParseAttributes rejects
        // as missing a blank.
        if (!Take("<") || !Take(element)) return Fail(std::string(element) + " expected");
        if (!ParseAttributes(attributes)) return false;
        if (Take("/>")) {
            empty = true;
            return true;
        }
        if (Take(">")) {
            empty = false;
            return true;
        }
        return Fail("end of tag expected");
    }

    bool ParseEndTag(std::string_view element) {
        // Blanks are allowed between the name and '>' in an end tag.
        if (!Take("</") || !Take(element)) return Fail(std::string("</") + std::string(element) + "> expected");
        SkipSpace();
        if (!Take(">")) return Fail("end of tag expected");
        return true;
    }

    static bool OnlyAttributes(const Attributes& attributes, std::initializer_list<std::string_view> allowed) {
        for (const auto& entry : attributes) {
            bool known = false;
            for (std::string_view name : allowed) known = known || entry.first == name;
            if (!known) return false;
        }
        return true;
    }

    bool ParseRegistry(RegistryDocument& out) {
        Attributes attributes;
        bool empty = false;
        if (!ParseStartTag("Registry", attributes, empty)) return false;
        // "<Registry/>" gives an empty document.
        if (!attributes.empty()) return Fail("Registry takes no attributes");
        if (empty) return true;
        for (;;) {
            if (!SkipMisc()) return false;
            // Any "</" ends the list; a wrong name fails inside ParseEndTag.
            if (Peek("</")) return ParseEndTag("Registry");
            if (!ParseKey(out)) return false;
        }
    }

    bool ParseKey(RegistryDocument& out) {
        Attributes attributes;
        bool empty = false;
        if (!ParseStartTag("Key", attributes, empty)) return false;
        if (!OnlyAttributes(attributes, {"path"}) || !attributes.count("path")) return Fail("Key needs path only");
        RegistryKey key;
        // The path must already be in normal form: "Software/X" normalises to "Software\X", which
        // differs, so it is refused. An empty path normalises to itself and passes.
        if (!NormalizeRegistryKeyPath(attributes["path"], key.path) || key.path != attributes["path"]) {
            return Fail("bad key path");
        }
        // Sets of the names seen so far keep the parse linear in the number
        // of keys and values.
        if (!keys_.insert(Folded(key.path)).second) return Fail("key " + key.path + " twice");
        // Value names are unique per key only, compared folded.
        std::unordered_set<std::string> values;
        // A self-closing Key has no values.
        while (!empty) {
            if (!SkipMisc()) return false;
            if (Peek("</")) {
                if (!ParseEndTag("Key")) return false;
                break;
            }
            if (!ParseValue(key, values)) return false;
        }
        out.keys.push_back(std::move(key));
        return true;
    }

    bool ParseType(const std::string& text, std::uint32_t& type) {
        // Names match with exact case: "reg_sz" falls through to the number parse and fails.
        const auto named = kTypeNames.find(text);
        if (named != kTypeNames.end()) {
            type = named->second;
            return true;
        }
        // Any decimal number within 32 bits is taken as a type; "4294967296" overflows and fails.
        const auto result = std::from_chars(text.data(), text.data() + text.size(), type);
        if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
            return Fail("bad value type");
        }
        return true;
    }

    bool ParseHex(const std::string& text, std::string& bytes) {
        // Two hex digits per byte, either case: "0aFF" gives 0x0A 0xFF; an empty string gives
        // empty data.
        if (text.size() % 2 != 0) return Fail("odd hex length");
        for (size_t i = 0; i < text.size(); i += 2) {
            unsigned value = 0;
            const auto result = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
            if (result.ec != std::errc() || result.ptr != text.data() + i + 2) return Fail("bad hex digit");
            bytes.push_back(static_cast<char>(value));
        }
        return true;
    }

    bool ParseData(const std::string& text, std::uint32_t type, std::string& bytes) {
        if (IsTextType(type)) {
            // Text is stored as given; no terminating zero is added.
            bytes = text;
            return true;
        }
        // All other types, including numbers not named in the table, need the hex form.
        if (!IsNumberType(type)) return Fail("data given for a type that needs hex");
        std::uint64_t value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        // REG_DWORD stops at 4294967295, so "4294967296" fails; for REG_QWORD from_chars itself
        // rejects overflow.
        const std::uint64_t limit =
            type == kRegDword ? std::numeric_limits<std::uint32_t>::max() : std::numeric_limits<std::uint64_t>::max();
        if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || value > limit) {
            return Fail("bad number");
        }
        // Example: REG_DWORD "513" is stored as 01 02 00 00.
        bytes = LittleEndianBytes(value, type == kRegDword ? 4 : 8);
        return true;
    }

    bool ParseValue(RegistryKey& key, std::unordered_set<std::string>& names) {
        Attributes attributes;
        bool empty = false;
        if (!ParseStartTag("Value", attributes, empty)) return false;
        // A Value may have no content, only attributes.
        if (!empty) return Fail("Value must be an empty element");
        if (!OnlyAttributes(attributes, {"name", "type", "data", "hex"}) || !attributes.count("name") ||
            !attributes.count("type") || attributes.count("data") == attributes.count("hex")) {
            return Fail("Value needs name, type and either data or hex");
        }
        RegistryValue value;
        value.name = attributes["name"];
        if (!IsStorableRegistryName(value.name)) return Fail("bad value name");
        if (!ParseType(attributes["type"], value.type)) return false;
        const bool ok = attributes.count("hex") ? ParseHex(attributes["hex"], value.data)
                                                : ParseData(attributes["data"], value.type, value.data);
        if (!ok) return false;
        if (!names.insert(Folded(value.name)).second) return Fail("value " + value.name + " twice");
        key.values.push_back(std::move(value));
        return true;
    }

    // text_ is a view: the caller's text must outlive the Parser.
    std::string_view text_;
    size_t pos_ = 0;
    std::string error_;
    std::unordered_set<std::string> keys_;
};

// An apostrophe stays raw because every attribute is written inside double quotes. Tab, LF and CR
// become references because the parser refuses them raw.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out.push_back(c);
        }
    }
}

void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value);
    out += '"';
}

void AppendValue(std::string& out, const RegistryValue& value) {
    out += "    <Value";
    AppendAttribute(out, "name", value.name);
    std::string type;
    // Type numbers in the table differ, so at most one name matches.
    for (const auto& [name, number] : kTypeNames) {
        if (number == value.type) type = name;
    }
    AppendAttribute(out, "type", type.empty() ? std::to_string(value.type) : type);
    // Only consulted for number types.
    const size_t numberSize = value.type == kRegDword ? 4 : 8;
    // Text data that cannot travel as an attribute, such as data holding a zero byte, falls
    // through to hex.
    if (IsTextType(value.type) && IsAttributeText(value.data)) {
        AppendAttribute(out, "data", value.data);
    } else if (IsNumberType(value.type) && value.data.size() == numberSize) {
        AppendAttribute(out, "data", std::to_string(LittleEndianValue(value.data)));
    } else {
        // Upper-case digits, high nibble first: byte 0x0A becomes "0A".
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string hex;
        for (unsigned char c : value.data) {
            hex.push_back(kDigits[c >> 4]);
            hex.push_back(kDigits[c & 0xF]);
        }
        AppendAttribute(out, "hex", hex);
    }
    out += "/>\n";
}

}  // namespace

// The same folding that the parser uses for its duplicate sets.
std::string FoldedRegistryName(std::string_view name) { return Folded(name); }

// Equal to comparing Folded strings without allocating; "hkey" equals "HKEY", but "é" and "É" stay
// different bytes.
bool RegistryNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// Beyond attribute text, names also refuse tab, CR and LF, which attribute text allows.
bool IsStorableRegistryName(std::string_view name) {
    if (!IsAttributeText(name)) return false;
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

// Slashes become backslashes and separators at both ends are trimmed: "/Software/X/" gives
// "Software\X". A path of only separators gives "" and succeeds.
bool NormalizeRegistryKeyPath(std::string_view path, std::string& out) {
    std::string normal(path);
    for (char& c : normal) {
        if (c == '/') c = '\\';
    }
    const size_t first = normal.find_first_not_of('\\');
    if (first == std::string::npos) {
        out.clear();
        return true;
    }
    // first exists, so find_last_not_of finds a character at or after it.
    normal = normal.substr(first, normal.find_last_not_of('\\') - first + 1);
    // Doubled separators such as "A//B" leave an empty segment and are refused.
    if (normal.find("\\\\") != std::string::npos || !IsStorableRegistryName(normal)) return false;
    out = std::move(normal);
    return true;
}

// Linear and case-insensitive; the first match wins.
RegistryValue* RegistryKey::FindValue(std::string_view name) {
    for (RegistryValue& value : values) {
        if (RegistryNamesEqual(value.name, name)) return &value;
    }
    return nullptr;
}

const RegistryValue* RegistryKey::FindValue(std::string_view name) const {
    // The cast only shares the search; nothing is modified.
    return const_cast<RegistryKey*>(this)->FindValue(name);
}

RegistryKey* RegistryDocument::FindKey(std::string_view path) {
    for (RegistryKey& key : keys) {
        if (RegistryNamesEqual(key.path, path)) return &key;
    }
    return nullptr;
}

const RegistryKey* RegistryDocument::FindKey(std::string_view path) const {
    return const_cast<RegistryDocument*>(this)->FindKey(path);
}

bool RegistryDocument::KeyExists(std::string_view path) const {
    // The empty path is the root, which always exists.
    if (path.empty()) return true;
    for (const RegistryKey& key : keys) {
        if (key.path.size() < path.size()) continue;
        const std::string_view head = std::string_view(key.path).substr(0, path.size());
        // The prefix must end at a separator: a key "A\B\C" makes "a" and "A\B" exist, but not
        // "A\B\C\D" or "A\Bx".
        if (RegistryNamesEqual(head, path) && (key.path.size() == path.size() || key.path[path.size()] == '\\')) {
            return true;
        }
    }
    return false;
}

bool ParseRegistryDocument(std::string_view text, RegistryDocument& out, std::string* error) {
    // out is reset before and after a failed parse, so no partial keys are left behind.
    out = RegistryDocument();
    Parser parser(text);
    if (parser.Parse(out)) return true;
    out = RegistryDocument();
    if (error) *error = parser.Error();
    return false;
}

std::string SerializeRegistryDocument(const RegistryDocument& document) {
    std::string out(kDeclaration);
    out += "<Registry>\n";
    // Keys and values are written in stored order; a key without values becomes a self-closing
    // element.
    for (const RegistryKey& key : document.keys) {
        out += "  <Key";
        AppendAttribute(out, "path", key.path);
        if (key.values.empty()) {
            out += "/>\n";
            continue;
        }
        out += ">\n";
        for (const RegistryValue& value : key.values) AppendValue(out, value);
        out += "  </Key>\n";
    }
    out += "</Registry>\n";
    return out;
}

}  // namespace plat
