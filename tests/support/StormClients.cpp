/*
 * Runs one thread per client. Each waits at a start line until Go or the destructor sets m_go,
 * then connects over loopback and does either an Identify log-on or a one-byte echo, retrying when
 * a retry interval is set. Results are counted under m_mutex and announced on m_changed, where
 * Wait watches done plus failed reach the client count. Each thread then keeps its connection open
 * until the destructor sets m_stop, so the console holds the whole class connected at once.
 */
#include "tests/support/StormClients.h"

#include "tests/support/LoopbackClient.h"
#include "tests/support/StudentWire.h"

#include <chrono>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The bound on one read when no retry interval is set.
constexpr int kReadLimitMs = 60000;

// Loops over partial sends; MSG_NOSIGNAL turns a send to a closed peer into an error return
// instead of a signal, and an error or zero-byte send gives false.
bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads until the text holds what, for limitMs at most; only new bytes are
// searched.
bool ReadUntil(int fd, const std::string& what, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    std::string received;
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        pollfd entry{fd, POLLIN, 0};
        // A spent limit, a poll error or a timeout all end the wait with false.
        if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) != 1) return false;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // The console closing the connection (0) or a receive error counts as a failed read.
        if (n <= 0) return false;
        // The search starts what.size() - 1 bytes before the old end, so a match split across two
        // reads is still found: with "<SetBlock " (10 bytes) and 100 bytes held, it starts at 91.
        const size_t from = received.size() >= what.size() ? received.size() - what.size() + 1 : 0;
        received.append(buffer, static_cast<size_t>(n));
        if (received.find(what, from) != std::string::npos) return true;
    }
}

}  // namespace

StormClients::StormClients(std::vector<StudentIdentity> identities, uint16_t port)
    : m_port(port), m_echo(false), m_identities(std::move(identities)) {
    // The threads start here but block in Run until Go, keeping their creation out of the timed
    // span.
    for (size_t i = 0; i < m_identities.size(); ++i) m_threads.emplace_back([this, i] { Run(i); });
}

StormClients::StormClients(std::vector<StudentIdentity> identities, uint16_t port, std::vector<std::string> sources,
                           std::chrono::milliseconds retryEvery)
    : m_port(port),
      m_echo(false),
      m_identities(std::move(identities)),
      m_sources(std::move(sources)),
      m_retryEvery(retryEvery) {
    // Padded with empty entries, so every index has a source and an empty one means the plain
    // loopback connect.
    m_sources.resize(m_identities.size());
    for (size_t i = 0; i < m_identities.size(); ++i) m_threads.emplace_back([this, i] { Run(i); });
}

StormClients::StormClients(int echoClients, uint16_t port)
    : m_port(port), m_echo(true), m_identities(static_cast<size_t>(echoClients)) {
    for (size_t i = 0; i < m_identities.size(); ++i) m_threads.emplace_back([this, i] { Run(i); });
}

StormClients::~StormClients() {
    {
        std::lock_guard lock(m_mutex);
        // m_go is set as well, so threads still at the start line wake, see m_stop and leave
        // without connecting.
        m_go = true;
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

StormClients::Clock::time_point StormClients::Go() {
    std::lock_guard lock(m_mutex);
    m_start = Clock::now();
    // LastDone starts at the start moment, so it returns that when no client finishes.
    m_lastDone = m_start;
    m_go = true;
    m_changed.notify_all();
    return m_start;
}

bool StormClients::Wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit,
                              [this] { return m_done + m_failed == static_cast<int>(m_identities.size()); });
}

int StormClients::Done() const {
    std::lock_guard lock(m_mutex);
    return m_done;
}

int StormClients::Failed() const {
    std::lock_guard lock(m_mutex);
    return m_failed;
}

StormClients::Clock::time_point StormClients::LastDone() const {
    std::lock_guard lock(m_mutex);
    return m_lastDone;
}

void StormClients::Run(size_t index) {
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_go; });
        // Only the destructor sets m_stop; a client it releases before Go never connects.
        if (m_stop) return;
    }
    int fd = -1;
    bool ok = false;
    for (;;) {
        const Clock::time_point attempt = Clock::now();
        // The two constructors without sources leave m_sources empty, so every client uses the
        // plain loopback connect.
        const std::string source = index < m_sources.size() ? m_sources[index] : std::string();
        fd = source.empty() ? ConnectLoopback(m_port) : ConnectLoopbackFrom(m_port, source.c_str());
        ok = fd >= 0 && (m_echo ? Echo(fd) : LogOn(fd, m_identities[index]));
        std::unique_lock lock(m_mutex);
        ++m_attempts;
        // With no retry interval the first attempt is final, whether it succeeded or not.
        if (ok || m_retryEvery.count() == 0) break;
        if (fd >= 0) close(fd);
        fd = -1;
        // The next attempt starts retryEvery after this one began, not after it ended: an attempt
        // at t with 1000 ms retries at t+1000 whatever it took. A stop ends the retries with ok
        // false.
        if (m_changed.wait_until(lock, attempt + m_retryEvery, [this] { return m_stop; })) break;
    }
    {
        std::unique_lock lock(m_mutex);
        if (ok) {
            ++m_done;
            const Clock::time_point now = Clock::now();
            // Only moves forward, so LastDone is the latest finish among all clients.
            if (now > m_lastDone) m_lastDone = now;
        } else {
            ++m_failed;
        }
        m_changed.notify_all();
        // The connection stays until the storm is over, as a class's does.
        m_changed.wait(lock, [this] { return m_stop; });
    }
    if (fd >= 0) close(fd);
}

bool StormClients::LogOn(int fd, const StudentIdentity& id) {
    const std::string identify = WriteWireElement(
        "Identify", {{"pc", id.pc}, {"user", id.user}, {"name", id.name}, {"vorname", id.vorname}, {"mac", id.mac}});
    // With retries, one attempt's wait for its SetBlock is bounded by the retry interval, so a
    // stalled attempt fails in time for the next.
    const int limitMs = m_retryEvery.count() != 0 ? static_cast<int>(m_retryEvery.count()) : kReadLimitMs;
    // The log-on counts as complete once the console's first "<SetBlock " element arrives.
    return SendAll(fd, identify) && ReadUntil(fd, "<SetBlock ", limitMs);
}

bool StormClients::Echo(int fd) { return SendAll(fd, "x") && ReadUntil(fd, "x", kReadLimitMs); }

int StormClients::Attempts() const {
    std::lock_guard lock(m_mutex);
    return m_attempts;
}
