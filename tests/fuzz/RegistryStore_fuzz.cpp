// The hive parser reads files that administrators edit by hand: whatever it
// accepts must write back to a file that reads as the same values.
#include "platform/RegistryFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    plat::RegistryDocument document;
    std::string error;
    if (!plat::ParseRegistryDocument(text, document, &error)) {
        if (error.empty() || !document.keys.empty()) std::abort();
        return 0;
    }
    // Key paths, and value names within a key, are unique without regard to
    // case: each is the first of its name.
    for (const plat::RegistryKey& key : document.keys) {
        if (document.FindKey(key.path) != &key) std::abort();
        for (const plat::RegistryValue& value : key.values) {
            if (key.FindValue(value.name) != &value) std::abort();
        }
    }
    const std::string written = plat::SerializeRegistryDocument(document);
    plat::RegistryDocument again;
    if (!plat::ParseRegistryDocument(written, again, &error)) std::abort();
    if (!(again == document)) std::abort();
    if (plat::SerializeRegistryDocument(again) != written) std::abort();
    return 0;
}
