/*
 * Plays the other side of the UDP advertisement traffic for tests. It listens on a port, records
 * every Advertise element that arrives, and broadcasts its own Advertise elements to the loopback
 * broadcast address. The constructor opens a listening socket on all addresses at the port and a
 * sending socket bound to the source IP, then starts a reader thread. ReadLoop parses each
 * datagram, appends it to m_received under m_mutex, wakes waiters on m_changed and answers a
 * "find" with the attributes set by AnswerFind. The query methods read m_received under the same
 * mutex, and the counting ones consider only adverts from 127.0.0.1.
 */
#include "tests/support/FakeConsole.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int OpenUdp(const char* ip, uint16_t port, bool reuse) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    // SO_REUSEADDR lets the listener bind a port that another socket also uses. SO_BROADCAST is
    // needed to send to 127.255.255.255.
    if (reuse)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    inet_pton(AF_INET, ip, &local.sin_addr);
    // -1 when the bind fails; the socket is closed first.
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

uint16_t FakeConsole::FreeUdpPort() {
    // Binding port 0 lets the kernel pick; the port is read back and the socket closed, so it is
    // only free until someone else takes it. 0 when no socket could be opened.
    const int fd = OpenUdp("0.0.0.0", 0, false);
    if (fd < 0)
        return 0;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    close(fd);
    return ntohs(local.sin_port);
}

FakeConsole::FakeConsole(uint16_t port, std::string sourceIp) : m_port(port), m_sourceIp(std::move(sourceIp)) {
    m_listener = OpenUdp("0.0.0.0", port, true);
    m_sender = OpenUdp(m_sourceIp.c_str(), 0, false);
    // The reader thread starts only when IsReady holds; otherwise there is no thread to join.
    if (IsReady())
        m_reader = std::thread([this] { ReadLoop(); });
}

FakeConsole::~FakeConsole() {
    // ReadLoop polls with a 50 ms timeout and checks m_stop each round, so the join returns within
    // about that time. The sockets are closed only after the thread has ended.
    m_stop = true;
    if (m_reader.joinable())
        m_reader.join();
    if (m_listener >= 0)
        close(m_listener);
    if (m_sender >= 0)
        close(m_sender);
}

bool FakeConsole::SendRaw(std::string_view bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    // Sent to the loopback broadcast address at the port given to the constructor, so the fake
    // console's own listener receives it too.
    inet_pton(AF_INET, "127.255.255.255", &to.sin_addr);
    const ssize_t sent =
        sendto(m_sender, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // True only when the whole datagram went out.
    return sent == static_cast<ssize_t>(bytes.size());
}

bool FakeConsole::SendAdvert(const WireAttrs& attrs) {
    return SendRaw(WriteWireElement("Advertise", attrs));
}

void FakeConsole::AnswerFind(WireAttrs attrs) {
    std::lock_guard<std::mutex> hold(m_mutex);
    // An empty set of attributes means no answer is sent (see ReadLoop).
    m_findAnswer = std::move(attrs);
}

void FakeConsole::ReadLoop() {
    // 64 KiB holds any UDP datagram.
    std::vector<char> buffer(65536);
    while (!m_stop) {
        pollfd entry{m_listener, POLLIN, 0};
        // A timeout or poll error just goes round again, so m_stop is rechecked at least every 50
        // ms.
        if (poll(&entry, 1, 50) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t received =
            recvfrom(m_listener, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (received < 0)
            continue;
        WireReader reader;
        reader.Feed(buffer.data(), static_cast<size_t>(received));
        std::optional<WireElement> element = reader.Next();
        // Only the first element of each datagram counts, and only when it is an Advertise.
        if (!element || element->name != "Advertise")
            continue;
        char ip[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
        ReceivedAdvert advert{ip, ntohs(from.sin_port), *element};
        WireAttrs answer;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_received.push_back(advert);
            // A find sent from the fake console's own source IP is not answered, so its own
            // broadcasts, which come back to the listener, get no reply.
            if (advert.element.Attr("action") == "find" && advert.senderIp != m_sourceIp)
                answer = m_findAnswer;
        }
        // Waiters are woken after the lock is released. The answer is sent outside the lock, so
        // sending never holds m_mutex.
        m_changed.notify_all();
        if (!answer.empty())
            SendAdvert(answer);
    }
}

std::vector<ReceivedAdvert> FakeConsole::Received() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_received;
}

size_t FakeConsole::CountLocked(const std::string& action) const {
    size_t count = 0;
    for (const ReceivedAdvert& advert : m_received) {
        if (advert.senderIp == "127.0.0.1" && advert.element.Attr("action") == action)
            ++count;
    }
    return count;
}

size_t FakeConsole::CountFromConsole(const std::string& action) const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return CountLocked(action);
}

bool FakeConsole::WaitForFromConsole(const std::string& action, size_t count, Ms timeout) const {
    std::unique_lock<std::mutex> hold(m_mutex);
    // The predicate is checked first and again on each wake-up. False means the timeout passed
    // before count matching adverts had arrived.
    return m_changed.wait_for(hold, timeout, [&] { return CountLocked(action) >= count; });
}

std::optional<ReceivedAdvert> FakeConsole::LastFromConsole(const std::string& action) const {
    std::lock_guard<std::mutex> hold(m_mutex);
    // Searches from the newest advert back, so the latest match is returned.
    for (auto it = m_received.rbegin(); it != m_received.rend(); ++it) {
        if (it->senderIp == "127.0.0.1" && it->element.Attr("action") == action)
            return *it;
    }
    return std::nullopt;
}
