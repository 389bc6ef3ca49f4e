#include "classroom/ScreenLauncher.h"

#include "base/LockDiscipline.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/ProcessThread.h"
#include "base/RefPtr.h"
#include "base/SockAddr.h"
#include "classroom/ScreenStream.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

class CScreenLauncher {
public:
    bool Start(const std::string& program, const std::string& commandLine) {
        Turn turn(*this);
        StopWatch();
        // Made and, when its start fails, let go of with no lock held.
        auto watch = MakeRef<CProcessThread>();
        watch->SetRestartDelay(kScreenRestartDelayMs);
        watch->SetRestart(true);
        watch->SetTerminateAtEnd(true);
        if (!watch->StartProcess(program, commandLine, "", "", "", "", "")) return false;
        m_watch = std::move(watch);
        m_active = true;
        return true;
    }

    void Stop() {
        Turn turn(*this);
        StopWatch();
    }

    bool Active() const { return m_active.load(); }

private:
    // One start or stop of this launcher at a time, so that the next program
    // never starts beside the old one. The turn is no lock: its holder waits
    // for the old program's watch thread, which holds no lock of the system
    // and waits for nobody, and a caller waits for its turn holding none.
    class Turn {
    public:
        explicit Turn(CScreenLauncher& launcher) : m_launcher(launcher) {
            lockcheck::Unlocked("the turn of a screen-program launcher");
            std::unique_lock lock(m_launcher.m_turnLock);
            m_launcher.m_turnFree.wait(lock, [this] { return !m_launcher.m_turnTaken; });
            m_launcher.m_turnTaken = true;
        }
        ~Turn() {
            {
                std::lock_guard lock(m_launcher.m_turnLock);
                m_launcher.m_turnTaken = false;
            }
            m_launcher.m_turnFree.notify_one();
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        CScreenLauncher& m_launcher;
    };

    // The holder of the turn: ends the running program and its watch, which
    // ends the program on its way out (asked first, then forced).
    void StopWatch() {
        m_active = false;
        RefPtr<CProcessThread> watch = std::move(m_watch);
        if (!watch) return;
        watch->SetRestartDelay(kScreenStopRestartDelayMs);
        watch->SetTerminateAtEnd(true);
        watch->SetRestart(false);
        watch->Stop(kScreenWatchStopMs);
    }

    CCheckedMutex m_turnLock;  // guards m_turnTaken
    std::condition_variable_any m_turnFree;
    bool m_turnTaken = false;
    RefPtr<CProcessThread> m_watch;  // the turn's holder's alone
    std::atomic<bool> m_active{false};
};

CScreenLauncher& SendLauncher() {
    static CScreenLauncher launcher;
    return launcher;
}

CScreenLauncher& RecvLauncher() {
    static CScreenLauncher launcher;
    return launcher;
}

std::string AddressText(uint32_t ip, uint32_t port) {
    CSockAddrIn address;
    address.Set(ip, static_cast<uint16_t>(port));
    return SockAddrToString(address);
}

const char* MenuSwitches(bool menu) { return menu ? " /menu /noexit" : ""; }

// The program file, or "" after logging that it is missing.
std::string FindScreenProgram(const char* caller) {
    const std::string directory = ModuleDirectory();
    const std::string wanted = directory + kScreenProgramName;
    std::string found;
    // Only the program folder counts: a bare name would also be looked for elsewhere.
    if (directory.empty() || !FindFile(found, wanted, directory)) {
        LogError("%s: \"%s\" not found", caller, wanted.c_str());
        return {};
    }
    return found;
}

bool LogStart(const char* caller, const std::string& program, const std::string& commandLine, bool started) {
    if (started) {
        LogInfo("%s: cmd=<%s> params=<%s>  OK", caller, program.c_str(), commandLine.c_str());
    } else {
        LogError("%s: cmd=<%s> params=<%s>  FAILED", caller, program.c_str(), commandLine.c_str());
    }
    return started;
}

}  // namespace

std::string ScreenSendCommandLine(uint32_t ip, uint32_t port, uint32_t key, bool menu) {
    return "/sender /key=" + std::to_string(key) + " /src=:" + std::to_string(port + 1) +
           " /dst=" + AddressText(ip, port) + MenuSwitches(menu);
}

std::string ScreenRecvCommandLine(uint32_t ip, uint32_t port, uint32_t key, bool menu) {
    std::string line = "/key=" + std::to_string(key);
    line += ip != 0 ? " /src=" + AddressText(ip, port) : " /src=:" + std::to_string(port);
    return line + MenuSwitches(menu);
}

std::string ScreenRecvTcpCommandLine(uint32_t sourcePort, uint32_t ip, uint32_t port, uint32_t key, bool menu) {
    return " /key=" + std::to_string(key) + " /src=:" + std::to_string(sourcePort) + " /dst=" +
           AddressText(ip, port) + MenuSwitches(menu) + " /tcp";
}

bool StartSendScreenProcess(uint32_t /*key*/, const std::string& program, const std::string& commandLine) {
    return SendLauncher().Start(program, commandLine);
}

bool StartRecvScreenProcess(uint32_t /*key*/, const std::string& program, const std::string& commandLine) {
    return RecvLauncher().Start(program, commandLine);
}

bool RixSendScreenStart(uint32_t ip, uint32_t port, uint32_t key, bool menu) {
    static constexpr const char* kCaller = "RixSendScreenStart";
    const std::string program = FindScreenProgram(kCaller);
    if (program.empty()) return false;
    const std::string commandLine = ScreenSendCommandLine(ip, port, key, menu);
    return LogStart(kCaller, program, commandLine, StartSendScreenProcess(key, program, commandLine));
}

bool RixRecvScreenStart(uint32_t ip, uint32_t port, uint32_t key, bool menu) {
    static constexpr const char* kCaller = "RixRecvScreenStart";
    const std::string program = FindScreenProgram(kCaller);
    if (program.empty()) return false;
    const std::string commandLine = ScreenRecvCommandLine(ip, port, key, menu);
    return LogStart(kCaller, program, commandLine, StartRecvScreenProcess(key, program, commandLine));
}

bool RixRecvScreenStartTCP(uint32_t sourcePort, uint32_t ip, uint32_t port, uint32_t key, bool menu) {
    static constexpr const char* kCaller = "RixRecvScreenStartTCP";
    const std::string program = FindScreenProgram(kCaller);
    if (program.empty()) return false;
    const std::string commandLine = ScreenRecvTcpCommandLine(sourcePort, ip, port, key, menu);
    return LogStart(kCaller, program, commandLine, StartRecvScreenProcess(key, program, commandLine));
}

bool RixSendScreenStop() {
    SendLauncher().Stop();
    return true;
}

bool RixRecvScreenStop() {
    RecvLauncher().Stop();
    return true;
}

bool StartLocalScreenSend(uint32_t ip, uint32_t port) {
    RixRecvScreenStop();
    return RixSendScreenStart(ip, port, ScreenStreamKey.load(), true);
}

bool StopLocalScreenSend() { return RixSendScreenStop(); }

bool StartLocalScreenRecv(uint32_t ip, uint32_t port) {
    RixSendScreenStop();
    return RixRecvScreenStart(ip, port, ScreenStreamKey.load(), true);
}

bool StartLocalScreenRecvTcp(uint32_t ip, uint32_t port, uint32_t sourcePort) {
    RixSendScreenStop();
    return RixRecvScreenStartTCP(sourcePort, ip, port, ScreenStreamKey.load(), true);
}

bool StopLocalScreenRecv() { return RixRecvScreenStop(); }

bool IsLocalScreenSendActive() { return SendLauncher().Active(); }

bool IsLocalScreenRecvActive() { return RecvLauncher().Active(); }
