/*
 * Carries out CRegKey on top of plat::RegistryStore. Open and Create only check or create the key,
 * then remember its root and path. Each value call first passes CanUse, then builds a new
 * RegistryStore on that root and acts on the hive through it. Every store status goes through
 * Finish into m_LastError as a Win32 code, and any exception inside a method becomes a false
 * result instead of leaving it. A Damaged status is logged once per hive path by
 * ReportDamagedHive, and the two Mub readers each wrap a read-only open of one fixed key.
 */
#include "base/RegKey.h"

#include "base/LockDiscipline.h"
#include "base/Logger.h"

#include <cstring>
#include <mutex>
#include <set>

namespace {

constexpr const char* kMubKey = "SOFTWARE\\ORV\\MUB";

// Maps each store status to the Win32 code callers see in LastError; the return after the switch
// covers a status outside the listed ones and reports it as an I/O failure.
DWORD CodeOf(plat::RegistryStatus status) {
    switch (status) {
        case plat::RegistryStatus::Ok: return ERROR_SUCCESS;
        case plat::RegistryStatus::NotFound: return ERROR_FILE_NOT_FOUND;
        case plat::RegistryStatus::BadPath: return ERROR_BAD_PATHNAME;
        case plat::RegistryStatus::BadName: return ERROR_INVALID_PARAMETER;
        case plat::RegistryStatus::Damaged: return ERROR_BADDB;
        case plat::RegistryStatus::AccessDenied: return ERROR_ACCESS_DENIED;
        case plat::RegistryStatus::IoError: return ERROR_REGISTRY_IO_FAILED;
    }
    return ERROR_REGISTRY_IO_FAILED;
}

// A damaged hive stays as it is until an administrator repairs it; say so
// once per hive and process, not on every read.
void ReportDamagedHive(const plat::RegistryStore& store) {
    static CCheckedMutex guard;  // guards reported; a leaf
    static std::set<std::string> reported;
    {
        const std::lock_guard lock(guard);
        // insert reports false for a path already in the set, so a later damaged read of the same
        // hive returns here without logging; the log call below runs after guard is released.
        if (!reported.insert(store.Path()).second) return;
    }
    LogError("Registry file %s is damaged (%s); its values read as missing and it is not changed",
             store.Path().c_str(), store.ParseError().c_str());
}

}  // namespace

DWORD CRegKey::ApplyViewFlags(DWORD accessMask) const {
    // There is no WOW64 on Linux: every process is native, so only an
    // explicit request for the 32-bit view adds a flag.
    accessMask &= ~(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
    // Example: KEY_READ | KEY_WOW64_64KEY (0x20119) comes back as 0x20019 when the 32-bit view is
    // off, and as 0x20219 when it is on.
    if (m_Use32BitView) accessMask |= KEY_WOW64_32KEY;
    return accessMask;
}

bool CRegKey::Finish(plat::RegistryStatus status) {
    m_LastError = CodeOf(status);
    return status == plat::RegistryStatus::Ok;
}

bool CRegKey::Open(HKEY root, const std::string& subKey, DWORD accessMask) {
    // Closing first means a failed Open leaves the key closed rather than still pointing at the
    // previous key.
    Close();
    try {
        std::string path;
        if (!plat::NormalizeRegistryKeyPath(subKey, path)) return Finish(plat::RegistryStatus::BadPath);
        m_AccessMask = ApplyViewFlags(accessMask);
        plat::RegistryStore store(root);
        const plat::RegistryStatus status = store.KeyExists(path);
        if (status == plat::RegistryStatus::Damaged) ReportDamagedHive(store);
        if (!Finish(status)) return false;
        // The key counts as open only after the store confirmed it exists; root and path are what
        // each later value call hands to a new RegistryStore.
        m_Open = true;
        m_Root = root;
        m_Path = std::move(path);
        return true;
    } catch (...) {
        // Any exception thrown inside becomes a false result with ERROR_INVALID_FUNCTION, so Open
        // does not throw to its caller.
        m_LastError = ERROR_INVALID_FUNCTION;
        return false;
    }
}

bool CRegKey::Create(HKEY root, const std::string& subKey) {
    if (Open(root, subKey, KEY_ALL_ACCESS)) return true;
    // Only a missing key leads on to creation; a bad path, denied access or a damaged hive
    // reported by Open is returned as it is.
    if (m_LastError != ERROR_FILE_NOT_FOUND) return false;
    try {
        std::string path;
        plat::NormalizeRegistryKeyPath(subKey, path);  // Open has checked it
        plat::RegistryStore store(root);
        const plat::RegistryStatus status = store.CreateKey(path);
        if (status == plat::RegistryStatus::Damaged) ReportDamagedHive(store);
        if (!Finish(status)) return false;
        m_AccessMask = ApplyViewFlags(KEY_ALL_ACCESS);
        m_Open = true;
        m_Root = root;
        m_Path = std::move(path);
        return true;
    } catch (...) {
        m_LastError = ERROR_INVALID_FUNCTION;
        return false;
    }
}

void CRegKey::Close() {
    // Only m_Open, m_Path and LastError are reset; m_Root and m_AccessMask keep their values, but
    // CanUse stops every value call before they are used while m_Open is false.
    m_Open = false;
    m_Path.clear();
    m_LastError = ERROR_SUCCESS;
}

bool CRegKey::CanUse(const std::string& name, DWORD access) {
    // An empty name fails without setting LastError, so the code left by the previous call stays.
    if (name.empty()) return false;
    if (!m_Open) {
        m_LastError = ERROR_CANTREAD;
        return false;
    }
    // All requested bits must be present. Example: KEY_READ (0x20019) includes KEY_QUERY_VALUE
    // (0x0001) but not KEY_SET_VALUE (0x0002), so SetValue on a key opened with KEY_READ fails
    // with ERROR_ACCESS_DENIED.
    if ((m_AccessMask & access) != access) {
        m_LastError = ERROR_ACCESS_DENIED;
        return false;
    }
    return true;
}

bool CRegKey::Query(const std::string& name, plat::RegistryValue& value) {
    plat::RegistryStore store(m_Root);
    const plat::RegistryStatus status = store.QueryValue(m_Path, name, value);
    if (status == plat::RegistryStatus::Damaged) ReportDamagedHive(store);
    return Finish(status);
}

bool CRegKey::ValueExists(const std::string& name) {
    if (!CanUse(name, KEY_QUERY_VALUE)) return false;
    try {
        DWORD size = 0;
        // With data null QueryValue only reports the size, so any readable value, even an empty
        // one, counts as existing; a missing value or a damaged hive gives false.
        return QueryValue(name, nullptr, nullptr, &size) || m_LastError == ERROR_MORE_DATA;
    } catch (...) {
        m_LastError = ERROR_CANTREAD;
        return false;
    }
}

bool CRegKey::QueryValue(const std::string& name, DWORD* type, void* data, DWORD* size) {
    if (!CanUse(name, KEY_QUERY_VALUE)) return false;
    try {
        // A buffer without a size to check it against is refused before the hive is read.
        if (data && !size) {
            m_LastError = ERROR_INVALID_PARAMETER;
            return false;
        }
        plat::RegistryValue value;
        if (!Query(name, value)) return false;
        if (type) *type = value.type;
        const auto needed = static_cast<DWORD>(value.data.size());
        // Example: a 10-byte value with *size 4 sets *size to 10 and ERROR_MORE_DATA and copies
        // nothing; with data null the size is only reported.
        if (data && *size < needed) {
            *size = needed;
            m_LastError = ERROR_MORE_DATA;
            return false;
        }
        if (data && needed > 0) std::memcpy(data, value.data.data(), needed);
        if (size) *size = needed;
        return true;
    } catch (...) {
        m_LastError = ERROR_INVALID_FUNCTION;
        return false;
    }
}

bool CRegKey::SetValue(const std::string& name, DWORD type, const void* data, DWORD size) {
    if (!CanUse(name, KEY_SET_VALUE)) return false;
    try {
        if (!data && size > 0) {
            m_LastError = ERROR_INVALID_PARAMETER;
            return false;
        }
        plat::RegistryValue value;
        value.name = name;
        value.type = type;
        if (size > 0) value.data.assign(static_cast<const char*>(data), size);
        plat::RegistryStore store(m_Root);
        const plat::RegistryStatus status = store.SetValue(m_Path, value);
        if (status == plat::RegistryStatus::Damaged) ReportDamagedHive(store);
        return Finish(status);
    } catch (...) {
        m_LastError = ERROR_INVALID_FUNCTION;
        return false;
    }
}

DWORD CRegKey::GetValueType(const std::string& name) {
    DWORD type = REG_NONE;
    return QueryValue(name, &type, nullptr, nullptr) ? type : 0;
}

DWORD CRegKey::GetValueSize(const std::string& name) {
    DWORD size = 0;
    return QueryValue(name, nullptr, nullptr, &size) ? size : 0;
}

bool CRegKey::GetDword(const std::string& name, DWORD& out, DWORD defaultValue) {
    DWORD type = REG_DWORD;
    DWORD size = sizeof(DWORD);
    unsigned char bytes[sizeof(DWORD)] = {};
    // Read into a local so that a value of another type never reaches out, and
    // insist on four bytes: a shorter REG_DWORD would leave bytes unset.
    if (QueryValue(name, &type, bytes, &size) && type == REG_DWORD && size == sizeof(DWORD)) {
        // Bytes are assembled least significant first: 78 56 34 12 gives 0x12345678, the order
        // SetDword writes; the top byte is widened to DWORD before its shift by 24.
        out = static_cast<DWORD>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24);
        return true;
    }
    out = defaultValue;
    return false;
}

bool CRegKey::GetString(const std::string& name, std::string& out, const std::string& defaultValue) {
    if (!CanUse(name, KEY_QUERY_VALUE)) return false;
    m_LastError = ERROR_BADKEY;
    try {
        // One read gives type and data together, so a writer in another
        // process cannot change the size between the two.
        plat::RegistryValue value;
        if (!Query(name, value)) {
            out = defaultValue;
            return false;
        }
        // A value of another type, a REG_DWORD for example, yields the default with ERROR_BADKEY.
        if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) {
            m_LastError = ERROR_BADKEY;
            out = defaultValue;
            return false;
        }
        // find gives npos when there is no NUL, and substr then takes all the data; so "abc\0def"
        // reads as "abc", and a string that SetString stored without a NUL reads whole.
        const size_t end = value.data.find('\0');
        out = value.data.substr(0, end);
        return true;
    } catch (...) {
        m_LastError = ERROR_INVALID_FUNCTION;
        out = defaultValue;
        return false;
    }
}

bool CRegKey::SetDword(const std::string& name, DWORD value) {
    unsigned char bytes[4];
    // Least significant byte first: 0x12345678 is stored as 78 56 34 12, which GetDword
    // reassembles.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return SetValue(name, REG_DWORD, bytes, sizeof bytes);
}

bool CRegKey::SetString(const std::string& name, const std::string& text) {
    return SetValue(name, REG_SZ, text.data(), static_cast<DWORD>(text.size()));
}

bool CRegKey::DeleteValue(const std::string& name) {
    if (!CanUse(name, KEY_SET_VALUE)) return false;
    try {
        plat::RegistryStore store(m_Root);
        const plat::RegistryStatus status = store.DeleteValue(m_Path, name);
        if (status == plat::RegistryStatus::Damaged) ReportDamagedHive(store);
        return Finish(status);
    } catch (...) {
        m_LastError = ERROR_INVALID_FUNCTION;
        return false;
    }
}

std::string ReadMubString(const std::string& name, const std::string& defaultValue) {
    CRegKey key;
    // The key is opened read-only on every call, so a value changed in the meantime is seen;
    // ValueExists keeps a missing value from reaching GetString.
    if (!key.Open(HKEY_LOCAL_MACHINE, kMubKey, KEY_READ) || !key.ValueExists(name)) return defaultValue;
    std::string text;
    // GetString is given an empty default; any failure, such as a value of another type, returns
    // defaultValue instead.
    return key.GetString(name, text, "") ? text : defaultValue;
}

DWORD ReadMubDword(const std::string& name, DWORD defaultValue) {
    CRegKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, kMubKey, KEY_READ) || !key.ValueExists(name)) return defaultValue;
    DWORD value = defaultValue;
    key.GetDword(name, value, defaultValue);
    return value;
}
