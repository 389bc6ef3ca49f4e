#include "base/CritSec.h"

#include <chrono>
#include <thread>

bool CCritSec1::TryEnterFor(unsigned timeoutMs, unsigned pollMs) {
    try {
        if (TryEnter()) return true;
        if (pollMs == 0) pollMs = 1;
        // Counted tries bounded by a monotonic deadline as well: 100 ms
        // polled every 5 ms is 21 tries at most, and sleeps that overshoot on
        // a busy machine do not stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (unsigned waited = 0; waited < timeoutMs; waited += pollMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
            if (TryEnter()) return true;
            if (std::chrono::steady_clock::now() >= deadline) break;
        }
    } catch (...) {
        // A failure to take the lock counts as the lock being taken.
    }
    return false;
}
