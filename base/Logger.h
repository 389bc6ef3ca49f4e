#pragma once
// The log front ends: one syslog-style record per call, to the outputs that
// the program INI file's section "SYSLOG" enables. Callable from any thread;
// they never block for long and never throw.

#include <string>

void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));    // severity 3
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));  // severity 4
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));     // severity 6
void LogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));    // severity 7

void LogErrorStr(const std::string& text);
void LogInfoStr(const std::string& text);
void LogDebugStr(const std::string& text);
