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
        if (item.name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) std::abort();
        if (item.name == "." || item.name == "..") std::abort();
        if (item.size < 0 || (item.folder && item.size != 0)) std::abort();
    }
    return 0;
}
