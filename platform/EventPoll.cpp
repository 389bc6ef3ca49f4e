/*
 * Keeps an epoll set and translates the kPoll bits into epoll flags and back. Each Wait fills
 * m_events and m_found, and Key and Ready read only the entries of the latest Wait, so their
 * results change with every wait.
 */
#include "platform/EventPoll.h"

#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

namespace plat {

namespace {

// Hang-up and error are not translated: epoll reports EPOLLHUP and EPOLLERR without being asked.
uint32_t Wanted(unsigned events) {
    uint32_t wanted = 0;
    if (events & kPollRead) wanted |= EPOLLIN;
    if (events & kPollWrite) wanted |= EPOLLOUT;
    if (events & kPollPeerEnd) wanted |= EPOLLRDHUP;
    return wanted;
}

bool Control(int set, int operation, int fd, unsigned events, uint64_t key) {
    epoll_event entry{};
    entry.events = Wanted(events);
    // The key goes into data.u64 and comes back unchanged from Key.
    entry.data.u64 = key;
    return epoll_ctl(set, operation, fd, &entry) == 0;
}

}  // namespace

// A maxEvents of 0 is raised to 1, because epoll_wait refuses a count of zero.
EventPoll::EventPoll(size_t maxEvents)
    : m_fd(epoll_create1(EPOLL_CLOEXEC)),
      m_maxEvents(maxEvents == 0 ? 1 : maxEvents),
      m_events(new epoll_event[m_maxEvents]) {}

EventPoll::~EventPoll() {
    if (m_fd >= 0) close(m_fd);
}

bool EventPoll::Add(int fd, unsigned events, uint64_t key) { return Control(m_fd, EPOLL_CTL_ADD, fd, events, key); }

bool EventPoll::Change(int fd, unsigned events, uint64_t key) {
    return Control(m_fd, EPOLL_CTL_MOD, fd, events, key);
}

bool EventPoll::Remove(int fd) {
    // Older kernels insist on an event record even here.
    epoll_event unused{};
    return epoll_ctl(m_fd, EPOLL_CTL_DEL, fd, &unused) == 0;
}

int EventPoll::Wait(int timeoutMs) {
    // Reset first, so that after a failed wait Key and Ready give 0 for every index.
    m_found = 0;
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    // Every negative timeout becomes -1, which epoll_wait takes as no limit.
    const int n = epoll_wait(m_fd, m_events.get(), static_cast<int>(m_maxEvents), timeoutMs < 0 ? -1 : timeoutMs);
    if (n > 0) m_found = static_cast<size_t>(n);
    return n;
}

uint64_t EventPoll::Key(size_t index) const { return index < m_found ? m_events[index].data.u64 : 0; }

unsigned EventPoll::Ready(size_t index) const {
    if (index >= m_found) return 0;
    const uint32_t found = m_events[index].events;
    unsigned ready = 0;
    if (found & EPOLLIN) ready |= kPollRead;
    if (found & EPOLLOUT) ready |= kPollWrite;
    // EPOLLRDHUP, the peer's end, is folded into the same kPollHangup bit as a full hang-up.
    if (found & (EPOLLHUP | EPOLLRDHUP)) ready |= kPollHangup;
    if (found & EPOLLERR) ready |= kPollError;
    return ready;
}

}  // namespace plat
