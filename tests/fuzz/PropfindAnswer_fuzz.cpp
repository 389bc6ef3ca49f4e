// A WebDAV server's PROPFIND answer: whatever the server sends, the reader
// gives items or a refusal, and never a name that is more than one segment.
#include "webstore/PropfindAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<PropfindItem> items;
    if (!ParsePropfindAnswer(std::string_view(reinterpret_cast<const char*>(data), size), items)) return 0;
    for (const PropfindItem& item : items) {
        if (item.name.find('/') != std::string::npos || item.name == "..") std::abort();
        if (item.size < 0 || (item.folder && item.size != 0)) std::abort();
    }
    return 0;
}
