/*
 * Turns a PROPFIND multistatus answer into PropfindItems. pugixml parses the text, then each
 * response element gives its href path, its decoded last segment, and the folder flag and size
 * from its propstats with status 200. Elements are compared by local name, so any namespace prefix
 * matches. An item's path and name both come from the same RawPath of its href.
 */
#include "webstore/PropfindAnswer.h"

#include "webstore/WebWeaverAddress.h"

#include <charconv>
#include <utility>
#include <pugixml.hpp>

namespace {

// "D:href" gives "href"; a name without a colon is returned whole.
std::string_view LocalName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first element child with that local name, or an empty node (which tests false) when none
// matches.
pugi::xml_node Child(const pugi::xml_node& parent, std::string_view localName) {
    for (pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element && LocalName(child) == localName) return child;
    }
    return {};
}

std::string_view Trimmed(const char* text) {
    std::string_view view = text;
    const size_t first = view.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return view.substr(first, view.find_last_not_of(" \t\r\n") - first + 1);
}

// "HTTP/1.1 200 OK"
bool IsOkStatus(const pugi::xml_node& status) {
    // Only the three characters after the first blank are compared, so "HTTP/1.1 200 OK" passes
    // and a status without a blank fails.
    const std::string_view text = Trimmed(status.child_value());
    const size_t blank = text.find(' ');
    return blank != std::string_view::npos && text.substr(blank + 1, 3) == "200";
}

std::string_view RawPath(std::string_view href) {
    const size_t scheme = href.find("://");
    if (scheme != std::string_view::npos) {
        const size_t slash = href.find('/', scheme + 3);
        href = slash == std::string_view::npos ? std::string_view("/") : href.substr(slash);
    }
    const size_t query = href.find_first_of("?#");
    if (query != std::string_view::npos) href = href.substr(0, query);
    while (href.size() > 1 && href.back() == '/') href.remove_suffix(1);
    return href;
}

// The decoded last segment, or "" when it could not be a file name here.
std::string NameOf(std::string_view rawPath) {
    const size_t slash = rawPath.rfind('/');
    // The segment is split off before decoding, so an encoded "%2F" cannot split it; it is
    // rejected below, as is a decoded "%00". The root "/" has an empty last segment and so gives
    // "".
    const std::string name = PercentDecode(slash == std::string_view::npos ? rawPath : rawPath.substr(slash + 1));
    if (name.empty() || name == "." || name == "..") return {};
    // A session takes a backslash for a separator as well, as in stored settings.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return {};
    return name;
}

void ReadProperties(const pugi::xml_node& prop, PropfindItem& item) {
    const pugi::xml_node type = Child(prop, "resourcetype");
    if (type && Child(type, "collection")) item.folder = true;
    const pugi::xml_node length = Child(prop, "getcontentlength");
    if (!length) return;
    const std::string_view text = Trimmed(length.child_value());
    int64_t size = 0;
    // The size counts only when the digits fill the whole trimmed text and fit int64_t. "12abc",
    // "", "-1" and an overflowing number leave sizeKnown false.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error == std::errc() && end == text.data() + text.size() && size >= 0) {
        item.size = size;
        item.sizeKnown = true;
    }
}

}  // namespace

std::string NormalizedStorePath(std::string_view hrefOrAddress) {
    // Trailing slashes are removed again after decoding, because "/a/b%2F" decodes to "/a/b/" and
    // must end as "/a/b".
    std::string path = PercentDecode(RawPath(hrefOrAddress));
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool ParsePropfindAnswer(std::string_view xml, std::vector<PropfindItem>& items) {
    // Cleared first, so a false result leaves items empty.
    items.clear();
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size())) return false;
    const pugi::xml_node root = document.document_element();
    if (LocalName(root) != "multistatus") return false;

    for (pugi::xml_node response : root.children()) {
        if (response.type() != pugi::node_element || LocalName(response) != "response") continue;
        const pugi::xml_node href = Child(response, "href");
        const pugi::xml_node status = Child(response, "status");
        // A response with no status element is taken; one with a non-200 status, or with no href,
        // is skipped.
        if (!href || (status && !IsOkStatus(status))) continue;
        const std::string_view raw = RawPath(Trimmed(href.child_value()));
        PropfindItem item;
        item.path = NormalizedStorePath(raw);
        item.name = NameOf(raw);
        for (pugi::xml_node propstat : response.children()) {
            if (propstat.type() != pugi::node_element || LocalName(propstat) != "propstat") continue;
            const pugi::xml_node propStatus = Child(propstat, "status");
            // Unlike a response, a propstat without a status is ignored.
            if (!propStatus || !IsOkStatus(propStatus)) continue;
            if (const pugi::xml_node prop = Child(propstat, "prop")) ReadProperties(prop, item);
        }
        // A folder's size is cleared whatever getcontentlength said, so sizeKnown is true for
        // files only.
        if (item.folder) {
            item.size = 0;
            item.sizeKnown = false;
        }
        items.push_back(std::move(item));
    }
    return true;
}
