/*
 * Reads, writes and deletes single values under the HKLM key kVandelRegistryKey through CRegKey.
 * Each function opens its own key object, uses it for one value, and returns the caller's default
 * or a bool instead of reporting the error.
 */
#include "schooldata/VandelRegistry.h"

#include "base/RegKey.h"

std::string RegReadVandelString(const std::string& valueName, const std::string& defaultValue) {
    CRegKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, kVandelRegistryKey, KEY_READ))
        return defaultValue;
    // One read checks the type together with the data.
    std::string text;
    return key.GetString(valueName, text, defaultValue) ? text : defaultValue;
}

int32_t RegReadVandelDword(const std::string& valueName, int32_t defaultValue) {
    CRegKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, kVandelRegistryKey, KEY_READ))
        return defaultValue;
    DWORD value = 0;
    // A failed read, including a value of another type, falls back to the caller's default.
    if (!key.GetDword(valueName, value, static_cast<DWORD>(defaultValue)))
        return defaultValue;
    // A stored DWORD above 0x7FFFFFFF comes back as the negative int32_t with the same bits.
    return static_cast<int32_t>(value);
}

bool RegWriteVandelDword(const std::string& valueName, int32_t value) {
    CRegKey key;
    if (!key.Create(HKEY_LOCAL_MACHINE, kVandelRegistryKey))
        return false;
    return key.SetDword(valueName, static_cast<DWORD>(value));
}

bool RegDeleteVandelValue(const std::string& valueName) {
    CRegKey key;
    // If the key cannot be opened, there is no value to delete, and this counts as success.
    if (!key.Open(HKEY_LOCAL_MACHINE, kVandelRegistryKey, KEY_ALL_ACCESS))
        return true;
    if (!key.ValueExists(valueName))
        return true;
    return key.DeleteValue(valueName);
}
