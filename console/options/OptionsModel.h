#pragma once
// The values of the class options dialog, without widgets. Each control is
// bound by name to a class setting of the settings catalogue, which gives
// its type and its fallbacks (the locks to the system configuration,
// AutoAskName to the per-program settings, the WebWeaver and TIME for kids
// keys to the school and the per-program settings). Everything is read with
// its fallbacks and written back whole, so that the values shown, own or
// inherited, become the class's own.

#include "schooldata/SettingsCatalogue.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct OptionBinding {
    std::string_view control;  // the dialog's object name
    std::string_view setting;  // the catalogue's name
};

// In the order a save writes them: the locks from PC to internet, the
// switches, then the WebWeaver and the TIME for kids settings.
inline constexpr OptionBinding kOptionBindings[] = {
    {"cbPC", "Klasse/PcProtect"},
    {"cbPrinter", "Klasse/PrinterProtect"},
    {"cbSound", "Klasse/SoundProtect"},
    {"cbCD", "Klasse/CDRomProtect"},
    {"cbUSB", "Klasse/USBProtect"},
    {"cbInet", "Klasse/InetProtect"},
    {"cbUseProtect", "Klasse/UseProtect"},
    {"cbAutoAskName", "Klasse/AutoAskName"},
    {"edWebWeaverSrv", "Klasse/Config/WebWeaver/Server"},
    {"edWebWeaverUser", "Klasse/Config/WebWeaver/User"},
    {"edWebWeaverDir", "Klasse/Config/WebWeaver/Path"},
    {"cbUseWebWeaver", "Klasse/Config/UseWebWeaver"},
    {"edTfkServer", "Klasse/Config/TfK/Server"},
    {"cbUseTfK", "Klasse/Config/UseTfK"},
};

// Every binding names a class setting of the catalogue that is a switch or
// a text.
constexpr bool OptionBindingsAreCatalogued() {
    for (const OptionBinding& binding : kOptionBindings) {
        const size_t index = SettingIndex(binding.setting);
        if (index == kNoSetting) return false;
        const Setting& setting = kSettingCatalogue[index];
        if (setting.document != SettingDocument::Klasse || setting.type == SettingType::Int) return false;
    }
    return true;
}
static_assert(OptionBindingsAreCatalogued(), "an option is bound to no class setting");

// A switch's tick or an edit's text, by control name.
using OptionValue = std::variant<bool, std::string>;
using OptionValues = std::map<std::string, OptionValue, std::less<>>;

// The current class's values (the fallbacks' without a class).
OptionValues LoadOptions();

// Writes every given value to the current class in the order of the
// bindings (texts trimmed; a text with a fallback also seeds the school's
// and the program's defaults where they have none), then saves the school
// file and the per-program settings. False when there is no class or either
// file could not be written.
bool SaveOptions(const OptionValues& values);

// The stored form of a folder chosen in the class's store: its levels below
// the store's root joined by "\", as the school files keep it; nothing for a
// folder outside the store (an absolute path or one that climbs with "..").
std::optional<std::string> StoreFolderSetting(const std::string& chosen);
