/*
 * Keeps pollfd entries that Add appends in order, turning the read and write bits into POLLIN and
 * POLLOUT, and Wait passes to one poll call. Ready turns an entry's revents back into the
 * library's bits.
 */
#include "platform/PollSet.h"

namespace plat {

size_t PollSet::Add(int fd, unsigned events) {
    short wanted = 0;
    if (events & kPollRead) wanted |= POLLIN;
    if (events & kPollWrite) wanted |= POLLOUT;
    m_fds.push_back({fd, wanted, 0});
    return m_fds.size() - 1;
}

int PollSet::Wait(int timeoutMs) {
    // Cleared first so that Ready never reports what an earlier Wait found.
    for (pollfd& entry : m_fds) entry.revents = 0;
    return poll(m_fds.data(), m_fds.size(), timeoutMs < 0 ? -1 : timeoutMs);
}

unsigned PollSet::Ready(size_t index) const {
    if (index >= m_fds.size()) return 0;
    const short found = m_fds[index].revents;
    unsigned ready = 0;
    if (found & POLLIN) ready |= kPollRead;
    if (found & POLLOUT) ready |= kPollWrite;
    if (found & POLLHUP) ready |= kPollHangup;
    if (found & (POLLERR | POLLNVAL)) ready |= kPollError;
    return ready;
}

}  // namespace plat
