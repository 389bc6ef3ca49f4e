#pragma once
// The lock state that the teacher wants for each computer during a class
// session, applied again whenever that computer logs on, and the default for
// computers without a mask of their own. One table per student list: the
// session's, not the process's.
//
// The table's lock is a leaf of the lock order (base/LockDiscipline.h): the
// student list's lock may be held when these are called; nothing is called
// from here while the table's lock is held.

#include "base/LockDiscipline.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class BlockMasks {
public:
    // Forgets every computer's mask (a class session starts).
    void Clear();
    // Written by the main thread, read by the server thread at every log-on.
    void SetDefault(uint32_t mask) { m_default.store(mask); }
    uint32_t Default() const { return m_default.load(); }
    // The mask of the computer (name compared without case): its own once
    // the teacher set one, else the current default. A look-up stores
    // nothing, so that the names that log-ons report cannot make the table
    // grow; an empty name gives the default.
    uint32_t Get(const std::string& pc) const;
    // An empty name does nothing.
    void Set(const std::string& pc, uint32_t mask);
    // Computers with a mask of their own.
    size_t Size() const;

private:
    mutable CCheckedMutex m_lock;             // guards m_masks
    std::map<std::string, uint32_t> m_masks;  // key: StrToUpper of the computer name
    std::atomic<uint32_t> m_default{0};
};
