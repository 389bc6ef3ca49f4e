// The INI reader takes files that other programs write (the station
// administration's import files): no input may crash it or make it hang.
#include "base/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Nothing after an end-of-file mark (Ctrl-Z) is read.
void CheckNoEndMark(std::string_view text) {
    if (text.find('\x1A') != std::string_view::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IniFile ini;
    ini.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& section : ini.SectionNames()) {
        CheckNoEndMark(section);
        for (const auto& key : ini.KeyNames(section)) {
            CheckNoEndMark(key);
            CheckNoEndMark(ini.ReadString(section, key, ""));
            (void)ini.ReadInteger(section, key, 0);
        }
    }
    (void)ini.ReadString("SYSLOG", "Ident", "x");
    return 0;
}
