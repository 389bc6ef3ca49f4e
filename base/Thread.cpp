#include "base/Thread.h"

#include "base/Logger.h"
#include "platform/ThreadName.h"

#include <chrono>
#include <system_error>

namespace {
constexpr uint32_t kStopFirstWaitMs = 50;
constexpr uint32_t kStopStepMs = 100;
}  // namespace

CThread::CThread(std::string name) : m_name(std::move(name)) {}

bool CThread::StartThread(bool suspended) {
    {
        std::lock_guard lock(m_mutex);
        if (m_bodyExists) return false;
        m_stopEvent.Reset();
        // The thread's own reference, taken before the thread exists, so an
        // owner that releases at once cannot free the object under it.
        AddRef();
        try {
            std::thread thread(&CThread::Entry, this);
            m_threadId = thread.get_id();
            thread.detach();
        } catch (const std::system_error&) {
            m_stopEvent.Set();
            Release();  // cannot be the last: the caller holds one
            return false;
        }
        m_bodyExists = true;
        m_handleOpen = true;
        m_gateOpen = false;
        m_exitCode = kStillActive;
        m_suspendCount = 1;
    }
    if (!suspended) m_suspendCount = Resume() - 1;
    return true;
}

int32_t CThread::Resume() {
    std::lock_guard lock(m_mutex);
    if (!m_handleOpen) return -1;
    const int32_t previous = m_suspendCount;
    if (previous > 0 && previous - 1 == 0) {
        m_gateOpen = true;
        m_changed.notify_all();
    }
    if (previous > 0) m_suspendCount = previous - 1;
    return previous;
}

void CThread::Entry(CThread* self) {
    plat::SetCurrentThreadName(self->m_name);
    bool run = false;
    {
        std::unique_lock lock(self->m_mutex);
        self->m_changed.wait(lock, [self] { return self->m_gateOpen; });
        run = self->m_handleOpen;  // abandoned before it ever ran: skip the body
    }
    if (run) {
        try {
            self->Run();
        } catch (...) {
            // Nothing may leave a thread body: it would end the program.
        }
    }
    {
        std::lock_guard lock(self->m_mutex);
        self->m_bodyExists = false;
        self->m_gateOpen = false;
        if (self->m_handleOpen) {
            self->m_handleOpen = false;
            self->m_exitCode = kExitNormal;
        }
        self->m_changed.notify_all();
    }
    self->Release();  // destroys the object when its owner has let go
}

void CThread::HardTerminate() {
    std::lock_guard lock(m_mutex);
    if (!m_handleOpen) return;
    m_handleOpen = false;
    m_exitCode = kExitTerminated;
    // A thread still held at its start gate goes straight to its end.
    m_gateOpen = true;
    m_changed.notify_all();
}

bool CThread::WaitHandleClosed(uint32_t milliseconds) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !m_handleOpen; });
}

void CThread::Stop(uint32_t timeoutMs) {
    AddRef();
    struct Releaser {
        CThread* thread;
        ~Releaser() { thread->Release(); }
    } releaser{this};

    if (WaitHandleClosed(0)) return;
    {
        std::unique_lock lock(m_mutex);
        if (m_threadId == std::this_thread::get_id()) {
            // Waiting for ourselves would only end in abandoning ourselves.
            lock.unlock();
            m_stopEvent.Set();
            return;
        }
    }
    // The owner waits for the body from here: the body may need a lock that
    // a waiting owner would hold.
    lockcheck::Unlocked("a wait for a thread's end");
    m_stopEvent.Set();
    if (m_suspendCount > 0) Resume();  // a suspended thread must run to see the event

    if (!WaitHandleClosed(kStopFirstWaitMs)) {
        uint32_t remaining = timeoutMs;
        for (;;) {
            if (WaitHandleClosed(kStopStepMs)) break;
            if (remaining < kStopStepMs) {
                LogWarning("CThread::Stop Hard Terminate");
                HardTerminate();
                break;
            }
            remaining -= kStopStepMs;
        }
    }
    m_suspendCount = 0;
}

bool CThread::IsRunning() const {
    std::lock_guard lock(m_mutex);
    return m_handleOpen;
}

bool CThread::WaitForEnd(uint32_t milliseconds) {
    if (milliseconds > 0) lockcheck::Unlocked("a wait for a thread's end");
    return WaitHandleClosed(milliseconds);
}

uint32_t CThread::ExitCode() const {
    std::lock_guard lock(m_mutex);
    return m_exitCode;
}
