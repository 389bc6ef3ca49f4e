/*
 * Feeds arbitrary bytes as os-release text to the edition and value readers; results are dropped,
 * so only a crash fails.
 */
#include "platform/OsRelease.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    plat::EditionNameFrom(text);
    plat::OsReleaseValue(text, "PRETTY_NAME");
    return 0;
}
