#pragma once
// The system's one lock type: a recursive critical section, and a scoped
// holder that tolerates a null section.

#include "base/LockDiscipline.h"
#include "base/RefCounter.h"

class CCritSec1 : public CBaseRefCounter {
public:
    // place: the section's place in the lock order (base/LockDiscipline.h).
    explicit CCritSec1(lockcheck::Place place = lockcheck::Place::Leaf) : m_mutex(place) {}
    // Public: every section in the system is a member or a static object.
    ~CCritSec1() override = default;

    // A thread that holds the section may enter again; it leaves as often as
    // it entered.
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    bool TryEnter() { return m_mutex.try_lock(); }

    // Tries at once, then every pollMs until timeoutMs have passed; for
    // writers that must drop their work rather than wait for long.
    bool TryEnterFor(unsigned timeoutMs, unsigned pollMs);

private:
    CCheckedRecursiveMutex m_mutex;
};

class CAutoCritSec {
public:
    explicit CAutoCritSec(CCritSec1* section) : m_section(section) {
        if (m_section) m_section->Enter();
    }
    ~CAutoCritSec() {
        if (m_section) m_section->Leave();
    }
    CAutoCritSec(const CAutoCritSec&) = delete;
    CAutoCritSec& operator=(const CAutoCritSec&) = delete;

private:
    CCritSec1* m_section;
};
