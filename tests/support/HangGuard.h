#pragma once
// Ends the test program with a message when the scope is not left within
// the limit: a wait that never ends would otherwise hold the test until the
// test runner's own time-out. The limit is far beyond any honest wait, so
// that reaching it means the wait did not end, not that the machine was slow.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace orvtest {

class HangGuard {
public:
    HangGuard(std::chrono::seconds limit, const char* what)
        : m_thread([this, limit, what] {
              std::unique_lock lock(m_mutex);
              if (m_wake.wait_for(lock, limit, [this] { return m_left; })) return;
              std::fprintf(stderr, "HangGuard: %s did not end within %lld s\n", what,
                           static_cast<long long>(limit.count()));
              std::_Exit(1);
          }) {}
    ~HangGuard() {
        {
            std::lock_guard guard(m_mutex);
            m_left = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex m_mutex;  // guards m_left
    std::condition_variable m_wake;
    bool m_left = false;
    std::thread m_thread;
};

}  // namespace orvtest
