// The check behind the rule that keeps threads from waiting on each other:
// an object's last reference given back, or a callback begun, while the
// thread holds a lock of the system is a breach; the same without a lock, or
// a reference that is not the last, is none.

#include "base/CritSec.h"
#include "base/LockDiscipline.h"
#include "base/Object2.h"
#include "base/RefPtr.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class Shared : public TObject2 {};
class Stream : public CBaseRefCounter {};

// Records the breaches of the test instead of ending the program.
class Breaches {
public:
    Breaches() {
        m_before = lockcheck::SetBreachHandler([this](const std::string& text) { texts.push_back(text); });
    }
    ~Breaches() { lockcheck::SetBreachHandler(m_before); }
    std::vector<std::string> texts;

private:
    lockcheck::BreachHandler m_before;
};

TEST(LockDiscipline, ALastReleaseOrACallbackUnderAnyLockIsABreachAndNothingElseIs) {
    CCritSec1 section;
    CCheckedMutex mutex;
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* breach;  // a part of the breach's text; null: none
    };
    const Case cases[] = {
        {"last release, no lock", [] { MakeRef<Shared>(); }, nullptr},
        {"last release under a section",
         [&] {
             RefPtr<Shared> object = MakeRef<Shared>();
             CAutoCritSec guard(&section);
             object.Reset();
         },
         "6Shared"},
        {"last release under a checked mutex",
         [&] {
             RefPtr<Stream> stream = MakeRef<Stream>();
             std::lock_guard guard(mutex);
             stream.Reset();
         },
         "6Stream"},
        {"a release that is not the last, under a lock",
         [&] {
             RefPtr<Shared> object = MakeRef<Shared>();
             RefPtr<Shared> other = object;
             CAutoCritSec guard(&section);
             other.Reset();
         },
         nullptr},
        {"last release after the lock was left",
         [&] {
             RefPtr<Shared> object = MakeRef<Shared>();
             {
                 CAutoCritSec guard(&section);
                 CAutoCritSec again(&section);
             }
             object.Reset();
         },
         nullptr},
        {"a callback begun under a lock",
         [&] {
             std::lock_guard guard(mutex);
             lockcheck::Unlocked("a test's callback");
         },
         "a test's callback began while 1 lock(s)"},
        {"a callback begun without one", [] { lockcheck::Unlocked("a test's callback"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Breaches breaches;
        const uint64_t before = lockcheck::Breaches();
        c.run();
        EXPECT_EQ(0u, lockcheck::Held());
        if (c.breach == nullptr) {
            EXPECT_TRUE(breaches.texts.empty()) << breaches.texts.front();
            EXPECT_EQ(before, lockcheck::Breaches());
            continue;
        }
        ASSERT_EQ(1u, breaches.texts.size());
        EXPECT_NE(std::string::npos, breaches.texts[0].find(c.breach)) << breaches.texts[0];
        EXPECT_EQ(before + 1, lockcheck::Breaches());
    }
}

// Each thread counts its own locks: one thread's lock does not make another
// thread's release a breach.
TEST(LockDiscipline, LocksAreCountedPerThread) {
    Breaches breaches;
    CCritSec1 section;
    RefPtr<Shared> object = MakeRef<Shared>();
    CAutoCritSec guard(&section);
    EXPECT_EQ(1u, lockcheck::Held());
    std::thread other([&] {
        EXPECT_EQ(0u, lockcheck::Held());
        object.Reset();
    });
    other.join();
    EXPECT_TRUE(breaches.texts.empty());
}

}  // namespace
