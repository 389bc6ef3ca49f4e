// The check behind the rule that keeps threads from waiting on each other:
// an object's last reference given back, or a callback begun, while the
// thread holds a lock of the system is a breach, and so is a lock taken
// while one later in the order is held; the same without a lock, a
// reference that is not the last, or locks taken in their order, is none.
// A breach ends a program that asks for it and is logged in any other.

#include "base/CritSec.h"
#include "base/LockDiscipline.h"
#include "base/Object2.h"
#include "base/RefPtr.h"
#include "tests/support/EnvironmentFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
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

TEST(LockDiscipline, ALockTakenWhileOneLaterInTheOrderIsHeldIsABreach) {
    using lockcheck::Place;
    CCheckedRecursiveMutex schoolFile(Place::SchoolFile);
    CCheckedRecursiveMutex document(Place::Document);
    CCritSec1 studentList(Place::StudentList);
    CCritSec1 transfers(Place::UnderStudentList);
    CCritSec1 otherTransfers(Place::UnderStudentList);
    CCheckedMutex leaf;
    // The cases that break the order take locks of their own, so that no two
    // cases make a cycle of the same locks (which ThreadSanitizer rightly
    // calls a deadlock).
    CCheckedMutex leafFirst;
    CCritSec1 listAfterLeaf(Place::StudentList);
    CCritSec1 listFirst(Place::StudentList);
    CCheckedRecursiveMutex schoolFileAfterList(Place::SchoolFile);
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* breach;  // a part of the breach's text; null: none
    };
    const Case cases[] = {
        {"the order's way down",
         [&] {
             std::lock_guard a(schoolFile);
             std::lock_guard b(document);
             CAutoCritSec c(&studentList);
             CAutoCritSec d(&transfers);
             std::lock_guard e(leaf);
         },
         nullptr},
        {"two of one place", [&] {
             CAutoCritSec a(&transfers);
             CAutoCritSec b(&otherTransfers);
         },
         nullptr},
        {"a recursive lock entered again below a later one",
         [&] {
             CAutoCritSec list(&studentList);
             CAutoCritSec transfer(&transfers);
             CAutoCritSec again(&studentList);
         },
         nullptr},
        {"the student list under a leaf",
         [&] {
             std::lock_guard a(leafFirst);
             CAutoCritSec b(&listAfterLeaf);
         },
         "a lock of the student list was taken while one of a leaf was held"},
        {"the school file under the student list",
         [&] {
             CAutoCritSec a(&listFirst);
             std::lock_guard b(schoolFileAfterList);
         },
         "a lock of the school file was taken while one of the student list was held"},
        {"the student list after the leaf was left",
         [&] {
             { std::lock_guard a(leaf); }
             CAutoCritSec b(&studentList);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Breaches breaches;
        c.run();
        EXPECT_EQ(0u, lockcheck::Held());
        if (c.breach == nullptr) {
            EXPECT_TRUE(breaches.texts.empty()) << breaches.texts.front();
            continue;
        }
        ASSERT_EQ(1u, breaches.texts.size());
        EXPECT_NE(std::string::npos, breaches.texts[0].find(c.breach)) << breaches.texts[0];
    }
}

// The test programs ask for the end at the first breach, with its stack.
TEST(LockDisciplineDeathTest, ABreachEndsAProgramThatAsksForItWithAnAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto breach = [] {
        setenv("ORV_LOCK_CHECK", "abort", 1);
        CCritSec1 section;
        RefPtr<Shared> object = MakeRef<Shared>();
        CAutoCritSec guard(&section);
        object.Reset();
    };
    EXPECT_EXIT(breach(), testing::KilledBySignal(SIGABRT),
                "Lock discipline broken: the last reference of .*6Shared.* was given back while 1 lock\\(s\\) were held");
}

// The programs go on, and the log hears of it: one line for a burst of
// breaches (the next may come a minute later, LockBreachLog_test). Each test
// runs in a program of its own, so this one finds the minute unused.
TEST(LockDiscipline, AProgramThatGoesOnLogsOneLineForABurstOfBreaches) {
    orvtest::ScopedEnvironment environment;
    environment.Set("ORV_LOCK_CHECK", "off");
    LogCapture log;
    const uint64_t before = lockcheck::Breaches();
    CCritSec1 section;
    for (int i = 0; i < 3; ++i) {
        RefPtr<Shared> object = MakeRef<Shared>();
        CAutoCritSec guard(&section);
        object.Reset();
    }
    EXPECT_EQ(before + 3, lockcheck::Breaches());
    const std::string text = log.Text();
    EXPECT_EQ(1u, Occurrences(text, "Lock discipline broken")) << text;
    EXPECT_EQ(1u, Occurrences(text, "6SharedE was given back while 1 lock(s) were held")) << text;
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
