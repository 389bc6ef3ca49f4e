// Feeds arbitrary bytes as a link file in a class folder, which other users
// may have put there. Checks: a target is a local path (starts with "/"),
// holds no zero byte, and is never longer than the text it came from.

#include "console/files/DesktopLinkParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto target = ParseDesktopLink(text);
    if (!target) return 0;
    Check(!target->empty() && target->front() == '/');
    Check(target->find('\0') == std::string::npos);
    Check(target->size() <= text.size());
    return 0;
}
