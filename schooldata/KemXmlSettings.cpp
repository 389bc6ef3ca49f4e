// The class settings of TKemXml: entries of the settings catalogue read and
// written in the scope of the current class and school.
#include "schooldata/KemXml.h"

#include "schooldata/SettingsCatalogue.h"

#include <string>

namespace {

using Guard = std::lock_guard<CCheckedRecursiveMutex>;

// Class locks sit under the Klasse/ path of the catalogue; an unknown key gives nullptr, so
// GetClassLock reads false and SetClassLock writes nothing.
const Setting* ClassLockByKey(const std::string& key) { return FindSetting("Klasse/" + key); }

}  // namespace

const char* LockSettingKey(int lockType) {
    // An unknown lockType gives an empty string rather than nullptr.
    const Setting* setting = ClassLockSetting(lockType);
    // The paths are string literals, so their data ends in a NUL.
    return setting ? setting->path.data() : "";
}

bool GetSystemLockDefault(const std::string& key) {
    // Reads the class lock's fallback setting without any scope; false when the key is unknown or
    // the lock has no fallback.
    const Setting* classLock = ClassLockByKey(key);
    const Setting* systemLock = classLock ? FallbackOf(*classLock) : nullptr;
    return systemLock && ReadSettingBool(*systemLock);
}

// The room part is empty, so reads and writes go to the current class and school; callers hold
// m_Lock.
SettingScope TKemXml::Scope() const { return SettingScope{m_Klasse, m_Schule, IXMLNode()}; }

// Takes the lock that Scope itself does not, so the class and school nodes are read together.
SettingScope TKemXml::CurrentSettingScope() {
    Guard guard(m_Lock);
    return Scope();
}

bool TKemXml::ReadBool(const Setting& setting) {
    Guard guard(m_Lock);
    return ReadSettingBool(setting, Scope());
}

std::string TKemXml::ReadText(const Setting& setting) {
    Guard guard(m_Lock);
    return ReadSettingText(setting, Scope());
}

void TKemXml::WriteBool(const Setting& setting, bool value) {
    Guard guard(m_Lock);
    WriteSettingBool(setting, value, Scope());
}

// The first value given for a class becomes the school's and the program's
// default where those have none yet.
void TKemXml::SeedText(const Setting& setting, const std::string& value) {
    Guard guard(m_Lock);
    const SettingScope scope = Scope();
    WriteSettingText(setting, value, scope);
    // An empty value still clears the class entry but never seeds the fallbacks.
    if (value.empty())
        return;
    const Setting* school = FallbackOf(setting);
    if (!school)
        return;
    // The school is seeded only when it has no entry at all, the program only when its text is
    // empty. Example: with neither set, "a" goes to class, school and program; a later "b" changes
    // only the class.
    if (!SettingExists(*school, scope))
        WriteSettingText(*school, value, scope);
    const Setting* program = FallbackOf(*school);
    if (program && ReadSettingText(*program).empty())
        WriteSettingText(*program, value);
}

bool TKemXml::GetUseWebWeaver() { return ReadBool(settings::ClassUseWebWeaver); }

std::string TKemXml::GetWebWeaverServer() { return ReadText(settings::ClassWebWeaverServer); }

std::string TKemXml::GetWebWeaverUser() { return ReadText(settings::ClassWebWeaverUser); }

std::string TKemXml::GetWebWeaverPath() { return ReadText(settings::ClassWebWeaverPath); }

bool TKemXml::GetUseTfK() { return ReadBool(settings::ClassUseTfK); }

std::string TKemXml::GetTfKServer() { return ReadText(settings::ClassTfKServer); }

void TKemXml::SetUseWebWeaver(bool value) { WriteBool(settings::ClassUseWebWeaver, value); }

// Unlike the server and user, the path is written to the class only and never seeded into the
// school or program.
void TKemXml::SetWebWeaverPath(const std::string& value) {
    Guard guard(m_Lock);
    WriteSettingText(settings::ClassWebWeaverPath, value, Scope());
}

void TKemXml::SetUseTfK(bool value) { WriteBool(settings::ClassUseTfK, value); }

void TKemXml::SetWebWeaverServer(const std::string& value) { SeedText(settings::ClassWebWeaverServer, value); }

void TKemXml::SetWebWeaverUser(const std::string& value) { SeedText(settings::ClassWebWeaverUser, value); }

void TKemXml::SetTfKServer(const std::string& value) { SeedText(settings::ClassTfKServer, value); }

bool TKemXml::GetClassLock(const std::string& key) {
    // The catalogue look-up needs no lock; ReadBool takes it for the read.
    const Setting* setting = ClassLockByKey(key);
    return setting && ReadBool(*setting);
}

void TKemXml::SetClassLock(const std::string& key, bool value) {
    if (const Setting* setting = ClassLockByKey(key))
        WriteBool(*setting, value);
}

bool TKemXml::GetClassUseProtect() { return ReadBool(settings::ClassUseProtect); }

void TKemXml::SetClassUseProtect(bool value) { WriteBool(settings::ClassUseProtect, value); }

bool TKemXml::GetClassAutoAskName() { return ReadBool(settings::ClassAutoAskName); }

void TKemXml::SetClassAutoAskName(bool value) { WriteBool(settings::ClassAutoAskName, value); }
