#pragma once
// The teacher console's values under HKLM "SOFTWARE\ORV\VANDEL". Each call
// opens and closes the key, so values changed by another process are seen.

#include <cstdint>
#include <string>

inline constexpr const char* kVandelRegistryKey = "SOFTWARE\\ORV\\VANDEL";
// This teacher PC's room name (REG_SZ), the first source of the room name.
inline constexpr const char* kRegValueRaum = "Raum";
// The third source of the room name (REG_SZ).
inline constexpr const char* kRegValueGruppe = "Gruppe";
// 1 while a teacher console runs (REG_DWORD).
inline constexpr const char* kRegValueKvActive = "KvActive";
// 1: the full console refuses to start (REG_DWORD, default 0).
inline constexpr const char* kRegValueKvOnly = "KvOnly";

// The installer's values under HKLM "SOFTWARE\ORV\MUB", read with
// ReadMubString and ReadMubDword (base/RegKey.h).
inline constexpr const char* kRegValueMubRoom = "Room";
inline constexpr const char* kRegValueMubGroup = "Group";
inline constexpr const char* kRegValueMubActive = "Active";

// The text of a REG_SZ or REG_EXPAND_SZ value; the default when the key or
// the value is missing or of another type.
std::string RegReadVandelString(const std::string& valueName, const std::string& defaultValue);
// A REG_DWORD value; the default when it is missing or of another type.
int32_t RegReadVandelDword(const std::string& valueName, int32_t defaultValue);
// Sets a REG_DWORD value, creating the key when missing.
bool RegWriteVandelDword(const std::string& valueName, int32_t value);
// Deletes a value; true also when the key or the value does not exist.
bool RegDeleteVandelValue(const std::string& valueName);
