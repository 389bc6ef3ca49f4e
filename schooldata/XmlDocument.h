#pragma once
// Loading and creating the system's XML documents. Errors are results, never
// exceptions: the callers decide what the user is told.

#include "schooldata/XmlTypes.h"

#include <string>
#include <string_view>

enum class XmlLoadStatus {
    Ok,
    NotFound,    // the file does not exist
    ReadError,   // it exists but cannot be read
    ParseError,  // not well-formed XML (an empty file included), or too large or deep
    WrongRoot,   // well-formed, but the document element is not named "Root"
};

struct XmlLoadResult {
    IXMLRootType root;  // set only for Ok
    XmlLoadStatus status = XmlLoadStatus::NotFound;
    std::string message;  // what went wrong, for the log and the error box
    int line = 0;         // of a parse error, 1-based
    int column = 0;
    // A file that failed to parse, or has the wrong document element, is
    // copied to "<path>.bad" before anything can overwrite it; the copy's path.
    std::string keptAs;
};

// The document of a file, with its file name set to path and not modified.
XmlLoadResult LoadRoot(const std::string& path);

// The same from bytes that would be a file's contents: no file name, no copy.
XmlLoadResult LoadRootFromBytes(std::string_view bytes);

// An empty document holding only the Root element, modified (so that its first
// save writes it) and without a file name.
IXMLRootType NewRoot();

// A file's bytes as UTF-8 for the parser. The files are declared ISO-8859-1
// but were always written in the Windows ANSI code page, so that label (and
// every label but UTF-8) decodes as Windows-1252; a byte order mark, or a
// UTF-8 label on valid UTF-8, decodes as Unicode.
std::string DecodeXmlFileBytes(std::string_view bytes);
