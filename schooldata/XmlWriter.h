#pragma once
// The saved form of the system's XML files: the fixed ISO-8859-1 declaration,
// one element per line indented by two blanks per level, text-only elements on
// one line, "<X/>" for empty elements, CRLF after every line, and the bytes of
// Windows-1252 (the files have always been written in that code page).
// A character that Windows-1252 lacks is written as a numeric character
// reference so that no name is lost on a save; a character that XML cannot
// hold at all (most control characters, broken UTF-8) becomes "?", so that
// the file always loads again.

#include <optional>
#include <string>

#include <pugixml.hpp>

// The whole file for the element root. None when an element or attribute name
// cannot be written (not an XML name, or not in Windows-1252) or the tree is
// nested too deeply; writing it would give a file that no longer loads.
std::optional<std::string> WriteXmlFileBytes(pugi::xml_node root);
