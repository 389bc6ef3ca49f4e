// The class settings of TKemXml and their fallbacks to the school, the
// per-program settings and the system configuration.
#include "schooldata/KemXml.h"

#include "schooldata/ConfigFiles.h"
#include "schooldata/XmlTools.h"

#include <array>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr std::array<const char*, 6> kLockKeys = {"PcProtect",  "PrinterProtect", "SoundProtect",
                                                  "CDRomProtect", "USBProtect",   "InetProtect"};

}  // namespace

const char* LockSettingKey(int lockType) {
    if (lockType < 1 || lockType > static_cast<int>(kLockKeys.size()))
        return "";
    return kLockKeys[static_cast<size_t>(lockType - 1)];
}

bool GetSystemLockDefault(const std::string& key) { return XmlReadBool(GetSystemConfigNode(), key, false); }

bool TKemXml::ReadBoolSetting(const char* path, const char* programKey) {
    Guard guard(m_Lock);
    // An existing element decides even when it is empty (it then reads false).
    if (m_Klasse && XmlPathExists(m_Klasse, path))
        return XmlReadBool(m_Klasse, path, false);
    if (m_Schule && XmlPathExists(m_Schule, path))
        return XmlReadBool(m_Schule, path, false);
    return XmlReadBool(GetConfigNode(), programKey, false);
}

std::string TKemXml::ReadTextSetting(const char* path, const char* programKey) {
    Guard guard(m_Lock);
    std::string value;
    if (m_Klasse)
        value = XmlReadString(m_Klasse, path, "");
    if (value.empty() && m_Schule)
        value = XmlReadString(m_Schule, path, "");
    if (value.empty())
        value = XmlReadString(GetConfigNode(), programKey, "");
    return value;
}

// The first value given for a class becomes the school's and the program's
// default where those have none yet.
void TKemXml::SeedTextSetting(const char* path, const char* programKey, const std::string& value) {
    Guard guard(m_Lock);
    if (m_Klasse)
        XmlWriteString(m_Klasse, path, value);
    if (value.empty())
        return;
    if (m_Schule && !XmlPathExists(m_Schule, path))
        XmlWriteString(m_Schule, path, value);
    IXMLNode config = GetConfigNode();
    if (config && XmlReadString(config, programKey, "").empty())
        XmlWriteString(config, programKey, value);
}

bool TKemXml::GetUseWebWeaver() { return ReadBoolSetting(kClassUseWebWeaverPath, kProgramUseWebWeaverKey); }

std::string TKemXml::GetWebWeaverServer() {
    return ReadTextSetting(kClassWebWeaverServerPath, kProgramWebWeaverServerKey);
}

std::string TKemXml::GetWebWeaverUser() { return ReadTextSetting(kClassWebWeaverUserPath, kProgramWebWeaverUserKey); }

std::string TKemXml::GetWebWeaverPath() {
    Guard guard(m_Lock);
    return m_Klasse ? XmlReadString(m_Klasse, kClassWebWeaverPathPath, "") : std::string();
}

bool TKemXml::GetUseTfK() { return ReadBoolSetting(kClassUseTfKPath, kProgramUseTfKKey); }

std::string TKemXml::GetTfKServer() { return ReadTextSetting(kClassTfKServerPath, kProgramTfKServerKey); }

void TKemXml::SetUseWebWeaver(bool value) {
    Guard guard(m_Lock);
    if (m_Klasse)
        XmlWriteBool(m_Klasse, kClassUseWebWeaverPath, value);
}

void TKemXml::SetWebWeaverPath(const std::string& value) {
    Guard guard(m_Lock);
    if (m_Klasse)
        XmlWriteString(m_Klasse, kClassWebWeaverPathPath, value);
}

void TKemXml::SetUseTfK(bool value) {
    Guard guard(m_Lock);
    if (m_Klasse)
        XmlWriteBool(m_Klasse, kClassUseTfKPath, value);
}

void TKemXml::SetWebWeaverServer(const std::string& value) {
    SeedTextSetting(kClassWebWeaverServerPath, kProgramWebWeaverServerKey, value);
}

void TKemXml::SetWebWeaverUser(const std::string& value) {
    SeedTextSetting(kClassWebWeaverUserPath, kProgramWebWeaverUserKey, value);
}

void TKemXml::SetTfKServer(const std::string& value) {
    SeedTextSetting(kClassTfKServerPath, kProgramTfKServerKey, value);
}

bool TKemXml::GetClassLock(const std::string& key) {
    Guard guard(m_Lock);
    if (m_Klasse && XmlPathExists(m_Klasse, key))
        return XmlReadBool(m_Klasse, key, false);
    return GetSystemLockDefault(key);
}

void TKemXml::SetClassLock(const std::string& key, bool value) {
    Guard guard(m_Lock);
    if (m_Klasse)
        XmlWriteBool(m_Klasse, key, value);
}

bool TKemXml::GetClassUseProtect() {
    Guard guard(m_Lock);
    return m_Klasse && XmlReadBool(m_Klasse, kClassUseProtectKey, false);
}

void TKemXml::SetClassUseProtect(bool value) {
    Guard guard(m_Lock);
    if (m_Klasse)
        XmlWriteBool(m_Klasse, kClassUseProtectKey, value);
}

bool TKemXml::GetClassAutoAskName() {
    Guard guard(m_Lock);
    if (m_Klasse && XmlPathExists(m_Klasse, kAutoAskNameKey))
        return XmlReadBool(m_Klasse, kAutoAskNameKey, false);
    return XmlReadBool(GetConfigNode(), kAutoAskNameKey, false);
}

void TKemXml::SetClassAutoAskName(bool value) {
    Guard guard(m_Lock);
    if (m_Klasse)
        XmlWriteBool(m_Klasse, kAutoAskNameKey, value);
}
