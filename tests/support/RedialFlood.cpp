#include "tests/support/RedialFlood.h"

#include "tests/support/LoopbackClient.h"
#include "tests/support/StudentWire.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr uint64_t kStopKey = UINT64_MAX;
// A dial that failed (nobody listens any more) is tried again after this.
constexpr int kRetryPauseMs = 10;

}  // namespace

RedialFlood::RedialFlood(uint16_t port, std::vector<std::string> sources, std::string firstWords)
    : m_port(port), m_firstWords(std::move(firstWords)) {
    for (std::string& source : sources) m_slots.push_back({std::move(source)});
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event stop{};
    stop.events = EPOLLIN;
    stop.data.u64 = kStopKey;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_stopFd, &stop);
    for (size_t i = 0; i < m_slots.size(); ++i) Dial(i);
    m_thread = std::thread([this] { Run(); });
}

RedialFlood::~RedialFlood() {
    // The thread ends at its next wait, which the signal ends at once.
    const uint64_t one = 1;
    const ssize_t signalled = write(m_stopFd, &one, sizeof one);
    (void)signalled;
    m_thread.join();
    for (Slot& slot : m_slots) {
        if (slot.fd >= 0) close(slot.fd);
    }
    close(m_stopFd);
    close(m_epoll);
}

std::string RedialFlood::Address(int n) {
    return "127.1." + std::to_string(n / 250) + "." + std::to_string(1 + n % 250);
}

std::string RedialFlood::IdentifyOfNobody() { return WriteWireElement("Identify", {{"pc", "FLUT"}, {"user", "x"}}); }

void RedialFlood::Dial(size_t index) {
    Slot& slot = m_slots[index];
    slot.up = false;
    slot.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (slot.fd < 0) return;
    // The port is chosen at the connect, for the four values together: tens
    // of thousands of dials from one address must not run out of ports.
    const int one = 1;
    setsockopt(slot.fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    if (!ConnectSocketFrom(slot.fd, m_port, slot.source.c_str())) {
        close(slot.fd);
        slot.fd = -1;
        return;
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
    event.data.u64 = index;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, slot.fd, &event);
}

void RedialFlood::Drop(size_t index) {
    Slot& slot = m_slots[index];
    if (slot.up) --m_connected;
    slot.up = false;
    if (slot.fd >= 0) {
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, slot.fd, nullptr);
        close(slot.fd);
    }
    slot.fd = -1;
}

void RedialFlood::Run() {
    std::vector<epoll_event> events(1024);
    for (;;) {
        bool retry = false;
        for (size_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].fd >= 0) continue;
            Dial(i);
            retry = retry || m_slots[i].fd < 0;
        }
        const int n = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), retry ? kRetryPauseMs : 100);
        for (int e = 0; e < n; ++e) {
            if (events[e].data.u64 == kStopKey) return;
            const size_t index = events[e].data.u64;
            Slot& slot = m_slots[index];
            if (slot.fd < 0) continue;
            if (!slot.up && (events[e].events & EPOLLOUT) != 0) {
                int error = 0;
                socklen_t length = sizeof error;
                getsockopt(slot.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error != 0) {
                    Drop(index);
                    continue;
                }
                slot.up = true;
                ++m_connected;
                // A few bytes into an empty send buffer: they go at once.
                if (!m_firstWords.empty())
                    send(slot.fd, m_firstWords.data(), m_firstWords.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                epoll_event event{};
                event.events = EPOLLIN | EPOLLRDHUP;
                event.data.u64 = index;
                epoll_ctl(m_epoll, EPOLL_CTL_MOD, slot.fd, &event);
            }
            if ((events[e].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) == 0) continue;
            char buffer[512];
            const ssize_t got = recv(slot.fd, buffer, sizeof buffer, 0);
            if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR))) continue;
            Drop(index);
            ++m_redials;
            Dial(index);
        }
    }
}
