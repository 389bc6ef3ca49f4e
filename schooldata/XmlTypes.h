#pragma once
// The typed view of the school tree: Root / Data / Schulen / Schule /
// Klassen / Klasse / Schueler and the lesser lists. Each type is a handle on
// one element (see XmlNode.h for lifetime and deletion).
//
// Reading through the typed view creates what it reads: a missing child
// element is appended empty as the last child, a missing attribute is
// appended with the empty value, and the document is marked modified, so that
// the next save writes the complete shape. Values cross the view as UTF-8 text.

#include "schooldata/XmlNode.h"

#include <string>
#include <string_view>

// Items of one tag among an element's children. The list's element is the
// wrapper (Schulen, Klassen ...) or, for the lists without a wrapper, the
// parent itself (the Schueler of a Klasse, the PCs of a Room).
class XmlCollectionBase : public IXMLNode {
public:
    int Count() const;
    // Delete by index (0-based); false when out of range.
    bool Delete(int index);
    void Clear();

protected:
    XmlCollectionBase() = default;
    XmlCollectionBase(IXMLNode node, std::string_view itemTag) : IXMLNode(std::move(node)), itemTag_(itemTag) {}

    IXMLNode ItemNode(int index) const;  // empty when out of range
    IXMLNode AddNode();
    IXMLNode InsertNode(int index);  // before the item at index; at the end past the last

private:
    std::string_view itemTag_;  // always a literal
};

template <class Item>
class XmlNodeCollection : public XmlCollectionBase {
public:
    Item GetItem(int index) const { return Item(ItemNode(index)); }
    Item Add() { return Item(AddNode()); }
    Item Insert(int index) { return Item(InsertNode(index)); }

protected:
    using XmlCollectionBase::XmlCollectionBase;
};

#define ORV_XML_TYPE(Type)   \
    Type() = default;        \
    explicit Type(IXMLNode node)
#define ORV_XML_TEXT(Name)                                              \
    std::string Get##Name() { return ChildTextAutoCreate(#Name); }      \
    void Set##Name(std::string_view value) { SetChildText(#Name, value); }
#define ORV_XML_ATTR(Name, attr)                                       \
    std::string Get##Name() { return AttributeAutoCreate(attr); }      \
    void Set##Name(std::string_view value) { SetAttribute(attr, value); }

class IXMLChangeHistoryType : public IXMLNode {
public:
    ORV_XML_TYPE(IXMLChangeHistoryType) : IXMLNode(std::move(node)) {}
    ORV_XML_ATTR(Name, "name")
    ORV_XML_ATTR(Dt, "dt")
};

// Every element type below starts with its two change records.
class XmlRecordBase : public IXMLNode {
public:
    IXMLChangeHistoryType Created() { return IXMLChangeHistoryType(ChildAutoCreate("Created")); }
    IXMLChangeHistoryType LastChanges() { return IXMLChangeHistoryType(ChildAutoCreate("LastChanges")); }

protected:
    XmlRecordBase() = default;
    explicit XmlRecordBase(IXMLNode node) : IXMLNode(std::move(node)) {}
};

class IXMLMemberType : public XmlRecordBase {
public:
    ORV_XML_TYPE(IXMLMemberType) : XmlRecordBase(std::move(node)) {}
    ORV_XML_ATTR(Name, "name")
    ORV_XML_ATTR(Vorname, "vorname")
    ORV_XML_ATTR(Login, "login")
    ORV_XML_TEXT(Password)
    ORV_XML_TEXT(Birthday)
    ORV_XML_TEXT(Gruppe1)
    ORV_XML_TEXT(Gruppe2)
    ORV_XML_TEXT(Info)
};

class IXMLPCType : public XmlRecordBase {
public:
    ORV_XML_TYPE(IXMLPCType) : XmlRecordBase(std::move(node)) {}
    ORV_XML_ATTR(Name, "name")
    ORV_XML_ATTR(Mac, "mac")
    ORV_XML_TEXT(Info)
};

// The Schueler of a Klasse, directly inside it.
class IXMLMemberTypeList : public XmlNodeCollection<IXMLMemberType> {
public:
    ORV_XML_TYPE(IXMLMemberTypeList) : XmlNodeCollection(std::move(node), "Schueler") {}
};

// The PCs of a Room, directly inside it.
class IXMLPCTypeList : public XmlNodeCollection<IXMLPCType> {
public:
    ORV_XML_TYPE(IXMLPCTypeList) : XmlNodeCollection(std::move(node), "PC") {}
};

class IXMLLehrerType : public XmlNodeCollection<IXMLMemberType> {
public:
    ORV_XML_TYPE(IXMLLehrerType) : XmlNodeCollection(std::move(node), "Lehrer") {}
};

class IXMLSchuelerType : public XmlNodeCollection<IXMLMemberType> {
public:
    ORV_XML_TYPE(IXMLSchuelerType) : XmlNodeCollection(std::move(node), "Schueler") {}
};

class IXMLPCsType : public XmlNodeCollection<IXMLPCType> {
public:
    ORV_XML_TYPE(IXMLPCsType) : XmlNodeCollection(std::move(node), "PC") {}
};

class IXMLRoomType : public XmlRecordBase {
public:
    ORV_XML_TYPE(IXMLRoomType) : XmlRecordBase(std::move(node)) {}
    ORV_XML_ATTR(Name, "name")
    ORV_XML_TEXT(Info)
    IXMLPCTypeList PC() { return IXMLPCTypeList(*this); }
};

class IXMLRoomsType : public XmlNodeCollection<IXMLRoomType> {
public:
    ORV_XML_TYPE(IXMLRoomsType) : XmlNodeCollection(std::move(node), "Room") {}
};

class IXMLKlasseType : public XmlRecordBase {
public:
    ORV_XML_TYPE(IXMLKlasseType) : XmlRecordBase(std::move(node)) {}
    ORV_XML_ATTR(Name, "name")
    ORV_XML_TEXT(Austeilen1)
    ORV_XML_TEXT(Austeilen2)
    ORV_XML_TEXT(Zurueckgeben)
    ORV_XML_TEXT(Einsammeln)
    ORV_XML_TEXT(Share)
    ORV_XML_TEXT(Info)
    IXMLMemberTypeList Schueler() { return IXMLMemberTypeList(*this); }
};

class IXMLKlassenType : public XmlNodeCollection<IXMLKlasseType> {
public:
    ORV_XML_TYPE(IXMLKlassenType) : XmlNodeCollection(std::move(node), "Klasse") {}
};

class IXMLSchuleType : public XmlRecordBase {
public:
    ORV_XML_TYPE(IXMLSchuleType) : XmlRecordBase(std::move(node)) {}
    ORV_XML_ATTR(Name, "name")
    ORV_XML_TEXT(Info)
    ORV_XML_TEXT(Strasse)
    ORV_XML_TEXT(Plz)
    ORV_XML_TEXT(Ort)
    ORV_XML_TEXT(Internet)
    ORV_XML_TEXT(Kontakt)
    ORV_XML_TEXT(Email)
    ORV_XML_TEXT(Phone)
    ORV_XML_TEXT(Fax)
    IXMLLehrerType Auditors() { return IXMLLehrerType(ChildAutoCreate("Auditors")); }
    IXMLSchuelerType Members() { return IXMLSchuelerType(ChildAutoCreate("Members")); }
    IXMLPCsType PCs() { return IXMLPCsType(ChildAutoCreate("PCs")); }
    IXMLRoomsType Rooms() { return IXMLRoomsType(ChildAutoCreate("Rooms")); }
    IXMLKlassenType Klassen() { return IXMLKlassenType(ChildAutoCreate("Klassen")); }
};

class IXMLSchulenType : public XmlNodeCollection<IXMLSchuleType> {
public:
    ORV_XML_TYPE(IXMLSchulenType) : XmlNodeCollection(std::move(node), "Schule") {}
};

class IXMLDataType : public IXMLNode {
public:
    ORV_XML_TYPE(IXMLDataType) : IXMLNode(std::move(node)) {}
    IXMLSchulenType Schulen() { return IXMLSchulenType(ChildAutoCreate("Schulen")); }
};

// Free-form settings, read and written by path (XmlTools.h).
class IXMLConfigType : public IXMLNode {
public:
    ORV_XML_TYPE(IXMLConfigType) : IXMLNode(std::move(node)) {}
};

class IXMLRootType : public IXMLNode {
public:
    ORV_XML_TYPE(IXMLRootType) : IXMLNode(std::move(node)) {}
    IXMLConfigType Config() { return IXMLConfigType(ChildAutoCreate("Config")); }
    IXMLDataType Data() { return IXMLDataType(ChildAutoCreate("Data")); }
};

#undef ORV_XML_TYPE
#undef ORV_XML_TEXT
#undef ORV_XML_ATTR
