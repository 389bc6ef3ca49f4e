/*
 * Implements the machine-facing start-up interface by forwarding every registry, mutex and process
 * call, with its arguments unchanged, to the global function of the same name. The two names come
 * from ProgramInvokedName and ModuleIniPath. No state is kept, so the calls may come in any order.
 */
#include "console/startup/ConsoleSystem.h"

#include "base/KemMutex.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/RegKey.h"
#include "schooldata/AppPaths.h"
#include "schooldata/VandelRegistry.h"

uint32_t ConsoleSystem::ReadMubDword(const std::string& name, uint32_t defaultValue) {
    return ::ReadMubDword(name, defaultValue);
}

std::string ConsoleSystem::ReadMubString(const std::string& name, const std::string& defaultValue) {
    return ::ReadMubString(name, defaultValue);
}

int32_t ConsoleSystem::RegReadVandelDword(const std::string& name, int32_t defaultValue) {
    return ::RegReadVandelDword(name, defaultValue);
}

std::string ConsoleSystem::RegReadVandelString(const std::string& name, const std::string& defaultValue) {
    return ::RegReadVandelString(name, defaultValue);
}

bool ConsoleSystem::RegWriteVandelDword(const std::string& name, int32_t value) {
    return ::RegWriteVandelDword(name, value);
}

// The library's result is returned as is; the start-up only logs a false from the marker's write
// or delete.
bool ConsoleSystem::RegDeleteVandelValue(const std::string& name) { return ::RegDeleteVandelValue(name); }

bool ConsoleSystem::CreateServerMutex() { return ::CreateServerMutex(); }

bool ConsoleSystem::CreateCommonMutex() { return ::CreateCommonMutex(); }

void ConsoleSystem::CloseCommonMutex() { ::CloseCommonMutex(); }

// The wait is passed on unchanged; the start-up gives kStudentProgramEndWaitMs.
void ConsoleSystem::TerminateProcessByName(const std::string& name, uint32_t waitMs) {
    ::TerminateProcessByName(name, waitMs);
}

std::string ConsoleSystem::InvokedProgramName() { return ProgramInvokedName(); }

std::string ConsoleSystem::ProgramIniPath() { return ModuleIniPath(); }
