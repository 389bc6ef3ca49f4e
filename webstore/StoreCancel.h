#pragma once
// The teacher's "Abbrechen" for store calls: set from any thread, it ends the
// request running now and every later one with StoreError::Cancelled until
// it is reset. A request waits for the network and for this object's
// descriptor together, so a cancel ends it at once, not at its next time-out.

#include <atomic>
#include <chrono>

class StoreCancel {
public:
    StoreCancel();
    ~StoreCancel();
    StoreCancel(const StoreCancel&) = delete;
    StoreCancel& operator=(const StoreCancel&) = delete;

    // Any thread.
    void Cancel();
    // Before a new call, when no request runs.
    void Reset();
    bool IsCancelled() const { return m_cancelled.load(); }
    // Readable while cancelled; -1 when no descriptor could be made (then
    // requests see a cancel at their next check, at least once a second).
    int WakeFd() const { return m_fd; }
    // Waits up to time for a cancel; true when cancelled.
    bool WaitFor(std::chrono::milliseconds time) const;

private:
    std::atomic<bool> m_cancelled{false};
    int m_fd = -1;
};
