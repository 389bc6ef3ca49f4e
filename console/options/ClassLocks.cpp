#include "console/options/ClassLocks.h"

#include "schooldata/KemXml.h"

#include <string>

namespace {

// The lock's key, "" for a type outside 1 to 6.
std::string KeyOf(int lockType) { return LockSettingKey(lockType); }

}  // namespace

bool GetClassLock(int lockType) {
    const std::string key = KeyOf(lockType);
    if (key.empty()) return false;
    return glbKemXml ? glbKemXml->GetClassLock(key) : ::GetSystemLockDefault(key);
}

void SetClassLock(int lockType, bool value) {
    const std::string key = KeyOf(lockType);
    if (!key.empty() && glbKemXml) glbKemXml->SetClassLock(key, value);
}

bool GetClassUseProtect() { return glbKemXml && glbKemXml->GetClassUseProtect(); }

bool GetSystemLockDefault(int lockType) {
    const std::string key = KeyOf(lockType);
    return !key.empty() && ::GetSystemLockDefault(key);
}
