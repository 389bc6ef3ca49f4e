#pragma once
// A worker thread with a stop event and a bounded stop.
//
// The object is shared between its owner and its own thread: the thread
// takes its reference before it is created and gives it back when its body
// returns, so the owner may Stop and Release in any order.
//
// Linux cannot end a thread from outside safely (its locks and heap would
// stay taken). Where the stop runs out of time the thread is abandoned: the
// warning is logged, the exit code becomes kExitTerminated, the object counts
// as stopped for its owner, and the body frees the object when it finally
// returns. No new thread can be started on the object before that.

#include "base/Event.h"
#include "base/LockDiscipline.h"
#include "base/RefCounter.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class CThread : public CBaseRefCounter {
public:
    static constexpr uint32_t kExitNormal = 0;
    static constexpr uint32_t kExitTerminated = 0xDEAD;
    static constexpr uint32_t kStillActive = 259;

    // name, when not empty, names the thread (at most 15 bytes are kept).
    explicit CThread(std::string name = {});

    // False when a thread exists (also an abandoned one still running) or
    // cannot be created; in the second case the stop event is left set. A
    // suspended thread waits before its body until Resume or Stop.
    bool StartThread(bool suspended);
    virtual bool Start() { return StartThread(false); }

    // Sets the stop event and waits up to about 50 + 100 x (timeoutMs / 100
    // + 1) ms for the body to return, then abandons it. Returns at once when
    // no thread runs. Called on the worker itself it only sets the event.
    virtual void Stop(uint32_t timeoutMs);

    // The previous suspend count (the body runs when it reaches 0), or -1
    // when there is no thread.
    int32_t Resume();

    // Abandons the thread at once (see above). Logs nothing; a second call
    // does nothing.
    void HardTerminate();

    bool IsRunning() const;
    // True when the thread has ended or been abandoned within the time.
    bool WaitForEnd(uint32_t milliseconds);
    // kStillActive while running, kExitNormal after the body returned,
    // kExitTerminated after the thread was abandoned.
    uint32_t ExitCode() const;

protected:
    // Destroyed only by the last Release, which a running body never leaves
    // to anyone else: its own reference keeps the object alive.
    ~CThread() override = default;

    // The body. It must watch the stop event and return soon after it is set.
    virtual void Run() {}
    CManualResetEvent& StopEvent() { return m_stopEvent; }

private:
    static void Entry(CThread* self);
    bool WaitHandleClosed(uint32_t milliseconds);

    CManualResetEvent m_stopEvent{false};
    std::atomic<int32_t> m_suspendCount{0};
    const std::string m_name;

    // Guards everything below; the thread's state as the owner sees it. A
    // leaf of the lock order (base/LockDiscipline.h).
    mutable CCheckedMutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_handleOpen = false;  // a thread exists for the owner; cleared by its end or by abandoning it
    bool m_bodyExists = false;  // a thread exists at all, abandoned or not
    bool m_gateOpen = false;    // a suspended thread may go on to its body
    uint32_t m_exitCode = kExitNormal;
    std::thread::id m_threadId;
};
