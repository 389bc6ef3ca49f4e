#include "console/options/OptionsModel.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "console/options/ClassLocks.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"

OptionsValues LoadOptions() {
    OptionsValues values;
    for (int type = 1; type <= static_cast<int>(values.locks.size()); ++type)
        values.locks[static_cast<size_t>(type - 1)] = GetClassLock(type);
    values.useProtect = GetClassUseProtect();
    TKemXml* xml = glbKemXml;
    if (xml == nullptr) return values;
    values.autoAskName = xml->GetClassAutoAskName();
    values.useWebWeaver = xml->GetUseWebWeaver();
    values.webWeaverServer = xml->GetWebWeaverServer();
    values.webWeaverUser = xml->GetWebWeaverUser();
    values.webWeaverDir = xml->GetWebWeaverPath();
    values.useTfK = xml->GetUseTfK();
    values.tfkServer = xml->GetTfKServer();
    return values;
}

bool SaveOptions(const OptionsValues& values) {
    TKemXml* xml = glbKemXml;
    if (xml == nullptr || !xml->CurrentKlasse()) {
        LogError("SaveOptions: no current class");
        return false;
    }
    for (int type = 1; type <= static_cast<int>(values.locks.size()); ++type)
        SetClassLock(type, values.locks[static_cast<size_t>(type - 1)]);
    xml->SetClassUseProtect(values.useProtect);
    xml->SetClassAutoAskName(values.autoAskName);

    xml->SetWebWeaverServer(Trim(values.webWeaverServer));
    xml->SetWebWeaverUser(Trim(values.webWeaverUser));
    xml->SetWebWeaverPath(Trim(values.webWeaverDir));
    xml->SetUseWebWeaver(values.useWebWeaver);

    xml->SetTfKServer(Trim(values.tfkServer));
    xml->SetUseTfK(values.useTfK);

    const bool schoolSaved = xml->Save();
    const bool settingsSaved = SaveConfig();
    if (!schoolSaved) LogError("SaveOptions: the school file was not saved");
    if (!settingsSaved) LogError("SaveOptions: the program settings were not saved");
    return schoolSaved && settingsSaved;
}

std::optional<std::string> StoreFolderSetting(const std::string& chosen) {
    if (!chosen.empty() && (chosen[0] == '/' || chosen[0] == '\\')) return std::nullopt;
    std::string stored;
    size_t start = 0;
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
