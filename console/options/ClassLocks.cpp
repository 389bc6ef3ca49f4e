/*
 * Reads and writes the current class's default locks in the loaded school data, glbKemXml, and
 * falls back to the system configuration's settings while none is loaded. An unknown lock type
 * gets no setting, so it reads false.
 */
#include "console/options/ClassLocks.h"

#include "schooldata/KemXml.h"
#include "schooldata/SettingsCatalogue.h"

bool GetClassLock(int lockType) {
    const Setting* setting = ClassLockSetting(lockType);
    if (setting == nullptr) return false;
    return glbKemXml ? glbKemXml->ReadBool(*setting) : ReadSettingBool(*setting);
}

// Without loaded school data nothing is written, not even to the system configuration.
void SetClassLock(int lockType, bool value) {
    const Setting* setting = ClassLockSetting(lockType);
    if (setting != nullptr && glbKemXml) glbKemXml->WriteBool(*setting, value);
}

// False while no school data is loaded, whatever the configuration holds.
bool GetClassUseProtect() { return glbKemXml && glbKemXml->ReadBool(settings::ClassUseProtect); }

bool GetSystemLockDefault(int lockType) {
    const Setting* setting = SystemLockSetting(lockType);
    return setting != nullptr && ReadSettingBool(*setting);
}
