#pragma once
// Does something once when the scope has not been left within a generous
// limit (lets a stalled student read, cancels a store's calls), so that a
// wait that never ends fails the test instead of hanging it: whether the
// limit was reached is the test's verdict, not how long the scope took.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::function<void()> fire)
        : m_thread([this, limit, fire = std::move(fire)] {
              {
                  std::unique_lock lock(m_mutex);
                  if (m_changed.wait_for(lock, limit, [this] { return m_done; })) return;
              }
              // With the lock left: the action takes locks of its own.
              m_fired = true;
              fire();
          }) {}
    ~Watchdog() { Finish(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // True when the limit was reached and it fired.
    bool Finish() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
        return m_fired.load();
    }

private:
    std::mutex m_mutex;  // guards m_done
    std::condition_variable m_changed;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};
