/*
 * Serialises a pugixml element tree into the bytes of an XML file. WriteXmlFileBytes writes the
 * declaration, then Writer::Element walks the tree recursively and appends everything to one
 * string. An element whose children are only elements gets one line per element, indented two
 * blanks per level. A text-only element stays on one line, and mixed content goes through Inline
 * so that no whitespace enters it. Text and attribute values pass through AppendEscaped, names
 * through AppendName, and the first failure anywhere discards the whole output.
 */
#include "schooldata/XmlWriter.h"

#include "platform/TextCodec.h"
#include "schooldata/XmlConstants.h"
#include "schooldata/XmlNode.h"

#include <string_view>

namespace {

// Deeper than any file the loader accepts, so that every loaded tree can be
// saved, but bounded because the writer recurses.
constexpr int kMaxWriteDepth = 2 * kXmlMaxDepth;

enum class Context { Text, Attribute };

// Follows the XML 1.0 Char production: tab, LF and CR below 0x20, then everything up to 0x10FFFF
// except surrogates, 0xFFFE and 0xFFFF.
bool IsXmlChar(char32_t c) {
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Writes a decimal character reference; for example, c = 0x100 gives "&#256;".
void AppendReference(std::string& out, char32_t c) {
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(c));
    out += ';';
}

// Decodes one code point per pass, with NextCodePoint advancing pos. Each pass either appends a
// reference or appends the character's single Windows-1252 byte.
void AppendEscaped(std::string& out, std::string_view text, Context context) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t start = pos;
        char32_t c = plat::NextCodePoint(text, pos);
        // The decoder reports bad input as the replacement character, so a genuine replacement
        // character is kept only when the consumed bytes are its own encoding.
        if (c == plat::kReplacementCharacter && text.substr(start, pos - start) != "\xEF\xBF\xBD")
            c = '?';  // broken UTF-8
        if (!IsXmlChar(c))
            c = '?';
        // These escapes apply in both contexts, and continue skips the byte output below.
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        // A literal CR would be turned into LF by XML end-of-line handling on load, so it is kept
        // as a reference.
        case '\r': out += "&#13;"; continue;
        default: break;
        }
        if (context == Context::Attribute) {
            // Attribute-value normalisation would turn these into blanks.
            if (c == '"') { out += "&quot;"; continue; }
            if (c == '\t') { out += "&#9;"; continue; }
            if (c == '\n') { out += "&#10;"; continue; }
        } else if (c == '\n') {
            out += kXmlLineEnd;  // a loaded CRLF reads back as LF
            continue;
        }
        // Below 0x80 the Windows-1252 byte equals the code point.
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // Bytes 0x80-0x9F mean other characters in ISO-8859-1, which the
        // declaration names, than in Windows-1252 ("€" is 0x80): a reference
        // reads the same in both, so every XML tool sees the right character.
        int byte = plat::CodePointToCp1252(c);
        // Any result below 0xA0 goes out as a reference. For example, U+00E9 is written as the
        // byte 0xE9, and U+20AC as "&#8364;" rather than its 0x80 byte.
        if (byte >= 0xA0)
            out += static_cast<char>(byte);
        else
            AppendReference(out, c);
    }
}

// On an invalid name it returns false before anything is appended, and the callers then abandon
// the whole write.
bool AppendName(std::string& out, const char* name) {
    if (!IsValidXmlName(name))
        return false;
    out += plat::Utf8ToCp1252(name);
    return true;
}

// CDATA counts as text and is written escaped like plain text, not as a CDATA section.
bool IsText(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Every member stops at its first failure and leaves out partly written; WriteXmlFileBytes then
// returns no result, so that partial output is never used.
class Writer {
public:
    std::string out;

    // depth is both the nesting level and the indent: level 3 gets six blanks.
    bool Element(pugi::xml_node node, int depth) {
        if (depth > kMaxWriteDepth)
            return false;
        bool hasElements = false;
        bool hasText = false;
        for (pugi::xml_node child : node.children()) {
            hasElements |= child.type() == pugi::node_element;
            hasText |= IsText(child);
        }
        out.append(static_cast<size_t>(depth) * 2, ' ');
        if (hasElements && hasText) {
            // Mixed content is written inline, so that no whitespace is added
            // to its text.
            if (!Inline(node, depth))
                return false;
            out += kXmlLineEnd;
            return true;
        }
        // Only element and text children count, so an element whose children are all of other
        // kinds is also written as "<X/>".
        if (!StartTag(node, !hasElements && !hasText))
            return false;
        if (!hasElements && !hasText) {
            out += kXmlLineEnd;
            return true;
        }
        // Text-only: the text pieces are joined directly after the start tag, adding no indent or
        // line end.
        if (hasText) {
            for (pugi::xml_node child : node.children())
                AppendEscaped(out, child.value(), Context::Text);
        } else {
            out += kXmlLineEnd;
            // Only element children are written here; other node types are skipped.
            for (pugi::xml_node child : node.children()) {
                if (child.type() == pugi::node_element && !Element(child, depth + 1))
                    return false;
            }
            // The end tag lines up with its start tag.
            out.append(static_cast<size_t>(depth) * 2, ' ');
        }
        EndTag(node);
        out += kXmlLineEnd;
        return true;
    }

private:
    bool StartTag(pugi::xml_node node, bool empty) {
        out += '<';
        if (!AppendName(out, node.name()))
            return false;
        for (pugi::xml_attribute attr : node.attributes()) {
            out += ' ';
            if (!AppendName(out, attr.name()))
                return false;
            out += "=\"";
            AppendEscaped(out, attr.value(), Context::Attribute);
            out += '"';
        }
        out += empty ? "/>" : ">";
        return true;
    }

    void EndTag(pugi::xml_node node) {
        out += "</";
        out += plat::Utf8ToCp1252(node.name());
        out += '>';
    }

    // Writes the node and all its descendants with no indentation and no line ends. The depth
    // check stays because this also recurses.
    bool Inline(pugi::xml_node node, int depth) {
        if (depth > kMaxWriteDepth)
            return false;
        bool empty = !node.first_child();
        if (!StartTag(node, empty))
            return false;
        if (empty)
            return true;
        for (pugi::xml_node child : node.children()) {
            if (IsText(child))
                AppendEscaped(out, child.value(), Context::Text);
            else if (child.type() == pugi::node_element && !Inline(child, depth + 1))
                return false;
        }
        EndTag(node);
        return true;
    }
};

}  // namespace

// Only an element can be a root. The declaration and its line end come before the tree.
std::optional<std::string> WriteXmlFileBytes(pugi::xml_node root) {
    if (root.type() != pugi::node_element)
        return std::nullopt;
    Writer writer;
    writer.out += kXmlDeclaration;
    writer.out += kXmlLineEnd;
    if (!writer.Element(root, 0))
        return std::nullopt;
    return std::move(writer.out);
}
