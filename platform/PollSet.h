#pragma once
// One poll() over a set of descriptors, built afresh for every wait, so that
// the server loop names what it waits for without the system's structures.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <poll.h>

namespace plat {

// What to wait for and what was found, as bits.
inline constexpr unsigned kPollRead = 1;
inline constexpr unsigned kPollWrite = 2;
// Reported only: the peer hung up, or the descriptor failed or is not open.
inline constexpr unsigned kPollHangup = 4;
inline constexpr unsigned kPollError = 8;

class PollSet {
public:
    void Clear() { m_fds.clear(); }
    // The index of the new entry. events 0 still reports hang-ups and errors.
    size_t Add(int fd, unsigned events);
    size_t Size() const { return m_fds.size(); }
    // Waits at most timeoutMs (negative: without limit). The number of
    // entries with something to report, 0 on time-out, -1 on failure (errno
    // set; EINTR is a failure too, so that the caller looks at its clock).
    int Wait(int timeoutMs);
    // What the last Wait found for the entry.
    unsigned Ready(size_t index) const;

private:
    std::vector<pollfd> m_fds;
};

}  // namespace plat
