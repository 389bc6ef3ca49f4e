#pragma once
// Why the console's threads never wait on each other: one rule and one
// order, both written here, beside the lock types, and a check of the rule
// that every lock of the system takes part in.
//
// The rule. No lock is held while an object whose destructor or callback
// may take another lock is released or called:
// - a counted reference (CBaseRefCounter, TObject2, through RefPtr) is never
//   given back for the last time under a lock: the destructor of a student
//   entry or a connection takes the student list's lock and closes sockets;
// - a queued task (the main thread's invoker, the server thread's tasks) is
//   run and destroyed outside its queue's lock: it may hold the last
//   reference of an entry;
// - a callback (a handler, a notice to the windows, a question to the
//   teacher, a watcher's report) is called with no lock held, and a thread
//   that holds a lock never waits for another thread (Invoke, PumpUntil).
// What has to go while a lock is held is moved out of the guarded field and
// let go after the lock is left (see CKemUserList::ReleaseAll).
//
// The order. A thread that holds a lock of the system takes further locks
// only from those below it in this list, never one above:
//   1. a screen-program launcher (ScreenLauncher), taken with no other lock
//      held; its holder waits for the program's watch thread to end, and
//      that thread takes none of these locks;
//   2. the student list (CKemUserList::LockSection; recursive, and it guards
//      the entries' texts);
//   3. a student's transfer list (TFileList); the server's connection list
//      (TTcpServerThread::Lock), held only to read the list and take
//      references; the questions' link to their server (it hands the answer
//      to the server thread under it);
//   4. leaves: locks that guard plain data and under which nothing is
//      called, released or waited for but another leaf: the invoker's
//      queue (CMainThreadInvoker; its waker only posts an event), the
//      server's task list, a connection's send queue and its link to its
//      student, an entry's link to its connection, the lock masks, the
//      change notice, a transfer's report, a shared transfer source, a
//      collect's delivery, the decode queue, a log ration, the logger's
//      writer.
// The main thread and the server thread both follow it; the other threads
// (process watches, decoders, store requests) take leaves only.
//
// The check. Every lock counts, per thread, how often it is held; the last
// release of a counted reference and every point where a callback or a wait
// begins ask that none is. A breach is counted and handed to the breach
// handler; without one, ORV_LOCK_CHECK=abort (the test programs set it)
// ends the program at the breach with its stack, wherever it happens, and
// otherwise (the programs) it is logged: one error line at most a minute,
// with the count of those in between (LockBreachLog.h).

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace lockcheck {

// Called by every lock of the system as it is taken and let go.
void NoteTaken();
void NoteGiven();
// Locks the calling thread holds now (a recursive lock counts each entry).
unsigned Held();

// The last reference of an object of type typeName is being given back.
void LastRelease(const char* typeName);
// A callback or a wait for another thread begins here (what: its name).
void Unlocked(const char* what);

// Breaches since the program started.
uint64_t Breaches();
// Called with a text that says what broke the rule (after it was counted);
// empty: none, the program's own way (ORV_LOCK_CHECK=abort: the end of the
// program; else a line in the log, at most one a minute). Returns the
// handler before.
using BreachHandler = std::function<void(const std::string&)>;
BreachHandler SetBreachHandler(BreachHandler handler);

}  // namespace lockcheck

// std::mutex that takes part in the check; use it with std::lock_guard,
// std::unique_lock and std::condition_variable_any.
class CCheckedMutex {
public:
    void lock() {
        m_mutex.lock();
        lockcheck::NoteTaken();
    }
    bool try_lock() {
        if (!m_mutex.try_lock()) return false;
        lockcheck::NoteTaken();
        return true;
    }
    void unlock() {
        lockcheck::NoteGiven();
        m_mutex.unlock();
    }

private:
    std::mutex m_mutex;
};
