// The front ends: each hands its record to the program's one writer, asking
// for every output, and lets nothing escape to the caller.
#include "base/Logger.h"

#include "base/AutoLogger.h"
#include "base/LogIntf.h"
#include "base/PeerLog.h"

#include <cstdarg>

namespace {

void LogV(int severity, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
void LogV(int severity, const char* format, va_list args) {
    try {
        CLogIntf& log = GlobalLogIntf();
        // A line that would not be written costs no ration.
        if (!log.WouldWrite(severity) || !PeerLogLineAllowed()) return;
        log.Log(true, true, true, severity, format, args);
    } catch (...) {
    }
}

}  // namespace

#define ORV_LOG_FRONT(name, severity)        \
    void name(const char* format, ...) {     \
        va_list args;                        \
        va_start(args, format);              \
        LogV(severity, format, args);        \
        va_end(args);                        \
    }
ORV_LOG_FRONT(LogError, CLogIntf::kSeverityError)
ORV_LOG_FRONT(LogWarning, CLogIntf::kSeverityWarning)
ORV_LOG_FRONT(LogInfo, CLogIntf::kSeverityInfo)
ORV_LOG_FRONT(LogDebug, CLogIntf::kSeverityDebug)
#undef ORV_LOG_FRONT

void LogErrorStr(const std::string& text) { LogError("%s", text.c_str()); }
void LogInfoStr(const std::string& text) { LogInfo("%s", text.c_str()); }
void LogDebugStr(const std::string& text) { LogDebug("%s", text.c_str()); }

void OpenLog(bool withNetwork) {
    try {
        GlobalLogIntf().OpenLog(withNetwork);
    } catch (...) {
    }
}

void CloseLog() {
    try {
        GlobalLogIntf().CloseLog();
    } catch (...) {
    }
}
