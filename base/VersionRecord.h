#pragma once
// The version record: every program of the system writes its file version
// under HKLM and HKCU "Software\ORV\Files", as a REG_SZ value named after the
// program's full path with the text "a.b.c.d". Failures (no rights to a hive)
// leave that record unwritten and are not reported.

#include <string>

inline constexpr const char* kVersionRecordKey = "Software\\ORV\\Files";

// Records the running program (its path from /proc/self/exe).
void RegisterModuleVersion();
// Records the file at path when it has version information. Only the running
// program has some (kProgramVersion); other files are left unrecorded.
void RegisterFileVersion(const std::string& path);
