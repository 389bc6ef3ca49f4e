#pragma once
// Carries calls from the server thread to the thread that owns the event loop
// (the "main thread"): questions and error boxes that wait for their answer,
// and notices that do not wait. The main thread runs them by pumping: the
// program's event loop pumps when the waker it installed fires, and any wait
// of the main thread for the server thread pumps while it waits, so that a
// server thread blocked in a call can always finish.

#include "base/LockDiscipline.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class CMainThreadInvoker {
public:
    using Task = std::function<void()>;

    // Bound to the thread that constructs it until BindToCurrentThread.
    CMainThreadInvoker();
    CMainThreadInvoker(const CMainThreadInvoker&) = delete;
    CMainThreadInvoker& operator=(const CMainThreadInvoker&) = delete;

    void BindToCurrentThread();
    bool IsMainThread() const;

    // Runs task on the main thread and returns when it has run; on the main
    // thread it runs at once. False, without running it, while the program
    // closes (also when closing begins during the wait): the caller then
    // takes its default answer.
    bool Invoke(Task task);
    // Queues task and returns at once; it runs at the next pump, also while
    // closing.
    void Post(Task task);
    // As Post, but the task runs at the first pump once delay has passed.
    void PostAfter(std::chrono::milliseconds delay, Task task);
    // The time until the earliest task queued with a delay is due (zero when
    // one is due now); nullopt when none waits.
    std::optional<std::chrono::milliseconds> NextDelay() const;

    // Main thread: runs what is queued now and due; returns how many tasks
    // ran.
    int Pump();
    // Main thread: pumps until done() is true or timeout has passed; returns
    // done(). Wakes for every new task and for Notify.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Wakes PumpUntil to look at its condition again.
    void Notify();

    // Closing: waiting calls are given back unrun, new ones refused.
    void SetClosing(bool closing);
    bool IsClosing() const;

    // Called, from the queuing thread, after each task is queued: the event
    // loop's way to learn that it should pump. Called under the invoker's
    // lock, so it must only post an event and never block, lock or release
    // anything of ours; an empty waker clears it.
    void SetWaker(std::function<void()> waker);

    // Tasks queued and not yet run.
    size_t Pending() const;

private:
    struct Call {
        Task task;
        bool done = false;     // ran, or was given back
        bool ran = false;
        bool blocking = false;
        std::chrono::steady_clock::time_point due{};  // the epoch: at once
    };

    void Queue(const std::shared_ptr<Call>& call, std::unique_lock<CCheckedMutex>& lock);

    // Guards every field; the waiting callers and PumpUntil wait on
    // m_changed. A leaf lock: tasks run and are destroyed with it left, so
    // any thread may post while it holds another lock.
    mutable CCheckedMutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<std::shared_ptr<Call>> m_queue;
    std::function<void()> m_waker;
    std::thread::id m_mainThread;
    bool m_closing = false;
    unsigned m_notices = 0;  // counts Notify calls, so that PumpUntil sees one it slept through
    unsigned m_queued = 0;   // counts queued tasks, so that PumpUntil sees one it slept through
};

// The program's one invoker, made on first use.
CMainThreadInvoker& MainThreadInvoker();
