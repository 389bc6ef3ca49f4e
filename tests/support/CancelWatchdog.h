#pragma once
// Cancels the store calls of a client, as the teacher's "Abbrechen" does,
// when the scope has not been left within a limit far beyond any deadline
// under test: a call that ignores its deadline then ends Cancelled instead
// of holding the test, so that the call's error, not its duration, tells
// which deadline ended it.

#include "webstore/StoreCancel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CancelWatchdog {
public:
    CancelWatchdog(StoreCancel& cancel, std::chrono::milliseconds limit)
        : m_thread([this, &cancel, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_changed.wait_for(lock, limit, [this] { return m_done; })) {
                  m_fired = true;
                  cancel.Cancel();
              }
          }) {}
    ~CancelWatchdog() { Finish(); }
    CancelWatchdog(const CancelWatchdog&) = delete;
    CancelWatchdog& operator=(const CancelWatchdog&) = delete;

    // True when the limit was reached and the calls were cancelled.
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
