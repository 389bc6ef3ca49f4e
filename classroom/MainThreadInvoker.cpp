#include "classroom/MainThreadInvoker.h"

#include "base/LockDiscipline.h"
#include "base/Logger.h"

#include <algorithm>
#include <vector>

CMainThreadInvoker::CMainThreadInvoker() : m_mainThread(std::this_thread::get_id()) {}

void CMainThreadInvoker::BindToCurrentThread() {
    std::lock_guard lock(m_mutex);
    m_mainThread = std::this_thread::get_id();
}

bool CMainThreadInvoker::IsMainThread() const {
    std::lock_guard lock(m_mutex);
    return m_mainThread == std::this_thread::get_id();
}

void CMainThreadInvoker::Queue(const std::shared_ptr<Call>& call, std::unique_lock<CCheckedMutex>&) {
    m_queue.push_back(call);
    ++m_queued;
    m_changed.notify_all();
    if (m_waker) m_waker();
}

bool CMainThreadInvoker::Invoke(Task task) {
    if (!task) return false;
    lockcheck::Unlocked("CMainThreadInvoker::Invoke");
    std::unique_lock lock(m_mutex);
    if (m_closing) return false;
    if (m_mainThread == std::this_thread::get_id()) {
        lock.unlock();
        task();
        return true;
    }
    auto call = std::make_shared<Call>();
    call->task = std::move(task);
    call->blocking = true;
    Queue(call, lock);
    m_changed.wait(lock, [&] { return call->done; });
    return call->ran;
}

void CMainThreadInvoker::Post(Task task) {
    if (!task) return;
    std::unique_lock lock(m_mutex);
    auto call = std::make_shared<Call>();
    call->task = std::move(task);
    Queue(call, lock);
}

void CMainThreadInvoker::PostAfter(std::chrono::milliseconds delay, Task task) {
    if (!task) return;
    std::unique_lock lock(m_mutex);
    auto call = std::make_shared<Call>();
    call->task = std::move(task);
    call->due = std::chrono::steady_clock::now() + delay;
    Queue(call, lock);
}

std::optional<std::chrono::milliseconds> CMainThreadInvoker::NextDelay() const {
    std::lock_guard lock(m_mutex);
    std::optional<std::chrono::steady_clock::time_point> earliest;
    for (const auto& call : m_queue) {
        if (!earliest || call->due < *earliest) earliest = call->due;
    }
    if (!earliest) return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*earliest - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

int CMainThreadInvoker::Pump() {
    lockcheck::Unlocked("CMainThreadInvoker::Pump");
    int ran = 0;
    std::unique_lock lock(m_mutex);
    // Only what is queued now: a task that queues another must not keep this
    // pump going for ever.
    size_t count = m_queue.size();
    const auto now = std::chrono::steady_clock::now();
    while (count-- > 0 && !m_queue.empty()) {
        std::shared_ptr<Call> call = std::move(m_queue.front());
        m_queue.pop_front();
        if (call->due > now) {
            // Not yet: keeps its turn among the other waiting ones.
            m_queue.push_back(std::move(call));
            continue;
        }
        // Run and destroyed with the lock left: a task may hold the last
        // reference of a student entry, whose end takes the student list's
        // lock, which the server thread holds while it posts here.
        Task task = std::move(call->task);
        lock.unlock();
        try {
            task();
        } catch (...) {
            LogError("CMainThreadInvoker: a task ended with an exception");
        }
        task = nullptr;
        ++ran;
        lock.lock();
        call->ran = true;
        call->done = true;
        m_changed.notify_all();
    }
    return ran;
}

bool CMainThreadInvoker::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    lockcheck::Unlocked("CMainThreadInvoker::PumpUntil");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        unsigned notices = 0;
        unsigned queued = 0;
        {
            std::lock_guard lock(m_mutex);
            notices = m_notices;
            queued = m_queued;
        }
        Pump();
        if (done()) return true;
        const std::optional<std::chrono::milliseconds> next = NextDelay();
        std::unique_lock lock(m_mutex);
        if (m_queued != queued || m_notices != notices || (next && next->count() == 0)) continue;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            lock.unlock();
            return done();
        }
        // The condition may depend on things that never notify; look again
        // now and then, and when a delayed task is due.
        auto step = std::min(deadline, now + std::chrono::milliseconds(20));
        if (next) step = std::min(step, now + *next);
        m_changed.wait_until(lock, step, [&] { return m_queued != queued || m_notices != notices; });
    }
}

void CMainThreadInvoker::Notify() {
    std::lock_guard lock(m_mutex);
    ++m_notices;
    m_changed.notify_all();
}

void CMainThreadInvoker::SetClosing(bool closing) {
    // Destroyed after the lock is left, as in Pump.
    std::vector<Task> givenBack;
    std::lock_guard lock(m_mutex);
    m_closing = closing;
    if (!closing) return;
    // Waiting callers get their default answer; notices stay queued.
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if ((*it)->blocking) {
            givenBack.push_back(std::move((*it)->task));
            (*it)->done = true;
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    m_changed.notify_all();
}

bool CMainThreadInvoker::IsClosing() const {
    std::lock_guard lock(m_mutex);
    return m_closing;
}

void CMainThreadInvoker::SetWaker(std::function<void()> waker) {
    std::lock_guard lock(m_mutex);
    m_waker.swap(waker);
}

size_t CMainThreadInvoker::Pending() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

CMainThreadInvoker& MainThreadInvoker() {
    static CMainThreadInvoker invoker;
    return invoker;
}
