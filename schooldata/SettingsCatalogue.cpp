/*
 * Resolves catalogue entries to the XML elements that hold them and reads them along their
 * fallback chains, while writes go to the entry's own element only. Bool and Int reads stop at the
 * first place whose element is present. Text reads stop at the first non-empty value. Both kinds
 * of read end at the chain's last place and its default. Lock types 1 to 6 map to class entries,
 * and the fallbacks of those entries are the system locks.
 */
#include "schooldata/SettingsCatalogue.h"

#include "schooldata/ConfigFiles.h"
#include "schooldata/XmlTools.h"

#include <array>

namespace {

// By lock type 1 to 6.
constexpr std::array<const Setting*, 6> kClassLocks = {
    &CataloguedSetting("Klasse/PcProtect"),    &CataloguedSetting("Klasse/PrinterProtect"),
    &CataloguedSetting("Klasse/SoundProtect"), &CataloguedSetting("Klasse/CDRomProtect"),
    &CataloguedSetting("Klasse/USBProtect"),   &CataloguedSetting("Klasse/InetProtect"),
};

bool DefaultBool(const Setting& setting) { return setting.defaultValue == "1"; }

// Walks the chain to the place that decides. A Bool or Int is decided where
// its element exists; the last place decides in any case.
const Setting& DecidingPlace(const Setting& setting, const SettingScope& scope, IXMLNode& element) {
    const Setting* place = &setting;
    for (;;) {
        // element is an out parameter, left at the returned place's element. Example:
        // Klasse/PcProtect without a current class passes on to System/PcProtect, the last place.
        // That place decides from the system configuration, or by its default "0" when that
        // document is not loaded.
        element = SettingsElement(place->document, scope);
        const Setting* next = FallbackOf(*place);
        // The loop ends because the header's static_assert proves that every chain in the table
        // reaches an entry without a fallback.
        if (!next || (element && XmlPathExists(element, place->path))) return *place;
        place = next;
    }
}

const Setting& LastPlace(const Setting& setting) {
    const Setting* place = &setting;
    while (const Setting* next = FallbackOf(*place)) place = next;
    return *place;
}

}  // namespace

const Setting* ClassLockSetting(int lockType) {
    // Example: 5 gives kClassLocks[4], Klasse/USBProtect; 0 or 7 give null.
    if (lockType < 1 || lockType > static_cast<int>(kClassLocks.size())) return nullptr;
    return kClassLocks[static_cast<size_t>(lockType - 1)];
}

const Setting* SystemLockSetting(int lockType) {
    const Setting* classLock = ClassLockSetting(lockType);
    // Example: 1 gives the fallback of Klasse/PcProtect, which is System/PcProtect.
    return classLock ? FallbackOf(*classLock) : nullptr;
}

std::span<const Setting> SettingCatalogue() { return kSettingCatalogue; }

const Setting* FindSetting(std::string_view name) {
    const size_t index = SettingIndex(name);
    return index == kNoSetting ? nullptr : &kSettingCatalogue[index];
}

const Setting* FallbackOf(const Setting& setting) {
    return setting.fallback.empty() ? nullptr : FindSetting(setting.fallback);
}

IXMLNode SettingsElement(SettingDocument document, const SettingScope& scope) {
    // System and Local ignore the scope; the other documents return the caller's node, which may
    // be empty.
    switch (document) {
        case SettingDocument::System: return GetSystemConfigNode();
        case SettingDocument::Local: return GetConfigNode();
        case SettingDocument::Klasse: return scope.klasse;
        case SettingDocument::Schule: return scope.schule;
        case SettingDocument::Room: return scope.room;
    }
    return {};
}

bool SettingExists(const Setting& setting, const SettingScope& scope) {
    const IXMLNode element = SettingsElement(setting.document, scope);
    return element && XmlPathExists(element, setting.path);
}

bool ReadSettingBool(const Setting& setting, const SettingScope& scope) {
    IXMLNode element;
    const Setting& place = DecidingPlace(setting, scope, element);
    // An empty element here means the last place's document is not loaded, so that place's default
    // is used.
    return element ? XmlReadBool(element, place.path, DefaultBool(place)) : DefaultBool(place);
}

int32_t ReadSettingInt(const Setting& setting, const SettingScope& scope) {
    IXMLNode element;
    const Setting& place = DecidingPlace(setting, scope, element);
    return element ? XmlReadInt(element, place.path, SettingDefaultInt(place)) : SettingDefaultInt(place);
}

std::string ReadSettingText(const Setting& setting, const SettingScope& scope) {
    return ReadSettingTextOr(setting, LastPlace(setting).defaultValue, scope);
}

std::string ReadSettingTextOr(const Setting& setting, std::string_view defaultValue, const SettingScope& scope) {
    // A text is decided by the first non-empty value; the last place reads
    // with the default.
    for (const Setting* place = &setting;; place = FallbackOf(*place)) {
        const IXMLNode element = SettingsElement(place->document, scope);
        // The passed default applies only at this last place, also when its element is present but
        // the path is missing.
        if (!FallbackOf(*place))
            return element ? XmlReadString(element, place->path, defaultValue) : std::string(defaultValue);
        // An empty element or empty stored text passes on to the fallback, so writing "" at class
        // level lets the school's value show through.
        if (element) {
            std::string value = XmlReadString(element, place->path, "");
            if (!value.empty()) return value;
        }
    }
}

void WriteSettingBool(const Setting& setting, bool value, const SettingScope& scope) {
    XmlWriteBool(SettingsElement(setting.document, scope), setting.path, value);
}

void WriteSettingInt(const Setting& setting, int32_t value, const SettingScope& scope) {
    XmlWriteInt(SettingsElement(setting.document, scope), setting.path, value);
}

void WriteSettingText(const Setting& setting, std::string_view value, const SettingScope& scope) {
    XmlWriteString(SettingsElement(setting.document, scope), setting.path, value);
}
