/*
 * Moves option values between the widget-free map and the current class's school data, and turns a
 * folder chosen in the store into the form that is stored. Loading works without a class through
 * the fallbacks, but saving needs one.
 */
#include "console/options/OptionsModel.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"

OptionValues LoadOptions() {
    OptionValues values;
    TKemXml* xml = glbKemXml;
    for (const OptionBinding& binding : kOptionBindings) {
        const Setting& setting = *FindSetting(binding.setting);
        OptionValue value;
        // The catalogue's type decides how each value is loaded. The header's static_assert
        // ensures each binding names a catalogued switch or text.
        if (setting.type == SettingType::Bool)
            value = xml ? xml->ReadBool(setting) : ReadSettingBool(setting);
        else
            value = xml ? xml->ReadText(setting) : ReadSettingText(setting);
        values.emplace(binding.control, std::move(value));
    }
    return values;
}

bool SaveOptions(const OptionValues& values) {
    TKemXml* xml = glbKemXml;
    if (xml == nullptr || !xml->CurrentKlasse()) {
        LogError("SaveOptions: no current class");
        return false;
    }
    for (const OptionBinding& binding : kOptionBindings) {
        const auto found = values.find(binding.control);
        if (found == values.end()) continue;
        const Setting& setting = *FindSetting(binding.setting);
        // On saving, the type held in the map decides how the value is written, not the catalogue.
        if (const bool* on = std::get_if<bool>(&found->second))
            xml->WriteBool(setting, *on);
        else
            xml->SeedText(setting, Trim(std::get<std::string>(found->second)));
    }
    // Both saves run before either result is checked, so the program settings are written even
    // when the school file fails.
    const bool schoolSaved = xml->Save();
    const bool settingsSaved = SaveConfig();
    if (!schoolSaved) LogError("SaveOptions: the school file was not saved");
    if (!settingsSaved) LogError("SaveOptions: the program settings were not saved");
    return schoolSaved && settingsSaved;
}

std::optional<std::string> StoreFolderSetting(const std::string& chosen) {
    // A path starting with a separator is rejected as absolute.
    if (!chosen.empty() && (chosen[0] == '/' || chosen[0] == '\\')) return std::nullopt;
    std::string stored;
    size_t start = 0;
    // Parts are split on either separator. Empty and "." parts are dropped, and ".." rejects the
    // whole path. For example "a/./b\c/" gives "a\b\c" and "a/../b" gives nothing. An empty path
    // gives an empty string, not nothing.
    while (start <= chosen.size()) {
        size_t end = chosen.find_first_of("/\\", start);
        if (end == std::string::npos) end = chosen.size();
        const std::string part = chosen.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") stored += (stored.empty() ? "" : "\\") + part;
        start = end + 1;
    }
    return stored;
}
