/*
 * Turns XML file bytes into a checked pugixml tree held by a shared XmlDocumentState and handed
 * out as an IXMLRootType. LoadRoot reads the file with a size bound, and LoadRootFromBytes decodes
 * the bytes to UTF-8 through DecodeXmlFileBytes and then parses them. The tree is then rejected
 * unless it has exactly one top-level element, a bounded depth and the name Root. On any failure
 * except a missing or unreadable file, LoadRoot keeps a copy of the damaged file and logs where it
 * went. NewRoot builds an empty document instead of reading one.
 */
#include "schooldata/XmlDocument.h"

#include "base/Logger.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "schooldata/AtomicFile.h"
#include "schooldata/XmlConstants.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Parsing keeps text and CDATA and drops comments, processing instructions
// and whitespace-only text, which the saved layout writes anew.
constexpr unsigned kParseOptions = pugi::parse_default;

// Reads 16-bit units and joins a high and low surrogate into one code point: D83D DE00 gives
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate becomes the replacement character,
// and a trailing odd byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    size_t i = 0;
    auto unit = [&](size_t at) -> char32_t {
        auto a = static_cast<unsigned char>(bytes[at]);
        auto b = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    while (i + 1 < bytes.size()) {
        char32_t c = unit(i);
        i += 2;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < bytes.size()) {
            char32_t low = unit(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = plat::kReplacementCharacter;
        plat::AppendUtf8(out, c);
    }
    return out;
}

// The encoding label of the declaration in lower case; "" when there is none.
std::string DeclaredEncoding(std::string_view bytes) {
    // The declaration is only recognised at the very start. The label sits between matching quotes
    // of either kind, so encoding='ISO-8859-1' gives "iso-8859-1".
    if (bytes.substr(0, 5) != "<?xml")
        return std::string();
    std::string_view decl = bytes.substr(0, bytes.find("?>"));
    size_t at = decl.find("encoding");
    if (at == std::string_view::npos)
        return std::string();
    at = decl.find_first_of("\"'", at);
    if (at == std::string_view::npos)
        return std::string();
    size_t end = decl.find(decl[at], at + 1);
    if (end == std::string_view::npos)
        return std::string();
    std::string label(decl.substr(at + 1, end - at - 1));
    for (char& c : label) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return label;
}

XmlLoadResult Failure(XmlLoadStatus status, std::string message) {
    XmlLoadResult result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

// pugixml parses without recursion, but the writer and later walks recurse.
bool TooDeep(pugi::xml_node root) {
    struct DepthWalker : pugi::xml_tree_walker {
        bool tooDeep = false;
        // depth() counts from the traversal's start. The first node deeper than kXmlMaxDepth stops
        // the walk and marks the tree.
        bool for_each(pugi::xml_node&) override {
            if (depth() <= kXmlMaxDepth)
                return true;
            tooDeep = true;
            return false;
        }
    } walker;
    root.traverse(walker);
    return walker.tooDeep;
}

void LineAndColumn(std::string_view text, ptrdiff_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    size_t end = std::min(text.size(), static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
}

}  // namespace

std::string DecodeXmlFileBytes(std::string_view bytes) {
    // A UTF-8 byte order mark followed by invalid UTF-8 is read as Windows-1252 instead.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        std::string_view rest = bytes.substr(3);
        return plat::IsValidUtf8(rest) ? std::string(rest) : plat::Cp1252ToUtf8(rest);
    }
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return Utf16ToUtf8(bytes.substr(2), true);
    std::string label = DeclaredEncoding(bytes);
    // Without a label XML means UTF-8, but a hand-edited file in the ANSI code
    // page is far more likely here than a broken UTF-8 file.
    if ((label.empty() || label == "utf-8" || label == "utf8") && plat::IsValidUtf8(bytes))
        return std::string(bytes);
    // Every other file is read as Windows-1252, including any that declare ISO-8859-1, and any
    // that declare UTF-8 or no encoding but fail the UTF-8 check.
    return plat::Cp1252ToUtf8(bytes);
}

XmlLoadResult LoadRootFromBytes(std::string_view bytes) {
    // The bound is checked here too, because bytes can arrive without passing through LoadRoot's
    // bounded read.
    if (bytes.size() > kXmlMaxFileBytes)
        return Failure(XmlLoadStatus::ParseError, "file too large");
    std::string text = DecodeXmlFileBytes(bytes);
    auto doc = std::make_shared<XmlDocumentState>();
    // The text is declared as UTF-8, so the parser ignores the encoding named in the declaration.
    // load_buffer copies the buffer, so text may go out of scope afterwards.
    pugi::xml_parse_result parsed = doc->tree.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed) {
        XmlLoadResult result = Failure(XmlLoadStatus::ParseError, parsed.description());
        LineAndColumn(text, parsed.offset, result.line, result.column);
        result.message += " at line " + std::to_string(result.line) + ", column " + std::to_string(result.column);
        return result;
    }
    // Only the top-level children are examined. Comments, processing instructions and the doctype
    // may stand beside the element, and whitespace-only text is already dropped by the parse
    // options.
    int elements = 0;
    for (pugi::xml_node child : doc->tree.children()) {
        if (child.type() == pugi::node_element)
            ++elements;
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return Failure(XmlLoadStatus::ParseError, "text outside the document element");
    }
    if (elements != 1)
        return Failure(XmlLoadStatus::ParseError, elements ? "more than one document element" : "no document element");
    pugi::xml_node element = doc->tree.document_element();
    if (TooDeep(element))
        return Failure(XmlLoadStatus::ParseError, "elements nested too deeply");
    if (kXmlRootTag != element.name())
        return Failure(XmlLoadStatus::WrongRoot, std::string("document element is <") + element.name() + ">, not <Root>");
    // The document element is stored in the shared state, and the returned node holds doc, so the
    // tree lives as long as any node handed out.
    doc->root = element;
    XmlLoadResult result;
    result.status = XmlLoadStatus::Ok;
    result.root = IXMLRootType(IXMLNode(doc, element));
    return result;
}

XmlLoadResult LoadRoot(const std::string& path) {
    std::string bytes;
    XmlLoadResult result;
    if (!plat::ReadWholeFile(path, bytes, kXmlMaxFileBytes)) {
        // errno is captured at once, before later calls can change it. A file that is too large
        // becomes a parse error and is still kept below, while a missing or unreadable file
        // returns at once with nothing kept.
        const int errorNumber = errno;
        if (errorNumber == EFBIG)
            result = Failure(XmlLoadStatus::ParseError, "file too large");
        else if (errorNumber == ENOENT || errorNumber == ENOTDIR)
            return Failure(XmlLoadStatus::NotFound, std::strerror(errorNumber));
        else
            return Failure(XmlLoadStatus::ReadError, std::strerror(errorNumber));
    } else {
        result = LoadRootFromBytes(bytes);
    }
    if (result.status == XmlLoadStatus::Ok) {
        // The file name is recorded only for a tree that loaded successfully.
        result.root.OwnerDocument().SetFileName(path);
        return result;
    }
    // Only parse failures and too-large files reach this point. An empty keptAs means no copy
    // could be made, and that case is logged as an error, not a warning.
    result.keptAs = KeepDamagedFile(path);
    if (result.keptAs.empty())
        LogError("XML file %s is damaged (%s); no copy could be kept", path.c_str(), result.message.c_str());
    else
        LogWarning("XML file %s is damaged (%s); kept a copy as %s", path.c_str(), result.message.c_str(),
                   result.keptAs.c_str());
    return result;
}

IXMLRootType NewRoot() {
    auto doc = std::make_shared<XmlDocumentState>();
    // The new Root element is marked modified from the start, unlike a tree that was loaded.
    doc->root = doc->tree.append_child(std::string(kXmlRootTag).c_str());
    doc->modified = true;
    return IXMLRootType(IXMLNode(doc, doc->root));
}
