#pragma once
// A set of descriptors that the system keeps between waits (epoll): each
// one is registered once with what to wait for and a key of the caller's,
// changed only when that changes, and a wait reports only the descriptors
// that are ready, each with its key. So a wait costs in proportion to what
// happened, not to how many descriptors are watched.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct epoll_event;

namespace plat {

// What to wait for and what was found, as bits.
inline constexpr unsigned kPollRead = 1;
inline constexpr unsigned kPollWrite = 2;
// Reported only: the peer hung up, or the descriptor failed.
inline constexpr unsigned kPollHangup = 4;
inline constexpr unsigned kPollError = 8;
// Waited for: the peer ended its side (a FIN), reported as kPollHangup; so
// a descriptor that is not read from still hears a normal close, which
// without it only a read would find.
inline constexpr unsigned kPollPeerEnd = 16;

class EventPoll {
public:
    // maxEvents: ready descriptors reported by one wait at most; the others
    // are reported by the next.
    explicit EventPoll(size_t maxEvents = 256);
    ~EventPoll();
    EventPoll(const EventPoll&) = delete;
    EventPoll& operator=(const EventPoll&) = delete;

    // False when the system gave no set (errno set).
    bool IsOpen() const { return m_fd >= 0; }
    // Registers fd; events 0 still reports hang-ups and errors. False (errno
    // set) when it is registered already or is no descriptor.
    bool Add(int fd, unsigned events, uint64_t key);
    // New interest and key for a registered descriptor.
    bool Change(int fd, unsigned events, uint64_t key);
    // Before the descriptor is closed.
    bool Remove(int fd);

    // Waits at most timeoutMs (negative: without limit). The number of ready
    // descriptors, 0 on time-out, -1 on failure (errno set; EINTR is a
    // failure too, so that the caller looks at its clock).
    int Wait(int timeoutMs);
    // The key and what was found for ready entry index of the last Wait.
    uint64_t Key(size_t index) const;
    unsigned Ready(size_t index) const;

private:
    int m_fd;
    size_t m_maxEvents;
    std::unique_ptr<epoll_event[]> m_events;  // what the last wait found
    size_t m_found = 0;
};

}  // namespace plat
