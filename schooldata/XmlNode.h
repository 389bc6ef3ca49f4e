#pragma once
// Handles on the elements of one XML document (settings documents, the system
// configuration, school files).
//
// Lifetime. A handle is a value: a shared reference to its document's state
// plus a pugixml node. Copies share the document, so a document lives as long
// as any handle into it, and a handle never outlives its nodes' memory.
//
// Deletion. pugixml frees a removed node at once, which would leave every
// handle still pointing at it dangling (the school data keeps handles to the
// current school and class while elements are deleted). So nothing is ever
// freed while the document lives: a deleted element is moved, with its
// subtree, under a hidden "graveyard" node that is a second top-level node of
// the same pugixml document and is never saved. A handle whose element has
// been moved there is detached: it still reads the values it had, but it is
// frozen - nothing is created, written or deleted through it and it never
// touches the modified flag, because nothing done to it could reach a file.
// The memory of deleted elements is returned when the document is released.
//
// Threads. The server thread and the main thread both use the school file and
// the configuration documents, and even reading may add elements. Every
// operation takes the document's recursive mutex for its own duration only,
// so no lock is ever held across a call into other code. Its place in the
// lock order is in base/LockDiscipline.h.
//
// Every operation on an empty handle is a no-op that returns "", 0, false or
// an empty handle; nothing here throws.

#include "base/LockDiscipline.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

// Shared state of one document. Used through IXMLNode and IXMLDocument only.
struct XmlDocumentState {
    CCheckedRecursiveMutex mutex{lockcheck::Place::Document};  // guards everything below and the tree
    pugi::xml_document tree;
    pugi::xml_node root;       // the document element
    pugi::xml_node graveyard;  // created on the first deletion
    std::string fileName;
    bool modified = false;
};

class IXMLDocument;

class IXMLNode {
public:
    IXMLNode() = default;
    IXMLNode(std::shared_ptr<XmlDocumentState> doc, pugi::xml_node node);

    explicit operator bool() const { return doc_ && node_; }
    bool operator==(const IXMLNode& other) const { return node_ == other.node_; }

    // False once the element (or one of its ancestors) has been deleted.
    bool IsAttached() const;

    std::string NodeName() const;
    // The name after a namespace prefix ("x:ROOM" gives "ROOM").
    std::string LocalName() const;

    // The element's text; none when it holds child elements (it then has no
    // single text) or the handle is empty.
    std::optional<std::string> Text() const;
    // Replaces the text. False, with nothing changed, when the element holds
    // child elements or the handle is empty or detached.
    bool SetText(std::string_view text);
    bool HasChildElements() const;

    bool HasAttribute(std::string_view name) const;
    std::optional<std::string> Attribute(std::string_view name) const;
    // Sets or appends the attribute. False for an invalid name.
    bool SetAttribute(std::string_view name, std::string_view value);
    // The attribute's value; a missing attribute is appended empty first.
    std::string AttributeAutoCreate(std::string_view name);

    int ChildElementCount() const;
    IXMLNode ChildElement(int index) const;
    std::vector<IXMLNode> ChildElements() const;
    // The first child element with exactly this name; never creates.
    IXMLNode FindChild(std::string_view name) const;
    // As FindChild, but a missing child is appended empty as the last child.
    IXMLNode ChildAutoCreate(std::string_view name);
    // Text of the child; a missing child is appended empty first.
    std::string ChildTextAutoCreate(std::string_view name);
    bool SetChildText(std::string_view name, std::string_view text);

    // A new empty element as the last child. Empty for an invalid name.
    IXMLNode AppendChild(std::string_view name);
    // A new empty element placed before the child element before (appended
    // when before is empty).
    IXMLNode InsertChildBefore(std::string_view name, const IXMLNode& before);
    // Deletes a child element (see the header comment). False when child is
    // not a child element of this element.
    bool RemoveChild(const IXMLNode& child);

    IXMLNode Parent() const;
    IXMLDocument OwnerDocument() const;

    // Access for the document layer and the typed view.
    const std::shared_ptr<XmlDocumentState>& DocState() const { return doc_; }
    pugi::xml_node RawNode() const { return node_; }

protected:
    // Caller holds the mutex.
    bool Writable() const;
    void MarkModified() const;

    std::shared_ptr<XmlDocumentState> doc_;
    pugi::xml_node node_;
};

// The document that owns a node: its file name and modified flag.
class IXMLDocument {
public:
    IXMLDocument() = default;
    explicit IXMLDocument(std::shared_ptr<XmlDocumentState> doc) : doc_(std::move(doc)) {}

    explicit operator bool() const { return static_cast<bool>(doc_); }

    std::string FileName() const;
    void SetFileName(const std::string& path);
    // Set by every change of the tree; a save does not clear it.
    bool Modified() const;
    void SetModified(bool modified);

    IXMLNode DocumentElement() const;

    // The saved form (declaration, CRLF, Windows-1252); none when the tree
    // cannot be written as well-formed XML.
    std::optional<std::string> SaveToBytes() const;
    // Replaces the file whole and safely; false on any error, the old file
    // then stays as it was.
    bool SaveToFile(const std::string& path) const;

private:
    std::shared_ptr<XmlDocumentState> doc_;
};

// True when name is an XML name that the saved file can hold as it declares
// itself (ISO-8859-1): characters that Windows-1252 writes as 0x80-0x9F, such
// as "€" and "Œ", are refused, because every other XML reader takes those
// bytes for control characters and refuses the file.
bool IsValidXmlName(std::string_view name);
