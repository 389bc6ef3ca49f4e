/*
 * Checks the recursive lock CCritSec1, its scope guard CAutoCritSec, and the manual- and
 * auto-reset events, including the descriptor an event exposes for polling. Probes of the lock
 * come from a second thread, because the owning thread would simply enter again.
 */
#include "base/CritSec.h"
#include "base/Event.h"

#include "platform/EventFd.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// Runs the probe on a fresh thread and waits for its answer; a probe that got in leaves at once,
// so a finished thread never keeps the lock.
bool TryFromOtherThread(CCritSec1& section) {
    return std::async(std::launch::async, [&section] {
               if (!section.TryEnter()) return false;
               section.Leave();
               return true;
           })
        .get();
}

TEST(CritSec, OwnerEntersAgainAndOthersWaitUntilEveryLeave) {
    CCritSec1 section;
    section.Enter();
    section.Enter();  // must not block
    EXPECT_FALSE(TryFromOtherThread(section));
    section.Leave();
    // After one of two Leave calls the owner still holds the lock.
    EXPECT_FALSE(TryFromOtherThread(section));
    section.Leave();
    EXPECT_TRUE(TryFromOtherThread(section));
}

TEST(CritSec, AutoCritSecHoldsForItsScope) {
    CCritSec1 section;
    {
        CAutoCritSec hold(&section);
        EXPECT_FALSE(TryFromOtherThread(section));
    }
    EXPECT_TRUE(TryFromOtherThread(section));
}

TEST(CritSec, AutoCritSecWithNullDoesNothing) {
    CAutoCritSec hold(nullptr);
    SUCCEED();
}

TEST(CritSec, TryEnterForGivesUpWhileAnotherThreadHolds) {
    CCritSec1 section;
    // held makes sure the other thread owns the lock before the timed try; done keeps it holding
    // until that try has failed.
    std::promise<void> held, done;
    std::thread holder([&] {
        section.Enter();
        held.set_value();
        done.get_future().wait();
        section.Leave();
    });
    held.get_future().wait();
    EXPECT_FALSE(section.TryEnterFor(20, 5));
    done.set_value();
    holder.join();
    EXPECT_TRUE(section.TryEnterFor(20, 5));
    section.Leave();
}

TEST(Event, ZeroWaitTestsTheStateWithoutBlocking) {
    CManualResetEvent event(false);
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));  // manual reset: stays signalled
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST(Event, InitialStateIsHonoured) {
    CManualResetEvent event(true);
    EXPECT_TRUE(event.Wait(0));
}

TEST(Event, AutoResetReleasesOneWait) {
    CEvent event(false, false);
    event.Set();
    event.Set();  // signals do not pile up
    EXPECT_TRUE(event.Wait(0));
    // The second Set added nothing, and the successful zero wait reset the event.
    EXPECT_FALSE(event.Wait(0));
}

TEST(Event, WaitWakesWhenAnotherThreadSets) {
    CManualResetEvent event(false);
    std::thread setter([&] { event.Set(); });
    EXPECT_TRUE(event.Wait(plat::kWaitForever));
    setter.join();
}

TEST(Event, WaitTimesOutOnAnUnsignalledEvent) {
    CEvent event(false, false);
    EXPECT_FALSE(event.Wait(20));
}

TEST(Event, DescriptorIsPollable) {
    CManualResetEvent event(false);
    ASSERT_GE(event.Fd(), 0);
    // With a zero timeout the call only polls: 0 means not readable, 1 means readable once Set.
    EXPECT_EQ(plat::WaitReadable(event.Fd(), 0), 0);
    event.Set();
    EXPECT_EQ(plat::WaitReadable(event.Fd(), 0), 1);
}

}  // namespace
