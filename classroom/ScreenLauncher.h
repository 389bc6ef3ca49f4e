#pragma once
// The screen-sharing program on the teacher's own PC: one launcher for the
// sender (streams this screen) and one for the viewer (shows a stream). Each
// keeps its program running with a process watch and ends it on stop. A start
// of either first stops the other, so at most one of them runs.
//
// The program is started from an argument vector built from the command line
// below; no shell is involved. Its windows are not addressed: stopping ends
// the process we started (asked with SIGTERM, forced after a bounded wait).
// All functions belong to the main thread; each launcher takes its starts and
// stops in turn should another thread call in, and neither is called with a
// lock held: each waits for the watch thread of the program it ends.

#include <cstdint>
#include <string>

// The program in the program folder (ModuleDirectory, ORV_PROGRAM_DIR in tests).
inline constexpr const char* kScreenProgramName = "OrvScreen";
// The watch restarts a program that ended after this delay (growing when it
// keeps ending at once); on stop the delay is raised so no restart slips in.
inline constexpr uint32_t kScreenRestartDelayMs = 1000;
inline constexpr uint32_t kScreenStopRestartDelayMs = 5000;
// How long a stop waits for the watch thread, which ends the program.
inline constexpr uint32_t kScreenWatchStopMs = 2000;

// The command lines, key and ports as unsigned decimal, "ip:port" as the
// dotted address with ":port" left out for port 0.
//   sender:      /sender /key=K /src=:P+1 /dst=ip:port[ /menu /noexit]
//   viewer:      /key=K /src=ip:port (ip 0: /src=:port)[ /menu /noexit]
//   TCP viewer:   /key=K /src=:SP /dst=ip:port[ /menu /noexit] /tcp
std::string ScreenSendCommandLine(uint32_t ip, uint32_t port, uint32_t key, bool menu);
std::string ScreenRecvCommandLine(uint32_t ip, uint32_t port, uint32_t key, bool menu);
std::string ScreenRecvTcpCommandLine(uint32_t sourcePort, uint32_t ip, uint32_t port, uint32_t key, bool menu);

// Each resolves the program, logs the start and hands it to its launcher.
// False when the program is missing or cannot be started.
bool RixSendScreenStart(uint32_t ip, uint32_t port, uint32_t key, bool menu);
bool RixRecvScreenStart(uint32_t ip, uint32_t port, uint32_t key, bool menu);
bool RixRecvScreenStartTCP(uint32_t sourcePort, uint32_t ip, uint32_t port, uint32_t key, bool menu);
// End the launcher's program and its watch; true also when nothing ran.
bool RixSendScreenStop();
bool RixRecvScreenStop();

// Stops the launcher's program, then starts a watch for the new one.
bool StartSendScreenProcess(uint32_t key, const std::string& program, const std::string& commandLine);
bool StartRecvScreenProcess(uint32_t key, const std::string& program, const std::string& commandLine);

// The console's entry points; all use ScreenStreamKey and the menu.
bool StartLocalScreenSend(uint32_t ip, uint32_t port);
bool StopLocalScreenSend();
bool StartLocalScreenRecv(uint32_t ip, uint32_t port);
bool StartLocalScreenRecvTcp(uint32_t ip, uint32_t port, uint32_t sourcePort);
bool StopLocalScreenRecv();

// Whether a launcher holds a watch (its program runs or is being restarted).
bool IsLocalScreenSendActive();
bool IsLocalScreenRecvActive();
