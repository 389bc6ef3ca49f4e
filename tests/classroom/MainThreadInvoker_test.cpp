/*
 * Checks a CMainThreadInvoker that runs callables on the test's own thread, the one that creates
 * it. Worker threads hand tasks over with Invoke, which blocks until the task is run or given
 * back, or with Post and PostAfter, which return at once. The test thread drains the queue with
 * Pump or PumpUntil, and NextDelay reports how long until the next delayed task is due. SetClosing
 * makes waiting and new Invoke calls return false without running their tasks. A QtInvokerBinding
 * lets a QCoreApplication event loop do the pumping instead.
 */
#include "classroom/MainThreadInvoker.h"

#include "base/LockDiscipline.h"
#include "classroom/QtInvokerBinding.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The worker's Invoke stays blocked until PumpUntil on this thread runs its task. result is
// written before returned is set and is read only after join, so it needs no atomic.
TEST(MainThreadInvoker, InvokeFromAWorkerRunsOnTheMainThreadAndWaitsForIt) {
    CMainThreadInvoker invoker;
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    bool result = false;
    std::thread worker([&] {
        result = invoker.Invoke([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
    });
    // PumpUntil keeps pumping until the predicate holds or 10s pass, and must report that the
    // predicate turned true.
    EXPECT_TRUE(invoker.PumpUntil([&] { return returned.load(); }, 10s));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// On the invoker's own thread, Invoke runs the task inline, so nothing is queued and no pump is
// needed.
TEST(MainThreadInvoker, InvokeOnTheMainThreadRunsAtOnce) {
    CMainThreadInvoker invoker;
    int runs = 0;
    EXPECT_TRUE(invoker.Invoke([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(invoker.Pending(), 0u);
}

TEST(MainThreadInvoker, PostDoesNotWaitAndRunsAtThePump) {
    CMainThreadInvoker invoker;
    int runs = 0;
    std::thread worker([&] { invoker.Post([&] { ++runs; }); });
    // Joining before any pump proves that Post returned without waiting for its task to run.
    worker.join();
    EXPECT_EQ(runs, 0);
    // Pump returns how many tasks it ran.
    EXPECT_EQ(invoker.Pump(), 1);
    EXPECT_EQ(runs, 1);
}

TEST(MainThreadInvoker, DelayedPostWaitsForItsTimeWhileLaterPostsRun) {
    CMainThreadInvoker invoker;
    bool delayedRan = false;
    bool postedRan = false;
    // With nothing queued there is no next delay.
    EXPECT_FALSE(invoker.NextDelay().has_value());
    invoker.PostAfter(1h, [&] { delayedRan = true; });
    invoker.Post([&] { postedRan = true; });
    // The delayed task was queued first, yet only the later Post runs: tasks are picked by due
    // time, not by queue order.
    EXPECT_EQ(invoker.Pump(), 1);
    EXPECT_TRUE(postedRan);
    EXPECT_FALSE(delayedRan);
    EXPECT_EQ(invoker.Pending(), 1u);
    ASSERT_TRUE(invoker.NextDelay().has_value());
    // About an hour is left on the delayed task, so the reported delay is well above 30min.
    EXPECT_GT(*invoker.NextDelay(), 30min);
}

TEST(MainThreadInvoker, PumpUntilRunsADelayedTaskOnceItIsDue) {
    CMainThreadInvoker invoker;
    bool ran = false;
    invoker.PostAfter(20ms, [&] { ran = true; });
    // PumpUntil must wait through the 20ms delay instead of giving up when the first pump finds
    // nothing due.
    EXPECT_TRUE(invoker.PumpUntil([&] { return ran; }, 10000ms));
    EXPECT_EQ(invoker.Pending(), 0u);
}

TEST(MainThreadInvoker, ClosingGivesAWaitingCallBackUnrunAndRefusesNewOnes) {
    CMainThreadInvoker invoker;
    std::atomic<int> runs{0};
    std::atomic<int> answered{0};
    // first starts true, so a false read after join shows that Invoke really returned false.
    bool first = true;
    std::thread worker([&] {
        first = invoker.Invoke([&] { ++runs; });
        ++answered;
    });
    // Wait, without pumping, until the call is queued.
    for (int i = 0; i < 10000 && invoker.Pending() == 0; ++i) std::this_thread::sleep_for(1ms);
    // The polling loop above gives up after about 10s; this asserts that the worker's call did get
    // queued.
    ASSERT_EQ(invoker.Pending(), 1u);
    // Closing must wake the blocked worker, whose Invoke returns false with the task unrun.
    invoker.SetClosing(true);
    worker.join();
    EXPECT_FALSE(first);
    // After closing, Invoke is refused both from a new thread and from the invoker's own thread,
    // and a later Pump finds nothing of theirs to run.
    std::thread late([&] { EXPECT_FALSE(invoker.Invoke([&] { ++runs; })); });
    late.join();
    EXPECT_FALSE(invoker.Invoke([&] { ++runs; }));
    invoker.Pump();
    EXPECT_EQ(runs.load(), 0);
}

// A task may hold the last reference of something whose end takes other
// locks, or queues again (a student entry does both): whether it ran or was
// given back at closing, it is let go of with no lock held, so its end may
// even post to the same invoker.
TEST(MainThreadInvoker, ATaskIsLetGoOfWithNoLockHeld) {
    // Its destructor adds the count of locks lockcheck::Held reports at that moment, counts the
    // end and posts to the same invoker, which would deadlock or be counted if a lock were held.
    struct EndReport {
        CMainThreadInvoker* invoker;
        std::atomic<int>* ends;
        std::atomic<unsigned>* heldAtEnd;
        ~EndReport() {
            *heldAtEnd += lockcheck::Held();
            ++*ends;
            invoker->Post([] {});
        }
    };
    struct Case {
        const char* what;
        bool closing;
    };
    // Both ways a queued task is released are covered: run by Pump, or given back by SetClosing.
    for (const Case c : {Case{"run", false}, Case{"given back at closing", true}}) {
        SCOPED_TRACE(c.what);
        CMainThreadInvoker invoker;
        std::atomic<int> ends{0};
        std::atomic<unsigned> heldAtEnd{0};
        auto report = std::make_shared<EndReport>(&invoker, &ends, &heldAtEnd);
        // The only reference moves into the worker and then into the task, so the report ends
        // exactly where the invoker releases that task.
        std::thread worker([&invoker, report = std::move(report)]() mutable {
            invoker.Invoke([report = std::move(report)] {});
        });
        for (int i = 0; i < 10000 && invoker.Pending() == 0; ++i) std::this_thread::sleep_for(1ms);
        ASSERT_EQ(invoker.Pending(), 1u);
        if (c.closing) {
            invoker.SetClosing(true);
        } else {
            invoker.Pump();
        }
        worker.join();
        EXPECT_EQ(1, ends.load());
        EXPECT_EQ(0u, heldAtEnd.load());
        // The destructor's post is queued in both cases, so Post is still accepted while closing.
        EXPECT_EQ(invoker.Pending(), 1u) << "the end's own post";
    }
}

TEST(MainThreadInvoker, QtEventLoopServesCallsFromAWorker) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CMainThreadInvoker invoker;
    // The binding drives the pumping from Qt's event loop; no Pump call appears in this test.
    QtInvokerBinding binding(invoker);
    std::thread::id ranOn;
    bool delayedRan = false;
    std::thread worker([&] {
        invoker.Invoke([&] { ranOn = std::this_thread::get_id(); });
        // Only the binding's timer pumps this one: nothing else is queued.
        invoker.PostAfter(30ms, [&] {
            delayedRan = true;
            app.quit();
        });
    });
    // If the delayed task never runs, this 20s timer quits the loop so the test still ends.
    QTimer::singleShot(20000, &app, [&] { app.quit(); });  // a bound, should the call never arrive
    app.exec();
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(delayedRan);
}

}  // namespace
