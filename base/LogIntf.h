#pragma once
// The log writer: turns each call into one syslog line and writes it to the
// outputs that section "SYSLOG" of the program INI file opens: UDP datagrams
// to a syslog server, a log file and standard error.
//
// A record is formatted outside any lock in the caller's stack buffer and
// handed to the log's own writer thread (CLogWriter), so that no caller
// waits for a disk, a pipe or a socket; a record that finds the writer's
// queue full is dropped and counted, and the count is written in a line of
// its own once there is room. The writer lock guards the configuration
// only. Nothing here throws or logs its own failures.

#include "base/CritSec.h"
#include "base/LogWriter.h"
#include "base/SockAddr.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

class CLogIntf {
public:
    static constexpr int kSeverityError = 3;
    static constexpr int kSeverityWarning = 4;
    static constexpr int kSeverityNotice = 5;  // the start and end markers
    static constexpr int kSeverityInfo = 6;
    static constexpr int kSeverityDebug = 7;
    static constexpr int kFacilityUser = 8;  // already shifted into the facility bits
    static constexpr int kDefaultMask = 127;
    static constexpr uint32_t kOutputStdErr = 0x20;
    static constexpr size_t kRecordBufferBytes = 8192;
    static constexpr size_t kRecordLimit = kRecordBufferBytes - 3;  // CR, LF and NUL always fit
    static constexpr int kDefaultServerPort = 514;
    static constexpr unsigned kControlLockMs = 5000;
    static constexpr unsigned kLockPollMs = 5;
    static constexpr const char* kSection = "SYSLOG";
    static constexpr const char* kDefaultTag = "ORV";
    static constexpr const char* kMarkerStart = "--- LogStart";
    static constexpr const char* kMarkerEnd = "--- LogEnd";
    static constexpr const char* kMarkerStdErrEnd = "LogEnd StdErr";

    using ClockFunction = void (*)(std::tm& now);

    // Nothing is open yet. The INI and default log paths come from the
    // program's own path, the host from this computer's short name.
    CLogIntf();
    // Closes every output. The program's own writer is never destroyed (see
    // GlobalLogIntf); separate instances are for tests.
    ~CLogIntf();
    CLogIntf(const CLogIntf&) = delete;
    CLogIntf& operator=(const CLogIntf&) = delete;

    // Settings that the program takes from its environment, replaceable for
    // tests. An empty INI path makes ReadConfig do nothing.
    void SetIniPath(const std::string& path);
    void SetDefaultLogPath(const std::string& path);
    void SetHost(const std::string& host);
    void SetClock(ClockFunction clock);  // nullptr: local time now
    void SetStdErrFd(int fd);

    // The program-level control: Configure or CloseAll under the writer lock,
    // taken within 5,000 ms; false (nothing done) when it cannot be had.
    // CloseLog then waits, at most CLogWriter::kCloseDrainMs, until what was
    // logged before is written.
    bool OpenLog(bool withNetwork);
    bool CloseLog();
    // Waits until the records logged before the call are written, at most
    // timeoutMs; false when they were not by then.
    bool Flush(unsigned timeoutMs);
    // Records dropped because the writer's queue was full.
    uint64_t RecordsDropped() const { return m_writer.Dropped(); }

    void ReadConfig();
    void Configure(bool withNetwork);
    void ConfigureFile();
    bool OpenFile();
    void CloseFile();
    void ConfigureNet();
    bool OpenNet();
    void CloseNet();
    void CloseAll();

    // The ask flags only decide whether a record is made at all; a record
    // goes to every output open when it is written.
    void Log(bool askNet, bool askFile, bool askStdErr, int level, const char* format, va_list args)
        __attribute__((format(printf, 6, 0)));
    void LogLine(bool askNet, bool askFile, bool askStdErr, int level, const char* format, ...)
        __attribute__((format(printf, 6, 7)));

    // Whether a record of this severity would reach any output now.
    bool WouldWrite(int level) const;
    bool IsNetOpen() const;
    bool IsFileOpen() const;
    bool IsStdErrOpen() const;
    int Mask() const { return m_mask; }
    std::string Tag() const;
    std::string LogFilePath() const;
    std::string IniPath() const;
    CSockAddrIn ServerAddress();

    // Tests hold it to see that records never wait for it.
    CCritSec1& WriterLock() { return m_lock; }

private:
    // Formats one record into record (capacity bytes, at least 4), CR LF at
    // its end; its length, 0 when it is dropped (mask, no room for the
    // prefix, nothing left after trimming).
    size_t FormatRecord(char* record, size_t capacity, int level, const char* format, va_list args)
        __attribute__((format(printf, 5, 0)));
    size_t FormatLine(char* record, size_t capacity, int level, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    void WriteRecord(const char* record, size_t length);
    // Hands the standard-error output to the writer, or takes it back, as
    // the output flags now say.
    void SyncStdErr();

    // The writer lock: guards every change of the configuration. Recursive,
    // because the configuration steps write their markers while they hold
    // it. Records do not take it: they go to the writer's queue.
    CCritSec1 m_lock;
    CLogWriter m_writer;

    // Read by every caller before formatting, without the writer lock.
    std::atomic<bool> m_fileOpen{false};
    std::atomic<bool> m_netOpen{false};
    std::atomic<int> m_mask{kDefaultMask};
    std::atomic<uint32_t> m_outputFlags{0};
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_netActive{false};
    std::atomic<bool> m_useFile{false};
    std::atomic<bool> m_append{false};
    std::atomic<int> m_stdErrFd{2};
    std::atomic<ClockFunction> m_clock{nullptr};
    const int m_facility = kFacilityUser;

    CSockAddrIn m_server;  // guarded by m_lock; address 0 means no server

    // Texts that formatting reads while the configuration may change them.
    mutable CCheckedMutex m_textMutex;
    std::string m_tag = kDefaultTag;
    std::string m_host;
    std::string m_iniPath;
    std::string m_defaultLogPath;
    std::string m_logFilePath;
};

// The program's one writer, made on first use and never destroyed, so that
// records from late threads find it in place (and, closed, drop them).
CLogIntf& GlobalLogIntf();
