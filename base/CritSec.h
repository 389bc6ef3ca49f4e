#pragma once
// The system's one lock type: a recursive critical section, and a scoped
// holder that tolerates a null section.

#include "base/LockDiscipline.h"
#include "base/RefCounter.h"

#include <mutex>

class CCritSec1 : public CBaseRefCounter {
public:
    CCritSec1() = default;
    // Public: every section in the system is a member or a static object.
    ~CCritSec1() override = default;

    // A thread that holds the section may enter again; it leaves as often as
    // it entered.
    void Enter() {
        m_mutex.lock();
        lockcheck::NoteTaken();
    }
    void Leave() {
        lockcheck::NoteGiven();
        m_mutex.unlock();
    }
    bool TryEnter() {
        if (!m_mutex.try_lock()) return false;
        lockcheck::NoteTaken();
        return true;
    }

    // Tries at once, then every pollMs until timeoutMs have passed; for
    // writers that must drop their work rather than wait for long.
    bool TryEnterFor(unsigned timeoutMs, unsigned pollMs);

private:
    std::recursive_mutex m_mutex;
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
