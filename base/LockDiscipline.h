#pragma once
// Why the console's threads never wait on each other: one rule and one
// order, both written here, beside the lock types, and a check of both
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
//   teacher, a watcher's report, the classroom site, the window's settings)
//   is called with no lock held, and a thread that holds a lock never waits
//   for another thread (Invoke, PumpUntil, a thread's end, a screen
//   launcher's turn, a packed file).
// What has to go while a lock is held is moved out of the guarded field and
// let go after the lock is left (see CKemUserList::ReleaseAll); a local that
// holds a reference is declared before the guard, so that it goes after it,
// on every path out.
//
// The order. A thread that holds a lock of the system takes further locks
// only from its own place in this list or one below it, never from one
// above (Place):
//   1. the school file (TKemXml's lock), then
//   2. a document's (XmlDocumentState: the school file's, a settings
//      document's, the system configuration's). Both are taken by the
//      school data's own operations, for their own length, with no lock of
//      the classroom held: what reads or writes the school data (the
//      classroom site, the window's settings, the class list) is called
//      with the student list's lock left. Under them only leaves;
//   3. the student list (CKemUserList::LockSection; recursive, and it guards
//      the entries' texts);
//   4. a student's transfer list (TFileList); the server's connection list
//      (TTcpServerThread::Lock), held only to read the list and take
//      references; the questions' link to their server (it hands the answer
//      to the server thread under it);
//   5. leaves: locks that guard plain data and under which nothing is
//      called, released or waited for but another leaf: the invoker's
//      queue (CMainThreadInvoker; its waker only posts an event), the
//      server's task list, a connection's send queue and its link to its
//      student, an entry's link to its connection, the lock masks, the
//      exchange share's state, the change notice and its link to the
//      server, a transfer's report, a shared transfer source, a collect's
//      delivery and its free space, the decode queue, a thread's state
//      (CThread, which creates the thread under it), a screen launcher's
//      turn, the zip packer's jobs, the advertiser's and its list of other
//      consoles, the configuration documents' roots, the program's
//      arguments, the damaged registry files told of, and the log's: its
//      configuration (CLogIntf's writer lock, under which only its own
//      leaves are taken), its texts, the queue of its writer thread, a log
//      ration, the table of senders' rations and a peer's link to them.
// The main thread and the server thread both follow it; the other threads
// (process watches, decoders, zip packers, store requests) take leaves only.
// The platform layer's few locks (the registry's parsed files, the process
// reaper's descriptors, the program path for tests, the hook of a file put
// aside) lie below all of these and outside the check, which lives above
// them: each guards a table of its own module, and nothing is called, taken
// or given back under it.
//
// The check. Every lock counts, per thread, how often it is held at each
// place. A lock taken while one at a later place is held (other than a
// recursive lock taken again), the last release of a counted reference
// while any is held, and every point where a callback or a wait begins
// while any is held, is a breach. A breach is counted and handed to the
// breach handler; without one, ORV_LOCK_CHECK=abort (the test programs set
// it) ends the program at the breach with its stack, wherever it happens,
// and otherwise (the programs) it is logged: one error line at most a
// minute, with the count of those in between (LockBreachLog.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace lockcheck {

// The places of the order above, first to last. A lock not named in the
// order's first items is a leaf.
enum class Place : uint8_t { SchoolFile, Document, StudentList, UnderStudentList, Leaf };
inline constexpr size_t kPlaces = 5;

// Called by every lock of the system as it is taken and let go. again: the
// thread held this (recursive) lock already, which takes it out of the
// order's check.
void NoteTaken(Place place, bool again = false);
void NoteGiven(Place place);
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

// A mutex that takes part in the check at its place in the order; use it
// with std::lock_guard, std::unique_lock and std::condition_variable_any.
// A recursive one taken again by its holder is out of the order's check.
template <class Mutex>
class CheckedMutex {
public:
    explicit CheckedMutex(Place place = Place::Leaf) : m_place(place) {}
    CheckedMutex(const CheckedMutex&) = delete;
    CheckedMutex& operator=(const CheckedMutex&) = delete;

    void lock() {
        m_mutex.lock();
        Taken();
    }
    bool try_lock() {
        if (!m_mutex.try_lock()) return false;
        Taken();
        return true;
    }
    void unlock() {
        NoteGiven(m_place);
        --m_depth;
        m_mutex.unlock();
    }

private:
    void Taken() { NoteTaken(m_place, m_depth++ > 0); }

    Mutex m_mutex;
    const Place m_place;
    unsigned m_depth = 0;  // entries of the holder; under m_mutex
};

}  // namespace lockcheck

using CCheckedMutex = lockcheck::CheckedMutex<std::mutex>;
// For a lock that its holder may take again (the school documents', whose
// operations nest).
using CCheckedRecursiveMutex = lockcheck::CheckedMutex<std::recursive_mutex>;
