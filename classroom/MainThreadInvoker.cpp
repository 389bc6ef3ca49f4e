#include "classroom/MainThreadInvoker.h"

#include "base/Logger.h"

CMainThreadInvoker::CMainThreadInvoker() : m_mainThread(std::this_thread::get_id()) {}

void CMainThreadInvoker::BindToCurrentThread() {
    std::lock_guard lock(m_mutex);
    m_mainThread = std::this_thread::get_id();
}

bool CMainThreadInvoker::IsMainThread() const {
    std::lock_guard lock(m_mutex);
    return m_mainThread == std::this_thread::get_id();
}

void CMainThreadInvoker::Queue(const std::shared_ptr<Call>& call, std::unique_lock<std::mutex>&) {
    m_queue.push_back(call);
    m_changed.notify_all();
    if (m_waker) m_waker();
}

bool CMainThreadInvoker::Invoke(Task task) {
    if (!task) return false;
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

int CMainThreadInvoker::Pump() {
    int ran = 0;
    std::unique_lock lock(m_mutex);
    // Only what is queued now: a task that queues another must not keep this
    // pump going for ever.
    size_t count = m_queue.size();
    while (count-- > 0 && !m_queue.empty()) {
        std::shared_ptr<Call> call = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        try {
            call->task();
        } catch (...) {
            LogError("CMainThreadInvoker: a task ended with an exception");
        }
        ++ran;
        lock.lock();
        call->ran = true;
        call->done = true;
        call->task = nullptr;
        m_changed.notify_all();
    }
    return ran;
}

bool CMainThreadInvoker::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        unsigned notices = 0;
        {
            std::lock_guard lock(m_mutex);
            notices = m_notices;
        }
        Pump();
        if (done()) return true;
        std::unique_lock lock(m_mutex);
        if (!m_queue.empty() || m_notices != notices) continue;
        if (std::chrono::steady_clock::now() >= deadline) {
            lock.unlock();
            return done();
        }
        // The condition may depend on things that never notify; look again
        // now and then.
        const auto step = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
        m_changed.wait_until(lock, step, [&] { return !m_queue.empty() || m_notices != notices; });
    }
}

void CMainThreadInvoker::Notify() {
    std::lock_guard lock(m_mutex);
    ++m_notices;
    m_changed.notify_all();
}

void CMainThreadInvoker::SetClosing(bool closing) {
    std::lock_guard lock(m_mutex);
    m_closing = closing;
    if (!closing) return;
    // Waiting callers get their default answer; notices stay queued.
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if ((*it)->blocking) {
            (*it)->done = true;
            (*it)->task = nullptr;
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
    m_waker = std::move(waker);
}

size_t CMainThreadInvoker::Pending() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

CMainThreadInvoker& MainThreadInvoker() {
    static CMainThreadInvoker invoker;
    return invoker;
}
