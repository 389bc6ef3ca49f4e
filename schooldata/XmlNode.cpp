/*
 * Implements value handles on the elements of a shared pugixml tree, and the document object those
 * handles share. Every node operation locks the document's recursive mutex, so operations may call
 * one another and each nested call locks the same mutex again. For example, SetText calls
 * Writable, which calls IsAttached. Writes first pass Writable, which refuses detached handles,
 * and then MarkModified sets the shared flag. Deletion moves a subtree under a graveyard node
 * created on first use, and saving writes only the document element, so the graveyard never
 * reaches the bytes or the file.
 */
#include "schooldata/XmlNode.h"

#include "base/Logger.h"
#include "platform/TextCodec.h"
#include "schooldata/AtomicFile.h"
#include "schooldata/XmlWriter.h"

namespace {

using Lock = std::unique_lock<CCheckedRecursiveMutex>;

// A handle with no document gets an empty lock, so every accessor can lock first and test the
// handle afterwards.
Lock LockDoc(const std::shared_ptr<XmlDocumentState>& doc) {
    return doc ? Lock(doc->mutex) : Lock();
}

// Text joins both plain and CDATA children and skips comments and processing instructions.
bool IsTextNode(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Code point ranges of the XML 1.0 NameStartChar rule. A colon counts, so prefixed names such as
// "x:ROOM" pass.
bool IsNameStartChar(char32_t c) {
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Adds digits, '-', '.', U+00B7 and the combining ranges, which may follow the first character but
// not start a name: "1A" and "-A" fail, "A1" passes.
bool IsNameChar(char32_t c) {
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

}  // namespace

bool IsValidXmlName(std::string_view name) {
    // Invalid UTF-8 and the empty string are refused before decoding, so NextCodePoint only ever
    // sees valid sequences.
    if (name.empty() || !plat::IsValidUtf8(name))
        return false;
    size_t pos = 0;
    bool first = true;
    while (pos < name.size()) {
        char32_t c = plat::NextCodePoint(name, pos);
        if (first ? !IsNameStartChar(c) : !IsNameChar(c))
            return false;
        // The file declares ISO-8859-1, so a name's character must be one
        // that Windows-1252 and ISO-8859-1 both write as the same byte:
        // 0x80-0x9F ("€", "Œ") would be C1 controls to any other reader,
        // and a name cannot carry a character reference instead.
        if (c >= 0x80 && plat::CodePointToCp1252(c) < 0xA0)
            return false;
        first = false;
    }
    return true;
}

// Anything but an element collapses to the empty handle: a null document, a null node, or the
// document node itself, which is what Parent reaches from the document element.
IXMLNode::IXMLNode(std::shared_ptr<XmlDocumentState> doc, pugi::xml_node node)
    : doc_(std::move(doc)), node_(node) {
    if (!doc_ || node_.type() != pugi::node_element)
        *this = IXMLNode();
}

bool IXMLNode::IsAttached() const {
    auto lock = LockDoc(doc_);
    if (!*this)
        return false;
    // Climbs to the top-level node. A live element ends at doc_->root, while a deleted one ends at
    // the graveyard, which is also top-level, so the comparison tells the two apart.
    pugi::xml_node top = node_;
    while (top.parent() && top.parent().type() != pugi::node_document)
        top = top.parent();
    return top == doc_->root;
}

// Callers already hold the lock; IsAttached locks again, which the recursive mutex allows.
bool IXMLNode::Writable() const {
    return *this && IsAttached();
}

// There is no null check on doc_, because callers reach this only after Writable succeeded.
void IXMLNode::MarkModified() const {
    doc_->modified = true;
}

std::string IXMLNode::NodeName() const {
    auto lock = LockDoc(doc_);
    return *this ? std::string(node_.name()) : std::string();
}

// Splits at the first colon. A name without a colon is returned whole, and an empty handle gives
// "".
std::string IXMLNode::LocalName() const {
    std::string name = NodeName();
    size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

bool IXMLNode::HasChildElements() const {
    auto lock = LockDoc(doc_);
    if (!*this)
        return false;
    return static_cast<bool>(node_.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }));
}

std::optional<std::string> IXMLNode::Text() const {
    auto lock = LockDoc(doc_);
    if (!*this || HasChildElements())
        return std::nullopt;
    // An element with no children yields an empty string, not none. None is kept for an empty
    // handle or an element with child elements.
    std::string text;
    for (pugi::xml_node child : node_.children()) {
        if (IsTextNode(child))
            text += child.value();
    }
    return text;
}

bool IXMLNode::SetText(std::string_view text) {
    auto lock = LockDoc(doc_);
    if (!Writable() || HasChildElements())
        return false;
    // Only text nodes are left, and no handle ever points at one.
    node_.remove_children();
    // An empty text leaves the element with no children at all, so it is saved as an empty
    // element.
    if (!text.empty())
        node_.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
    MarkModified();
    return true;
}

bool IXMLNode::HasAttribute(std::string_view name) const {
    return Attribute(name).has_value();
}

std::optional<std::string> IXMLNode::Attribute(std::string_view name) const {
    auto lock = LockDoc(doc_);
    if (!*this)
        return std::nullopt;
    // pugixml needs a terminated string, hence the copy; the first attribute of that name is
    // taken.
    pugi::xml_attribute attr = node_.attribute(std::string(name).c_str());
    if (!attr)
        return std::nullopt;
    return std::string(attr.value());
}

bool IXMLNode::SetAttribute(std::string_view name, std::string_view value) {
    auto lock = LockDoc(doc_);
    if (!Writable() || !IsValidXmlName(name))
        return false;
    // An existing attribute keeps its position and is overwritten in place; a new one goes last.
    std::string key(name);
    pugi::xml_attribute attr = node_.attribute(key.c_str());
    if (!attr)
        attr = node_.append_attribute(key.c_str());
    attr.set_value(std::string(value).c_str());
    MarkModified();
    return true;
}

std::string IXMLNode::AttributeAutoCreate(std::string_view name) {
    auto lock = LockDoc(doc_);
    // An existing value is returned even from a detached handle, since only creating needs
    // Writable. A refused name yields "" with nothing created.
    if (std::optional<std::string> value = Attribute(name))
        return *value;
    if (Writable() && IsValidXmlName(name)) {
        node_.append_attribute(std::string(name).c_str());
        MarkModified();
    }
    return std::string();
}

int IXMLNode::ChildElementCount() const {
    auto lock = LockDoc(doc_);
    if (!*this)
        return 0;
    int count = 0;
    for (pugi::xml_node child : node_.children()) {
        if (child.type() == pugi::node_element)
            ++count;
    }
    return count;
}

IXMLNode IXMLNode::ChildElement(int index) const {
    auto lock = LockDoc(doc_);
    if (!*this || index < 0)
        return IXMLNode();
    // index counts element children only and is decremented past each one, so index 2 skips two
    // elements and returns the third. Past the end gives an empty handle.
    for (pugi::xml_node child : node_.children()) {
        if (child.type() == pugi::node_element && index-- == 0)
            return IXMLNode(doc_, child);
    }
    return IXMLNode();
}

std::vector<IXMLNode> IXMLNode::ChildElements() const {
    auto lock = LockDoc(doc_);
    std::vector<IXMLNode> result;
    if (!*this)
        return result;
    for (pugi::xml_node child : node_.children()) {
        if (child.type() == pugi::node_element)
            result.emplace_back(doc_, child);
    }
    return result;
}

IXMLNode IXMLNode::FindChild(std::string_view name) const {
    auto lock = LockDoc(doc_);
    if (!*this || name.empty())
        return IXMLNode();
    for (pugi::xml_node child : node_.children()) {
        if (child.type() == pugi::node_element && name == child.name())
            return IXMLNode(doc_, child);
    }
    return IXMLNode();
}

IXMLNode IXMLNode::ChildAutoCreate(std::string_view name) {
    auto lock = LockDoc(doc_);
    // The lookup and the append run under one lock, so two threads asking for the same missing
    // child cannot both append it.
    if (IXMLNode found = FindChild(name))
        return found;
    return AppendChild(name);
}

std::string IXMLNode::ChildTextAutoCreate(std::string_view name) {
    auto lock = LockDoc(doc_);
    // A child that holds elements has no text and reads as "". On a detached handle nothing is
    // created, and the result is also "".
    return ChildAutoCreate(name).Text().value_or(std::string());
}

bool IXMLNode::SetChildText(std::string_view name, std::string_view text) {
    auto lock = LockDoc(doc_);
    return ChildAutoCreate(name).SetText(text);
}

IXMLNode IXMLNode::AppendChild(std::string_view name) {
    return InsertChildBefore(name, IXMLNode());
}

IXMLNode IXMLNode::InsertChildBefore(std::string_view name, const IXMLNode& before) {
    auto lock = LockDoc(doc_);
    if (!Writable() || !IsValidXmlName(name))
        return IXMLNode();
    std::string key(name);
    pugi::xml_node created;
    // A before handle that is empty, or is not a child of this element (for example one already
    // moved to the graveyard), turns this into an append.
    if (before && before.node_.parent() == node_)
        created = node_.insert_child_before(key.c_str(), before.node_);
    else
        created = node_.append_child(key.c_str());
    if (!created)
        return IXMLNode();
    MarkModified();
    return IXMLNode(doc_, created);
}

bool IXMLNode::RemoveChild(const IXMLNode& child) {
    auto lock = LockDoc(doc_);
    if (!Writable() || !child || child.node_.parent() != node_)
        return false;
    // The graveyard is a second top-level element of the pugixml document, created once.
    // append_move keeps the subtree's memory, so handles into it stay valid and become detached.
    if (!doc_->graveyard) {
        doc_->graveyard = doc_->tree.append_child(pugi::node_element);
        doc_->graveyard.set_name("graveyard");
    }
    if (!doc_->graveyard.append_move(child.node_))
        return false;
    MarkModified();
    return true;
}

IXMLNode IXMLNode::Parent() const {
    auto lock = LockDoc(doc_);
    if (!*this)
        return IXMLNode();
    // The document element's parent is the document node, which the constructor turns into an
    // empty handle. The graveyard is hidden the same way. Handles below a deleted element still
    // get their real parents.
    pugi::xml_node parent = node_.parent();
    if (parent == doc_->graveyard)
        return IXMLNode();
    return IXMLNode(doc_, parent);
}

IXMLDocument IXMLNode::OwnerDocument() const {
    return IXMLDocument(doc_);
}

std::string IXMLDocument::FileName() const {
    auto lock = LockDoc(doc_);
    return doc_ ? doc_->fileName : std::string();
}

void IXMLDocument::SetFileName(const std::string& path) {
    auto lock = LockDoc(doc_);
    if (doc_)
        doc_->fileName = path;
}

bool IXMLDocument::Modified() const {
    auto lock = LockDoc(doc_);
    return doc_ && doc_->modified;
}

void IXMLDocument::SetModified(bool modified) {
    auto lock = LockDoc(doc_);
    if (doc_)
        doc_->modified = modified;
}

IXMLNode IXMLDocument::DocumentElement() const {
    auto lock = LockDoc(doc_);
    return doc_ ? IXMLNode(doc_, doc_->root) : IXMLNode();
}

std::optional<std::string> IXMLDocument::SaveToBytes() const {
    auto lock = LockDoc(doc_);
    if (!doc_ || !doc_->root)
        return std::nullopt;
    // Only doc_->root is written, so the graveyard subtree never appears in the saved bytes.
    return WriteXmlFileBytes(doc_->root);
}

bool IXMLDocument::SaveToFile(const std::string& path) const {
    // The lock is taken inside SaveToBytes and released before the file write, so no lock is held
    // during disk I/O. Neither the modified flag nor the file name changes here.
    std::optional<std::string> bytes = SaveToBytes();
    if (!bytes) {
        LogError("XML save %s: the document cannot be written as XML", path.c_str());
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(path, *bytes, &error)) {
        LogError("XML save %s failed: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}
