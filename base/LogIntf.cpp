#include "base/LogIntf.h"

#include "base/FileFunctions.h"
#include "base/IniFile.h"
#include "base/Paths.h"

#include "platform/FileHandle.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/Net.h"

#include <cerrno>

namespace {

constexpr int kSeparatorCount = 3;
// 77 hyphen-minus characters and CR LF.
constexpr char kSeparatorLine[] =
    "-----------------------------------------------------------------------------\r\n";
static_assert(sizeof kSeparatorLine - 1 == 79);

std::string TrimPath(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r' || text[begin] == '\n'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    return text.substr(begin, end - begin);
}

}  // namespace

CLogIntf::CLogIntf()
    : m_host(GetLocalComputerName()),
      m_iniPath(ModuleIniPath()),
      m_defaultLogPath(ModuleLogPath()),
      m_logFilePath(m_defaultLogPath) {}

CLogIntf::~CLogIntf() {
    try {
        CAutoCritSec hold(&m_lock);
        CloseAll();
    } catch (...) {
    }
    // The writer, destroyed next, writes what waits first.
}

void CLogIntf::SetIniPath(const std::string& path) {
    std::lock_guard lock(m_textMutex);
    m_iniPath = path;
}

void CLogIntf::SetDefaultLogPath(const std::string& path) {
    std::lock_guard lock(m_textMutex);
    m_defaultLogPath = path;
    m_logFilePath = path;
}

void CLogIntf::SetHost(const std::string& host) {
    std::lock_guard lock(m_textMutex);
    m_host = host;
}

void CLogIntf::SetClock(ClockFunction clock) { m_clock = clock; }

void CLogIntf::SetStdErrFd(int fd) {
    CAutoCritSec hold(&m_lock);
    m_stdErrFd = fd;
    if (IsStdErrOpen()) m_writer.SetStdErr(fd);
}

void CLogIntf::SyncStdErr() {
    CAutoCritSec hold(&m_lock);
    const bool handedOver = (m_writer.Outputs() & CLogWriter::kOutputStdErr) != 0;
    if (IsStdErrOpen() == handedOver) return;
    m_writer.SetStdErr(IsStdErrOpen() ? m_stdErrFd.load() : -1);
}

std::string CLogIntf::Tag() const {
    std::lock_guard lock(m_textMutex);
    return m_tag;
}

std::string CLogIntf::LogFilePath() const {
    std::lock_guard lock(m_textMutex);
    return m_logFilePath;
}

std::string CLogIntf::IniPath() const {
    std::lock_guard lock(m_textMutex);
    return m_iniPath;
}

bool CLogIntf::WouldWrite(int level) const {
    if (!IsNetOpen() && !IsFileOpen() && !IsStdErrOpen()) return false;
    return (m_mask & (1 << (level & 7))) != 0;
}

bool CLogIntf::IsNetOpen() const { return m_enabled && m_netActive && m_netOpen; }
bool CLogIntf::IsFileOpen() const { return m_enabled && m_useFile && m_fileOpen; }
bool CLogIntf::IsStdErrOpen() const { return (m_outputFlags & kOutputStdErr) != 0; }

CSockAddrIn CLogIntf::ServerAddress() {
    CAutoCritSec hold(&m_lock);
    return m_server;
}

bool CLogIntf::OpenLog(bool withNetwork) {
    if (!m_lock.TryEnterFor(kControlLockMs, kLockPollMs)) return false;
    try {
        Configure(withNetwork);
    } catch (...) {
    }
    m_lock.Leave();
    return true;
}

bool CLogIntf::CloseLog() {
    if (!m_lock.TryEnterFor(kControlLockMs, kLockPollMs)) return false;
    try {
        CloseAll();
    } catch (...) {
    }
    m_lock.Leave();
    // Outside the lock: the wait is for another thread. What the program
    // logged before it ended reaches the log unless the output stays held up.
    Flush(CLogWriter::kCloseDrainMs);
    return true;
}

bool CLogIntf::Flush(unsigned timeoutMs) { return m_writer.Flush(timeoutMs); }

void CLogIntf::ReadConfig() {
    CAutoCritSec hold(&m_lock);
    const std::string iniPath = IniPath();
    if (iniPath.empty()) return;

    IniFile ini;
    ini.Load(iniPath);  // a missing file reads as all defaults: logging off
    m_enabled = ini.ReadInteger(kSection, "Enable", 0) == 1;
    m_mask = ini.ReadInteger(kSection, "Mask", m_mask) & 0xFF;
    m_outputFlags = ini.ReadInteger(kSection, "PError", 0) == 1 ? kOutputStdErr : 0;
    SyncStdErr();

    std::string tag = ini.ReadString(kSection, "Ident", "");
    if (tag.empty()) tag = ini.ReadString(kSection, "Tag", "");
    m_useFile = ini.ReadInteger(kSection, "UseFile", 0) == 1;
    m_append = ini.ReadInteger(kSection, "Append", 0) == 1;

    // Configured paths may carry %NAME% references and Windows separators;
    // the expanded path serves both the folder and the file.
    std::string file = TrimPath(ini.ReadString(kSection, "File", ""));
    file = TrimPath(NativePath(ExpandPath(file)));
    {
        std::lock_guard lock(m_textMutex);
        m_tag = tag;
        m_logFilePath = file.empty() ? m_defaultLogPath : file;
    }

    const std::string serverText = ini.ReadString(kSection, "ServerIP", "");
    if (!serverText.empty()) {
        // A port inside the text is ignored: ServerPort alone decides.
        m_server.sin_addr.s_addr = ParseSockAddr(serverText).sin_addr.s_addr;
        int port = ini.ReadInteger(kSection, "ServerPort", kDefaultServerPort);
        // 0 means the default; a value no port can hold would be cut to a
        // stranger's port, so it gets the default as well.
        if (port <= 0 || port > 65535) port = kDefaultServerPort;
        m_server.sin_port = htons(static_cast<uint16_t>(port));
    } else {
        m_server.sin_addr.s_addr = 0;
        m_server.sin_port = 0;
    }
    m_netActive = m_server.sin_addr.s_addr != 0;
}

void CLogIntf::Configure(bool withNetwork) {
    CAutoCritSec hold(&m_lock);
    ReadConfig();
    if (!m_enabled) {
        CloseAll();
        return;
    }
    ConfigureFile();
    if (withNetwork) ConfigureNet();
}

void CLogIntf::ConfigureFile() {
    CAutoCritSec hold(&m_lock);
    {
        std::lock_guard lock(m_textMutex);
        if (m_logFilePath.empty()) m_logFilePath = m_defaultLogPath;
    }
    if (m_useFile) {
        OpenFile();
    } else {
        CloseFile();
    }
}

bool CLogIntf::OpenFile() {
    CAutoCritSec hold(&m_lock);
    const std::string path = LogFilePath();
    if (path.empty()) return false;
    if (m_fileOpen) return true;

    ForceFileDir(path);
    // Always an append-mode open: each record is one atomic append, also when
    // another program writes the same file. A fresh log is made by truncating
    // only after the open succeeded, so a failed open never empties a log;
    // with Append on there is no fall-back that would.
    const int fd = plat::OpenAppendFile(path);
    if (fd < 0) return false;
    // Every program that has the log open holds a shared lock on it for as
    // long as it does. A program that starts while another one writes the
    // file (a second console, which ends as soon as it finds the first)
    // cannot take the lock alone and so never empties the running one's log.
    const bool alone = plat::TryLockExclusive(fd);
    if (!m_append && alone) plat::TruncateAtCurrentPosition(fd);  // just opened: at 0
    plat::LockShared(fd);
    // Not alone, it may be our own handle of the file from before (opened
    // again) that the writer still has, with lines to write: the writer
    // tries again once it has written and closed them.
    if (!m_writer.SetFile(fd, !m_append && !alone)) {
        plat::CloseDescriptor(fd);
        return false;
    }
    if (m_append) {
        // Through the writer too, to the file alone: a file that stalls
        // holds up nobody but the writer.
        for (int i = 0; i < kSeparatorCount; ++i)
            m_writer.Post(kSeparatorLine, sizeof kSeparatorLine - 1, CLogWriter::kOutputFile);
    }
    m_fileOpen = true;
    LogLine(false, true, false, kSeverityNotice, "%s", kMarkerStart);
    return IsFileOpen();
}

void CLogIntf::CloseFile() {
    CAutoCritSec hold(&m_lock);
    if (!m_fileOpen) return;
    LogLine(false, true, false, kSeverityNotice, "%s", kMarkerEnd);
    m_fileOpen = false;
    m_writer.SetFile(-1);
}

void CLogIntf::ConfigureNet() {
    CAutoCritSec hold(&m_lock);
    m_netActive = m_server.sin_addr.s_addr != 0;
    if (m_netActive) {
        OpenNet();
    } else {
        CloseNet();
    }
}

bool CLogIntf::OpenNet() {
    CAutoCritSec hold(&m_lock);
    if (m_netOpen) return true;
    const int sock = plat::OpenSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (sock < 0) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (plat::BindIpv4(sock, local) != 0) {
        plat::CloseSocket(sock);
        return false;
    }
    if (!m_writer.SetNet(sock, m_server)) {
        plat::CloseSocket(sock);
        return false;
    }
    m_netOpen = true;
    LogLine(true, false, false, kSeverityNotice, "%s", kMarkerStart);
    return true;
}

void CLogIntf::CloseNet() {
    CAutoCritSec hold(&m_lock);
    if (!m_netOpen) return;
    LogLine(true, false, false, kSeverityNotice, "%s", kMarkerEnd);
    // The writer sends what was queued before, then closes the socket: no
    // pause is needed for the last datagrams to leave.
    m_netOpen = false;
    m_writer.SetNet(-1, CSockAddrIn());
}

void CLogIntf::CloseAll() {
    CAutoCritSec hold(&m_lock);
    CloseNet();
    CloseFile();
    if (IsStdErrOpen()) {
        LogLine(true, true, true, kSeverityNotice, "%s", kMarkerStdErrEnd);
        m_outputFlags &= ~kOutputStdErr;
        SyncStdErr();
    }
}

CLogIntf& GlobalLogIntf() {
    // Leaked on purpose: abandoned threads may still log while the program's
    // static objects are destroyed.
    static CLogIntf* const instance = new CLogIntf();
    return *instance;
}
