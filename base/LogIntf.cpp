#include "base/LogIntf.h"

#include "base/FileFunctions.h"
#include "base/IniFile.h"
#include "base/Paths.h"

#include "platform/FileHandle.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/Net.h"

#include <cerrno>
#include <chrono>
#include <thread>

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

// Results are not reported: logging cannot log its own failures.
void WriteAll(int fd, const void* bytes, size_t length) { plat::WriteFully(fd, bytes, length); }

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

void CLogIntf::SetStdErrFd(int fd) { m_stdErrFd = fd; }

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

bool CLogIntf::IsNetOpen() const { return m_enabled && m_netActive && m_socket >= 0; }
bool CLogIntf::IsFileOpen() const { return m_enabled && m_useFile && m_fileFd >= 0; }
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
    return true;
}

void CLogIntf::ReadConfig() {
    CAutoCritSec hold(&m_lock);
    const std::string iniPath = IniPath();
    if (iniPath.empty()) return;

    IniFile ini;
    ini.Load(iniPath);  // a missing file reads as all defaults: logging off
    m_enabled = ini.ReadInteger(kSection, "Enable", 0) == 1;
    m_mask = ini.ReadInteger(kSection, "Mask", m_mask) & 0xFF;
    m_outputFlags = ini.ReadInteger(kSection, "PError", 0) == 1 ? kOutputStdErr : 0;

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
    if (m_fileFd >= 0) return true;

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
    if (m_append) {
        for (int i = 0; i < kSeparatorCount; ++i) WriteAll(fd, kSeparatorLine, sizeof kSeparatorLine - 1);
    } else if (!alone || !plat::TruncateAtCurrentPosition(fd)) {  // just opened: at 0
        // Not emptied: the records are appended to what is there.
    }
    plat::LockShared(fd);
    m_fileFd = fd;
    LogLine(false, true, false, kSeverityNotice, "%s", kMarkerStart);
    return IsFileOpen();
}

void CLogIntf::CloseFile() {
    CAutoCritSec hold(&m_lock);
    if (m_fileFd < 0) return;
    LogLine(false, true, false, kSeverityNotice, "%s", kMarkerEnd);
    plat::CloseDescriptor(m_fileFd.exchange(-1));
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
    if (m_socket >= 0) return true;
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
    m_socket = sock;
    LogLine(true, false, false, kSeverityNotice, "%s", kMarkerStart);
    return true;
}

void CLogIntf::CloseNet() {
    CAutoCritSec hold(&m_lock);
    if (m_socket < 0) return;
    LogLine(true, false, false, kSeverityNotice, "%s", kMarkerEnd);
    // Lets the last datagrams leave before the socket goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(kCloseNetPauseMs));
    plat::CloseSocket(m_socket.exchange(-1));
}

void CLogIntf::CloseAll() {
    CAutoCritSec hold(&m_lock);
    CloseNet();
    CloseFile();
    if (IsStdErrOpen()) {
        LogLine(true, true, true, kSeverityNotice, "%s", kMarkerStdErrEnd);
        m_outputFlags &= ~kOutputStdErr;
    }
}

CLogIntf& GlobalLogIntf() {
    // Leaked on purpose: abandoned threads may still log while the program's
    // static objects are destroyed.
    static CLogIntf* const instance = new CLogIntf();
    return *instance;
}
