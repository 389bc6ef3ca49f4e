#pragma once
// Lets a student that stopped reading read again when the scope has not been
// left within a generous limit, so that a send that waits for the student
// fails the test instead of hanging it: whether the limit was reached is
// the test's verdict, not how long the scope took.

#include "tests/support/SimulatedStudent.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class ReadingWatchdog {
public:
    explicit ReadingWatchdog(SimulatedStudent& stalled, std::chrono::seconds limit = std::chrono::seconds(60))
        : m_thread([this, &stalled, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_changed.wait_for(lock, limit, [this] { return m_done; })) {
                  m_fired = true;
                  stalled.SetReading(true);
              }
          }) {}
    ~ReadingWatchdog() { Finish(); }
    ReadingWatchdog(const ReadingWatchdog&) = delete;
    ReadingWatchdog& operator=(const ReadingWatchdog&) = delete;

    // True when the limit was reached and the student was let read.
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
