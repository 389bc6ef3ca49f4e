#include "classroom/MainThreadInvoker.h"

#include "classroom/QtInvokerBinding.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(MainThreadInvoker, InvokeFromAWorkerRunsOnTheMainThreadAndWaitsForIt) {
    CMainThreadInvoker invoker;
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    bool result = false;
    std::thread worker([&] {
        result = invoker.Invoke([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
    });
    EXPECT_TRUE(invoker.PumpUntil([&] { return returned.load(); }, 10s));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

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
    worker.join();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(invoker.Pump(), 1);
    EXPECT_EQ(runs, 1);
}

TEST(MainThreadInvoker, DelayedPostWaitsForItsTimeWhileLaterPostsRun) {
    CMainThreadInvoker invoker;
    bool delayedRan = false;
    bool postedRan = false;
    EXPECT_FALSE(invoker.NextDelay().has_value());
    invoker.PostAfter(1h, [&] { delayedRan = true; });
    invoker.Post([&] { postedRan = true; });
    EXPECT_EQ(invoker.Pump(), 1);
    EXPECT_TRUE(postedRan);
    EXPECT_FALSE(delayedRan);
    EXPECT_EQ(invoker.Pending(), 1u);
    ASSERT_TRUE(invoker.NextDelay().has_value());
    EXPECT_GT(*invoker.NextDelay(), 30min);
}

TEST(MainThreadInvoker, PumpUntilRunsADelayedTaskOnceItIsDue) {
    CMainThreadInvoker invoker;
    bool ran = false;
    invoker.PostAfter(20ms, [&] { ran = true; });
    EXPECT_TRUE(invoker.PumpUntil([&] { return ran; }, 10000ms));
    EXPECT_EQ(invoker.Pending(), 0u);
}

TEST(MainThreadInvoker, ClosingGivesAWaitingCallBackUnrunAndRefusesNewOnes) {
    CMainThreadInvoker invoker;
    std::atomic<int> runs{0};
    std::atomic<int> answered{0};
    bool first = true;
    std::thread worker([&] {
        first = invoker.Invoke([&] { ++runs; });
        ++answered;
    });
    // Wait, without pumping, until the call is queued.
    for (int i = 0; i < 10000 && invoker.Pending() == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(invoker.Pending(), 1u);
    invoker.SetClosing(true);
    worker.join();
    EXPECT_FALSE(first);
    std::thread late([&] { EXPECT_FALSE(invoker.Invoke([&] { ++runs; })); });
    late.join();
    EXPECT_FALSE(invoker.Invoke([&] { ++runs; }));
    invoker.Pump();
    EXPECT_EQ(runs.load(), 0);
}

TEST(MainThreadInvoker, QtEventLoopServesCallsFromAWorker) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CMainThreadInvoker invoker;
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
    QTimer::singleShot(20000, &app, [&] { app.quit(); });  // a bound, should the call never arrive
    app.exec();
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(delayedRan);
}

}  // namespace
