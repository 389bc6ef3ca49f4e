#pragma once
// Settings read and written by element path below a node: "A/B/C" names a
// child A of the node, its child B and B's child C (the first of each name,
// exact case). Readers never create anything and fall back to their default;
// writers create what is missing. No function throws, and an empty node
// behaves as an empty tree.
//
// A write changes the document only when it can succeed as a whole: a path
// with an empty step ("/A", "A//B"), a step that is no XML name, or a step
// element that holds text (writing below it would mix text and elements)
// creates nothing. A trailing "/" is allowed and ignored.

#include "schooldata/XmlNode.h"

#include <cstdint>
#include <string>
#include <string_view>

IXMLNode XmlFindChild(const IXMLNode& node, std::string_view name);
IXMLNode XmlFindPath(const IXMLNode& node, std::string_view path);
IXMLNode XmlNodeByPath(const IXMLNode& node, std::string_view path);
bool XmlPathExists(const IXMLNode& node, std::string_view path);

std::string XmlReadString(const IXMLNode& node, std::string_view path, std::string_view defaultValue);
int32_t XmlReadInt(const IXMLNode& node, std::string_view path, int32_t defaultValue);
bool XmlReadBool(const IXMLNode& node, std::string_view path, bool defaultValue);

void XmlWriteString(const IXMLNode& node, std::string_view path, std::string_view value);
void XmlWriteInt(const IXMLNode& node, std::string_view path, int32_t value);
void XmlWriteBool(const IXMLNode& node, std::string_view path, bool value);

// True for "1", "on", "ein", "an", "j", "ja", "y", "yes" in any case, with
// blanks and control characters around them ignored; false for anything else.
bool XmlStrToBool(std::string_view text);
