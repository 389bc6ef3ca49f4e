#pragma once
// Registry access. The hives are files (platform/RegistryStore.h); a key is
// opened by remembering its root and path after checking that it exists, and
// every value operation reads or changes the hive file at once, so values set
// by another process are seen at the next read.

#include "base/Win32Codes.h"
#include "platform/RegistryStore.h"

#include <string>

using HKEY = plat::RegistryHive;
inline constexpr HKEY HKEY_LOCAL_MACHINE = plat::RegistryHive::LocalMachine;
inline constexpr HKEY HKEY_CURRENT_USER = plat::RegistryHive::CurrentUser;

inline constexpr DWORD REG_NONE = plat::kRegNone;
inline constexpr DWORD REG_SZ = plat::kRegSz;
inline constexpr DWORD REG_EXPAND_SZ = plat::kRegExpandSz;
inline constexpr DWORD REG_BINARY = plat::kRegBinary;
inline constexpr DWORD REG_DWORD = plat::kRegDword;
inline constexpr DWORD REG_MULTI_SZ = plat::kRegMultiSz;
inline constexpr DWORD REG_QWORD = plat::kRegQword;

inline constexpr DWORD KEY_QUERY_VALUE = 0x0001;
inline constexpr DWORD KEY_SET_VALUE = 0x0002;
inline constexpr DWORD KEY_WOW64_64KEY = 0x0100;
inline constexpr DWORD KEY_WOW64_32KEY = 0x0200;
inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_WRITE = 0x20006;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

// Never throws or logs (apart from one record when a hive file is damaged);
// failures are false results with a Win32 code in LastError(). Used by one
// thread at a time.
class CRegKey {
public:
    CRegKey() = default;
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;
    ~CRegKey() { Close(); }

    // "/" in subKey is read as "\". ERROR_FILE_NOT_FOUND for a missing key.
    bool Open(HKEY root, const std::string& subKey, DWORD accessMask);
    // Opens with KEY_ALL_ACCESS, creating the key when it is missing.
    bool Create(HKEY root, const std::string& subKey);
    void Close();
    bool IsOpen() const { return m_Open; }

    bool ValueExists(const std::string& name);
    // As RegQueryValueEx: with data null only type and size are reported;
    // a buffer smaller than the data gives ERROR_MORE_DATA and the size needed.
    bool QueryValue(const std::string& name, DWORD* type, void* data, DWORD* size);
    bool SetValue(const std::string& name, DWORD type, const void* data, DWORD size);
    DWORD GetValueType(const std::string& name);  // 0 when it cannot be read
    DWORD GetValueSize(const std::string& name);  // 0 when it cannot be read

    // out gets the default unless the value is a REG_DWORD of four bytes.
    bool GetDword(const std::string& name, DWORD& out, DWORD defaultValue);
    // REG_SZ or REG_EXPAND_SZ (unexpanded), cut at its first NUL.
    bool GetString(const std::string& name, std::string& out, const std::string& defaultValue);
    bool SetDword(const std::string& name, DWORD value);
    // Stored without a terminating NUL.
    bool SetString(const std::string& name, const std::string& text);
    bool DeleteValue(const std::string& name);

    DWORD LastError() const { return m_LastError; }

private:
    DWORD ApplyViewFlags(DWORD accessMask) const;
    // The checks every value operation starts with: a name and an open key
    // with the access it needs.
    bool CanUse(const std::string& name, DWORD access);
    bool Finish(plat::RegistryStatus status);
    bool Query(const std::string& name, plat::RegistryValue& value);

    // Asks for the 32-bit registry view; there are no views on Linux, the
    // flag only travels in the access mask as it would on Windows.
    bool m_Use32BitView = false;
    DWORD m_AccessMask = 0;
    // The "handle": which key of which hive is open.
    bool m_Open = false;
    HKEY m_Root = HKEY_LOCAL_MACHINE;
    std::string m_Path;
    DWORD m_LastError = ERROR_SUCCESS;
};

// Values under HKLM "SOFTWARE\ORV\MUB", read only; the default when the key,
// the value or a value of the right type is missing.
std::string ReadMubString(const std::string& name, const std::string& defaultValue);
DWORD ReadMubDword(const std::string& name, DWORD defaultValue);
