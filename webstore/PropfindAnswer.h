#pragma once
// Reading a WebDAV server's answer to PROPFIND (a 207 multistatus document):
// one item per resource with its path, whether it is a folder and its size.
// The answer comes from the network, so nothing in it is trusted: a name that
// would not be one path segment is reported as unusable rather than passed on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PropfindItem {
    std::string path;   // the href's path, percent-decoded, without a trailing "/"
    std::string name;   // its last segment, decoded; "" when unusable as a name
    bool folder = false;
    int64_t size = 0;   // getcontentlength; 0 when absent
    bool sizeKnown = false;  // a file whose getcontentlength was given
};

// False when the text is not XML or its root is not a multistatus element.
// Elements are matched by local name, whatever prefix the server gives the
// DAV namespace; only properties reported with status 200 count.
bool ParsePropfindAnswer(std::string_view xml, std::vector<PropfindItem>& items);

// The path part of an href or address ("https://host/a/b" -> "/a/b"), decoded,
// without a trailing "/": the form in which two spellings of one resource compare equal.
std::string NormalizedStorePath(std::string_view hrefOrAddress);
