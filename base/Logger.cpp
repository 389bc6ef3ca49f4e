// Temporary writer until the configured logger lands: every record to
// standard error.
#include "base/Logger.h"

#include <cstdarg>
#include <cstdio>

namespace {
void Write(const char* level, const char* format, va_list args) {
    std::fprintf(stderr, "%s: ", level);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}
}  // namespace

#define ORV_LOG_FRONT(name, level)            \
    void name(const char* format, ...) {      \
        va_list args;                         \
        va_start(args, format);               \
        Write(level, format, args);           \
        va_end(args);                         \
    }
ORV_LOG_FRONT(LogError, "error")
ORV_LOG_FRONT(LogWarning, "warning")
ORV_LOG_FRONT(LogInfo, "info")
ORV_LOG_FRONT(LogDebug, "debug")

void LogErrorStr(const std::string& text) { LogError("%s", text.c_str()); }
void LogInfoStr(const std::string& text) { LogInfo("%s", text.c_str()); }
void LogDebugStr(const std::string& text) { LogDebug("%s", text.c_str()); }
