#pragma once
// The reference-counted base of the objects that the main thread and the
// server thread share (a student entry, a connection). Both threads take and
// give back references, often without a lock, so the count is atomic and the
// object is destroyed exactly once, by the release that reaches 0.

#include "base/LockDiscipline.h"

#include <atomic>
#include <cstdint>
#include <typeinfo>

class TObject2 {
public:
    TObject2() = default;
    TObject2(const TObject2&) = delete;
    TObject2& operator=(const TObject2&) = delete;

    void AddRef() { m_count.fetch_add(1, std::memory_order_relaxed); }

    // True when this call destroyed the object. A destructor of a subclass
    // that throws does not get past here: the object is gone either way.
    bool Release() {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
        lockcheck::LastRelease(typeid(*this).name());
        try {
            delete this;
        } catch (...) {
        }
        return true;
    }

    int32_t RefCount() const { return m_count.load(std::memory_order_acquire); }

protected:
    // Potentially throwing, so that a subclass destructor that throws reaches
    // Release's catch instead of ending the program.
    virtual ~TObject2() noexcept(false) {}

private:
    std::atomic<int32_t> m_count{1};
};
