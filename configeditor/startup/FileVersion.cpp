/*
 * Gives program files a version in the Windows packed form and formats it for the caption. Only a
 * path that IsRunningExecutable accepts yields the four parts of kProgramVersion; every other path
 * gives 0.
 */
#include "configeditor/startup/FileVersion.h"

#include "base/Paths.h"
#include "base/ProgramVersion.h"
#include "platform/ProgramPath.h"

#include <cstdio>

std::string glbVersionText;

namespace {

constexpr size_t kMaxModuleName = 1024;

}  // namespace

uint64_t FileVersionOf(const std::string& path) {
    if (!plat::IsRunningExecutable(path))
        return 0;
    // Packs the four parts into 16 bits each: {1, 2, 3, 4} gives 0x0001000200030004.
    const uint64_t mostSignificant = (uint64_t{kProgramVersion[0]} << 16) | kProgramVersion[1];
    const uint64_t leastSignificant = (uint64_t{kProgramVersion[2]} << 16) | kProgramVersion[3];
    return (mostSignificant << 32) | leastSignificant;
}

uint64_t ModuleVersionOf(const std::string& modulePath) {
    const std::string path = modulePath.empty() ? ModuleFileName() : modulePath;
    // An empty module name, or one of 1024 or more characters, gives version 0.
    if (path.empty() || path.size() >= kMaxModuleName)
        return 0;
    return FileVersionOf(path);
}

std::string VersionText(uint64_t version) {
    const auto mostSignificant = static_cast<uint32_t>(version >> 32);
    const auto leastSignificant = static_cast<uint32_t>(version);
    char text[64];
    // The build part is dropped: 0x0001000200030004 prints as "1.2 (3)".
    std::snprintf(text, sizeof text, "%u.%u (%u)", mostSignificant >> 16, mostSignificant & 0xFFFFu,
                  leastSignificant >> 16);
    return text;
}
