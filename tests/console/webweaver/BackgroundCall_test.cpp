// A blocking call runs on a thread of its own while the GUI thread keeps
// serving its events; without an application it runs in line.
#include "console/webweaver/BackgroundCall.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(BackgroundCall, RunsOffTheGuiThreadWhileItsEventsAreServed) {
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id ran;
    RunOffGuiThread([&] { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, gui);  // no application yet: in line

    int argc = 1;
    char name[] = "background_call_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::atomic<bool> timerFired{false};
    bool waitedForTimer = false;
    // The call waits for a timer of the GUI thread: it can only end when
    // the GUI thread serves its events meanwhile.
    QTimer::singleShot(20, &app, [&] { timerFired = true; });
    RunOffGuiThread([&] {
        ran = std::this_thread::get_id();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!timerFired && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        waitedForTimer = timerFired;
    });
    EXPECT_NE(ran, gui);
    EXPECT_TRUE(waitedForTimer);

    int calls = 0;
    const BackgroundRunner run = OffGuiThreadRunner();
    for (int i = 0; i < 20; ++i) run([&calls] { ++calls; });
    EXPECT_EQ(calls, 20);
}

TEST(BackgroundCall, EachStoreCallStartsWithTheCancelTakenBack) {
    StoreCancel cancel;
    const BackgroundRunner run = StoreCallRunner(cancel);
    cancel.Cancel();  // the last call's "Abbrechen"
    bool cancelledAtStart = true;
    run([&] { cancelledAtStart = cancel.IsCancelled(); });
    EXPECT_FALSE(cancelledAtStart);
    // A cancel during a call stays for the rest of it.
    bool cancelledLater = false;
    run([&] {
        cancel.Cancel();
        cancelledLater = cancel.WaitFor(std::chrono::milliseconds(0));
    });
    EXPECT_TRUE(cancelledLater);
}

// The system ends the program (the termination handler leaves every event
// loop) while a store call runs: the call is cancelled and waited for, so
// the program ends at once instead of spinning until the call's deadline.
TEST(BackgroundCall, AStoreCallIsEndedWhenTheProgramLeavesItsEventLoops) {
    int argc = 1;
    char name[] = "background_call_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    StoreCancel cancel;
    const BackgroundRunner run = StoreCallRunner(cancel);
    bool cancelled = false;
    bool returned = false;
    QTimer::singleShot(0, &app, [&] {
        QTimer::singleShot(50, &app, [] { QCoreApplication::exit(0); });
        // A silent server: the call ends only by its cancel or its deadline.
        run([&] { cancelled = cancel.WaitFor(std::chrono::seconds(20)); });
        returned = true;
    });
    QCoreApplication::exec();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(cancelled);
}

}  // namespace
