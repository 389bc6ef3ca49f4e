/*
 * Runs the watch loop of CProcessThread. StartProcess resolves the program on the caller's thread
 * and starts the thread; Run then alternates StartProgram, which adopts a running copy or starts a
 * new one, with WaitForProgram, which blocks until the program ends or the stop event is set.
 * Between rounds the delay comes from RestartDelayAfter, fed by a count of runs shorter than
 * kSteadyRunMs. The restart, delay and terminate settings are atomics read afresh each round.
 */
#include "base/ProcessThread.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

CProcessThread::CProcessThread() : CThread("ProcessWatch") {}

// Closes the handle only; a program still running keeps running.
CProcessThread::~CProcessThread() { m_process.Clear(); }

bool CProcessThread::StartProcess(const std::string& command, const std::string& arguments,
                                  const std::string& directory, const std::string& desktop, const std::string& user,
                                  const std::string& domain, const std::string& password) {
    if (!m_process.Init(command, arguments, directory, desktop, user, domain, password)) {
        LogError("Process.Init( %s) failed", command.c_str());
        return false;
    }
    m_arguments = arguments;
    // Keeps the directory Init settled on, for every later Init in StartProgram.
    m_directory = m_process.Directory();
    m_desktop = desktop;
    return Start();
}

uint32_t CProcessThread::RestartDelayAfter(uint32_t delayMs, uint32_t quickEnds) {
    // One quick end, or a base already at the cap, keeps the delay; otherwise it doubles once per
    // quick end after the first: 1000 ms with 3 quick ends gives 2000 then 4000, and 0 ms with 2
    // gives 1000.
    if (quickEnds <= 1 || delayMs >= kMaxRestartDelayMs) return delayMs;
    // Doubling starts from at least one wait step, so even a zero delay grows.
    uint64_t delay = std::max(delayMs, kWaitStepMs);
    for (uint32_t i = 1; i < quickEnds; ++i) {
        // Held in 64 bits and capped at each step, so a long streak returns kMaxRestartDelayMs
        // without overflow.
        delay *= 2;
        if (delay >= kMaxRestartDelayMs) return kMaxRestartDelayMs;
    }
    return static_cast<uint32_t>(delay);
}

bool CProcessThread::StartProgram(const std::string& name) {
    // IsRunning and ConnectTo each search by name, so the copy can end between the two.
    if (CProcess::IsRunning(name)) {
        if (m_process.ConnectTo(name)) return true;
        // The copy ended between the look and the attach: start our own.
        LogError("ProcessWatch: ConnectTo( %s) FAILED", name.c_str());
    }
    // An adoption emptied the object; the restart uses the owner's texts.
    if (m_process.Command() != name || m_process.Arguments() != m_arguments) {
        if (!m_process.Init(name, m_arguments, m_directory, m_desktop, "", "", "")) {
            LogError("ProcessWatch: Execute( %s) FAILED", name.c_str());
            return false;
        }
    }
    // On the first round Init already ran in StartProcess, so Execute starts from the texts stored
    // then.
    if (!m_process.Execute()) {
        LogError("ProcessWatch: Execute( %s) FAILED", name.c_str());
        return false;
    }
    return true;
}

void CProcessThread::WaitForProgram(const std::string& name) {
    for (;;) {
        // The stop event's descriptor wakes the wait early; otherwise it returns each kWaitStepMs
        // and the loop waits again.
        const plat::WaitResult result = m_process.WaitOrEvent(StopEvent().Fd(), kWaitStepMs);
        // The stop is tested first: a program that ends during a stop counts as stopped.
        if (StopEvent().Wait(0)) {
            LogInfo("ProcessWatch: [%s] System shutdown", name.c_str());
            return;
        }
        if (result == plat::WaitResult::Exited) {
            LogInfo("ProcessWatch: Process %s ended", name.c_str());
            return;
        }
        if (result == plat::WaitResult::Failed) {
            const int error = errno;
            LogError("ProcessWatch: [%s] wait failed err=%s", name.c_str(), Win32ErrorText(error).c_str());
            return;
        }
    }
}

void CProcessThread::Run() {
    // The resolved path from Init names the program for every round and every adoption lookup.
    const std::string name = m_process.Command();
    LogInfo("ProcessWatch: [%s] START", name.c_str());
    uint32_t quickEnds = 0;
    while (!StopEvent().Wait(0)) {
        if (!StartProgram(name)) break;
        LogInfo("ProcessWatch: %s running", name.c_str());
        const auto started = std::chrono::steady_clock::now();
        WaitForProgram(name);
        if (!m_restart) break;
        const auto ran = std::chrono::steady_clock::now() - started;
        // A run shorter than kSteadyRunMs extends the streak; a longer one resets it to 0.
        quickEnds = ran < std::chrono::milliseconds(kSteadyRunMs) ? quickEnds + 1 : 0;
        // Waiting on the stop event sleeps the delay but ends early on a stop, which the loop
        // condition then sees.
        StopEvent().Wait(RestartDelayAfter(m_restartDelay, quickEnds));
    }
    // Without terminate-at-end the program is left running and only the handle is closed.
    if (m_terminateAtEnd) {
        LogInfo("ProcessWatch: terminate process %s", name.c_str());
        m_process.Stop(kStopWaitMs);
    }
    LogInfo("ProcessWatch: END");
    m_process.Clear();
}
