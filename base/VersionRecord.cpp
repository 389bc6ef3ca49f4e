/*
 * Writes the running program's version, as four dotted numbers, under its own path in both
 * registry hives. RegisterModuleVersion finds that path and hands it to RegisterFileVersion, which
 * skips every other file.
 */
#include "base/VersionRecord.h"

#include "base/ProgramVersion.h"
#include "base/RegKey.h"
#include "platform/ProgramPath.h"

#include <cstdio>

namespace {

std::string VersionText(const unsigned (&version)[4]) {
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", version[0], version[1], version[2], version[3]);
    return text;
}

void WriteRecord(HKEY root, const std::string& path, const std::string& version) {
    CRegKey key;
    if (key.Create(root, kVersionRecordKey)) key.SetString(path, version);
}

}  // namespace

void RegisterModuleVersion() {
    const std::string path = plat::RunningExecutablePath();
    if (path.empty()) return;
    RegisterFileVersion(path);
}

void RegisterFileVersion(const std::string& path) {
    if (!plat::IsRunningExecutable(path)) return;  // no version information
    const std::string version = VersionText(kProgramVersion);
    // A failure under HKLM (an ordinary user) must not cost the HKCU record.
    WriteRecord(HKEY_LOCAL_MACHINE, path, version);
    WriteRecord(HKEY_CURRENT_USER, path, version);
}
