#pragma once
// The root of the base library's shared heap objects: an intrusive reference
// count that any thread may take and give back. The creator holds the first
// reference; the release that brings the count to 0 deletes the object.
//
// Rule for every holder: take a reference (AddRef) only while you already
// hold one, or while you hold the lock of a container that holds one. An
// atomic count cannot revive an object whose count has reached 0.

#include "base/LockDiscipline.h"

#include <atomic>
#include <cstdint>
#include <typeinfo>

class CBaseRefCounter {
public:
    CBaseRefCounter() = default;
    CBaseRefCounter(const CBaseRefCounter&) = delete;
    CBaseRefCounter& operator=(const CBaseRefCounter&) = delete;

    void AddRef() { m_count.fetch_add(1, std::memory_order_relaxed); }

    // True when this call destroyed the object.
    bool Release() {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
        lockcheck::LastRelease(typeid(*this).name());
        delete this;
        return true;
    }

    int32_t RefCount() const { return m_count.load(std::memory_order_acquire); }

protected:
    // Protected so that a shared object cannot live on the stack, where the
    // last Release would delete what it does not own. Members that are never
    // shared (locks) make their own destructor public.
    virtual ~CBaseRefCounter() = default;

private:
    std::atomic<int32_t> m_count{1};
};
