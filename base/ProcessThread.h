#pragma once
// A worker thread that keeps one outside program running: it starts the
// program (or adopts a running copy of the same program file), waits for its
// end, starts it again after a delay, and on request ends it with the watch.
// Every step is logged with the prefix "ProcessWatch: ".
//
// A program that ends soon after each start is started again with a growing
// delay (doubled each time, up to kMaxRestartDelayMs), so a broken program
// does not spin; a run of kSteadyRunMs or longer starts the count again.

#include "base/Process.h"
#include "base/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>

class CProcessThread : public CThread {
public:
    static constexpr uint32_t kDefaultRestartDelayMs = 1000;
    static constexpr uint32_t kWaitStepMs = 500;
    static constexpr uint32_t kStopWaitMs = 500;
    static constexpr uint32_t kMaxRestartDelayMs = 30000;
    static constexpr uint32_t kSteadyRunMs = 5000;

    CProcessThread();

    // Looks for the program file now (CProcess::Init) and starts the watch;
    // the program itself is started on the watch thread. False, with no
    // thread, when the file is not found or the thread cannot start.
    bool StartProcess(const std::string& command, const std::string& arguments, const std::string& directory,
                      const std::string& desktop, const std::string& user, const std::string& domain,
                      const std::string& password);

    // The owner's settings; they may change while the watch runs.
    void SetRestartDelay(uint32_t ms) { m_restartDelay = ms; }
    void SetTerminateAtEnd(bool on) { m_terminateAtEnd = on; }
    void SetRestart(bool on) { m_restart = on; }
    uint32_t RestartDelay() const { return m_restartDelay; }
    bool TerminateAtEnd() const { return m_terminateAtEnd; }
    bool Restart() const { return m_restart; }

    // The delay before the next start after quickEnds short runs in a row.
    static uint32_t RestartDelayAfter(uint32_t delayMs, uint32_t quickEnds);

protected:
    ~CProcessThread() override;
    void Run() override;

private:
    // Waits for the program's end or the stop event; false when stopped.
    void WaitForProgram(const std::string& name);
    bool StartProgram(const std::string& name);

    std::atomic<uint32_t> m_restartDelay{kDefaultRestartDelayMs};
    std::atomic<bool> m_terminateAtEnd{false};
    std::atomic<bool> m_restart{false};
    CProcess m_process;  // used by the watch thread alone while it runs
    // The start's texts, kept for every restart: an adopted program comes
    // back with the arguments its owner gave, not with none.
    std::string m_arguments;
    std::string m_directory;
    std::string m_desktop;
};
