#include "console/startup/ConsoleSystem.h"

#include "base/KemMutex.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/RegKey.h"
#include "schooldata/AppPaths.h"
#include "schooldata/VandelRegistry.h"

uint32_t TConsoleSystem::ReadMubDword(const std::string& name, uint32_t defaultValue) {
    return ::ReadMubDword(name, defaultValue);
}

std::string TConsoleSystem::ReadMubString(const std::string& name, const std::string& defaultValue) {
    return ::ReadMubString(name, defaultValue);
}

int32_t TConsoleSystem::RegReadVandelDword(const std::string& name, int32_t defaultValue) {
    return ::RegReadVandelDword(name, defaultValue);
}

std::string TConsoleSystem::RegReadVandelString(const std::string& name, const std::string& defaultValue) {
    return ::RegReadVandelString(name, defaultValue);
}

bool TConsoleSystem::RegWriteVandelDword(const std::string& name, int32_t value) {
    return ::RegWriteVandelDword(name, value);
}

bool TConsoleSystem::RegDeleteVandelValue(const std::string& name) { return ::RegDeleteVandelValue(name); }

bool TConsoleSystem::CreateServerMutex() { return ::CreateServerMutex(); }

bool TConsoleSystem::CreateCommonMutex() { return ::CreateCommonMutex(); }

void TConsoleSystem::CloseCommonMutex() { ::CloseCommonMutex(); }

void TConsoleSystem::TerminateProcessByName(const std::string& name, uint32_t waitMs) {
    ::TerminateProcessByName(name, waitMs);
}

std::string TConsoleSystem::InvokedProgramName() { return ProgramInvokedName(); }

std::string TConsoleSystem::ProgramIniPath() { return ModuleIniPath(); }
