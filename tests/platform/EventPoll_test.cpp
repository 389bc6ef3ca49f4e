/*
 * Tests plat::EventPoll, a set that registers descriptors with an interest mask and a caller's
 * key. Wait returns how many are ready, and Key and Ready give each one's key and mask by index.
 * The cases cover readiness that persists across waits until consumed, changing and removing a
 * registration, a hang-up reported without interest, and a set that reports fewer entries per wait
 * than are ready. Event fds and a non-blocking Unix socket pair serve as the descriptors.
 */
#include "platform/EventPoll.h"

#include "platform/EventFd.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using plat::EventPoll;

// The keys and findings of the last wait.
std::set<uint64_t> ReadyKeys(const EventPoll& poll, int count) {
    // Indexes 0 to count-1 are the entries the last Wait filled. A set makes the order they came
    // in irrelevant.
    std::set<uint64_t> keys;
    for (int i = 0; i < count; ++i) keys.insert(poll.Key(static_cast<size_t>(i)));
    return keys;
}

struct SocketPair {
    int fds[2] = {-1, -1};
    // Both ends close on exec and never block. If socketpair fails the fds stay -1, which the
    // tests assert on and the destructor skips.
    SocketPair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds); }
    ~SocketPair() {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
};

TEST(EventPoll, ARegistrationIsKeptFromOneWaitToTheNext) {
    EventPoll poll;
    ASSERT_TRUE(poll.IsOpen());
    const int fd = plat::CreateEventFd();
    ASSERT_TRUE(poll.Add(fd, plat::kPollRead, 42));
    for (int round = 0; round < 3; ++round) {
        // Before each signal the set reports nothing, proving the previous round's drain emptied
        // the event fd.
        EXPECT_EQ(0, poll.Wait(0)) << round;
        plat::SignalEventFd(fd);
        ASSERT_EQ(1, poll.Wait(1000)) << round;
        EXPECT_EQ(42u, poll.Key(0));
        EXPECT_EQ(plat::kPollRead, poll.Ready(0) & plat::kPollRead);
        // Still ready until it is taken: the set reports levels, not edges.
        EXPECT_EQ(1, poll.Wait(0)) << round;
        // Draining is what ends readiness, so the next round's zero-count wait holds.
        plat::DrainEventFd(fd);
    }
    // A second Add of a registered descriptor fails rather than replacing the registration.
    EXPECT_FALSE(poll.Add(fd, plat::kPollRead, 43)) << "registered twice";
    plat::CloseFd(fd);
}

TEST(EventPoll, AChangeTakesTheNewInterestAndKeyAndARemovedOneIsQuiet) {
    EventPoll poll;
    SocketPair pair;
    ASSERT_GE(pair.fds[0], 0);
    // Nothing asked for: a writable socket is not reported.
    ASSERT_TRUE(poll.Add(pair.fds[0], 0, 1));
    EXPECT_EQ(0, poll.Wait(0));
    // Change replaces both interest and key: the next wait reports key 2, not 1.
    ASSERT_TRUE(poll.Change(pair.fds[0], plat::kPollWrite, 2));
    ASSERT_EQ(1, poll.Wait(0));
    EXPECT_EQ(2u, poll.Key(0));
    EXPECT_EQ(plat::kPollWrite, poll.Ready(0));
    ASSERT_TRUE(poll.Change(pair.fds[0], plat::kPollRead, 3));
    // Only read interest is asked now and nothing was written, so the writable socket is not
    // reported.
    EXPECT_EQ(0, poll.Wait(0));
    ASSERT_EQ(1, write(pair.fds[1], "x", 1));
    ASSERT_EQ(1, poll.Wait(1000));
    EXPECT_EQ(3u, poll.Key(0));
    EXPECT_EQ(plat::kPollRead, poll.Ready(0));
    ASSERT_TRUE(poll.Remove(pair.fds[0]));
    EXPECT_EQ(0, poll.Wait(0));
    EXPECT_FALSE(poll.Change(pair.fds[0], plat::kPollRead, 4)) << "no longer registered";
}

TEST(EventPoll, APeerThatHangsUpIsReportedAlsoWithoutInterest) {
    EventPoll poll;
    SocketPair pair;
    ASSERT_TRUE(poll.Add(pair.fds[0], 0, 7));
    // Setting the field to -1 keeps the destructor from closing it a second time.
    close(pair.fds[1]);
    pair.fds[1] = -1;
    ASSERT_EQ(1, poll.Wait(1000));
    EXPECT_EQ(7u, poll.Key(0));
    // Hang-up is reported although the registered interest is 0.
    EXPECT_NE(0u, poll.Ready(0) & plat::kPollHangup);
}

// More ready descriptors than one wait reports: the rest come with the next.
TEST(EventPoll, ReadyDescriptorsBeyondOneWaitComeWithTheNext) {
    // At most 2 entries per Wait, with 5 descriptors all made ready below.
    EventPoll poll(2);
    std::vector<int> fds;
    for (uint64_t key = 0; key < 5; ++key) {
        fds.push_back(plat::CreateEventFd());
        ASSERT_TRUE(poll.Add(fds.back(), plat::kPollRead, key));
        plat::SignalEventFd(fds.back());
    }
    std::set<uint64_t> seen;
    // Three waits of at most two entries cover five. Draining each reported descriptor lets the
    // next wait reach the ones not yet reported.
    for (int wait = 0; wait < 3; ++wait) {
        const int n = poll.Wait(0);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 2);
        for (uint64_t key : ReadyKeys(poll, n)) {
            seen.insert(key);
            plat::DrainEventFd(fds[key]);
        }
    }
    EXPECT_EQ((std::set<uint64_t>{0, 1, 2, 3, 4}), seen);
    EXPECT_EQ(0, poll.Wait(0));
    for (int fd : fds) plat::CloseFd(fd);
}

}  // namespace
