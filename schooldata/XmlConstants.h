#pragma once
// Fixed texts and bounds of the system's XML files, shared by the document
// model, the settings functions and the configuration files.

#include <cstddef>
#include <string_view>

// Every saved file starts with this line, whatever the file declared when it
// was read.
inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
inline constexpr std::string_view kXmlLineEnd = "\r\n";

// The file written when a settings document is created.
inline constexpr std::string_view kXmlDefaultConfigTemplate =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config>\r\n  </Config>\r\n</Root>\r\n";

inline constexpr std::string_view kXmlRootTag = "Root";
inline constexpr std::string_view kXmlBadSuffix = ".bad";

// School files are small (a thousand students is about 200 KB). The bounds keep
// a hostile or broken file on a USB stick from exhausting memory or stack.
inline constexpr size_t kXmlMaxFileBytes = 64u * 1024u * 1024u;
inline constexpr int kXmlMaxDepth = 256;
