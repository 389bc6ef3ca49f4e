#pragma once
// Helpers of the benchmarks that hand files to students on loopback: lean
// student PCs, which answer each WriteFile block with the ReadFile for the
// next one and throw the data away undecoded (the test suite's
// SimulatedStudent keeps every element and reopens the target file for every
// block, which would measure the simulated PC rather than the console), and
// the baseline of a plain TCP copy of the same bytes to as many receivers.

#include "tests/support/LoopbackClient.h"
#include "tests/support/StudentWire.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvbench {

inline constexpr int kLeanRequestBlock = 32768;  // what the student program asks for
inline constexpr size_t kPlainCopyChunk = 32768;

inline bool SendAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = send(fd, bytes, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Splits the stream like WireReader but only measures each body instead of
// decoding it: the test reader's byte-wise decoder would otherwise take most
// of the run's processor time and measure the students, not the console.
class CountingReader {
public:
    struct Element {
        WireElement head;      // name and attributes; body left empty
        size_t bodyBytes = 0;  // decoded length of the body
    };

    void Feed(const char* bytes, size_t count) {
        if (m_offset > 0 && m_offset == m_buffer.size()) {
            m_buffer.clear();
            m_offset = 0;
            m_searched = 0;
        } else if (m_offset > (1u << 20)) {
            m_buffer.erase(0, m_offset);
            m_searched = m_searched > m_offset ? m_searched - m_offset : 0;
            m_offset = 0;
        }
        m_buffer.append(bytes, count);
    }

    std::optional<Element> Next() {
        const size_t open = m_buffer.find('<', m_offset);
        if (open == std::string::npos) {
            m_offset = m_buffer.size();
            return std::nullopt;
        }
        m_offset = open;
        const size_t close = m_buffer.find('>', open);
        if (close == std::string::npos) return std::nullopt;
        std::string head = m_buffer.substr(open, close - open);
        const bool empty = head.size() > 1 && head.back() == '/';
        if (empty) head.pop_back();
        WireReader headReader;
        head += "/>";
        headReader.Feed(head.data(), head.size());
        std::optional<WireElement> parsed = headReader.Next();
        if (!parsed) return std::nullopt;
        Element element{std::move(*parsed), 0};
        size_t end = close + 1;
        if (!empty) {
            const std::string endTag = "</" + element.head.name + ">";
            // Searching again only where new bytes arrived keeps a block
            // that comes in many pieces from being scanned many times.
            const size_t from = std::max(close + 1, m_searched > endTag.size() ? m_searched - endTag.size() : 0);
            const size_t tag = m_buffer.find(endTag, from);
            m_searched = m_buffer.size();
            if (tag == std::string::npos) return std::nullopt;
            // The console writes Base64 without line breaks.
            const size_t length = tag - close - 1;
            size_t padding = 0;
            if (length >= 1 && m_buffer[tag - 1] == '=') ++padding;
            if (length >= 2 && m_buffer[tag - 2] == '=') ++padding;
            element.bodyBytes = length / 4 * 3 - padding;
            end = tag + endTag.size();
        }
        m_offset = end;
        m_searched = 0;
        return element;
    }

private:
    std::string m_buffer;
    size_t m_offset = 0;
    size_t m_searched = 0;  // how far the current element's end was looked for
};

// A student PC that takes file blocks and asks for the next one.
class LeanStudent {
public:
    explicit LeanStudent(int index) : m_index(index) {}
    ~LeanStudent() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) close(m_fd);
    }

    bool Connect(uint16_t port) {
        m_fd = ConnectLoopback(port);
        if (m_fd < 0) return false;
        char pc[16];
        std::snprintf(pc, sizeof pc, "PC%02d", m_index);
        const std::string name = std::string("Name") + pc;
        if (!SendText(WriteWireElement("Identify", {{"pc", pc}, {"user", "schueler"}, {"name", name},
                                                    {"vorname", "Vorname"}, {"mac", "00-11-22-33-44-55"}}))) {
            return false;
        }
        m_thread = std::thread([this] { ReadLoop(); });
        return true;
    }
    uint64_t Received() const { return m_received.load(); }
    // When the last block of a file arrived (steady clock, ns), the block
    // that ends at the size the element names; 0 before any.
    int64_t FinishedAt() const { return m_finishedAt.load(); }
    void ForgetFinish() { m_finishedAt = 0; }

private:
    bool SendText(const std::string& text) { return SendAll(m_fd, text.data(), text.size()); }

    void ReadLoop() {
        CountingReader reader;
        std::vector<char> buffer(1 << 16);
        while (!m_stop.load()) {
            pollfd entry{m_fd, POLLIN, 0};
            const int ready = poll(&entry, 1, 50);
            if (ready <= 0) continue;
            const ssize_t n = recv(m_fd, buffer.data(), buffer.size(), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            reader.Feed(buffer.data(), static_cast<size_t>(n));
            while (std::optional<CountingReader::Element> element = reader.Next()) Handle(*element);
        }
    }

    void Handle(const CountingReader::Element& element) {
        const WireElement& e = element.head;
        if (e.name == "Ping") {
            SendText(WriteWireElement("Pong"));
        } else if (e.name == "WriteFile") {
            const int64_t next = e.AttrInt("pos", 0) + static_cast<int64_t>(element.bodyBytes);
            m_received += element.bodyBytes;
            if (next == e.AttrInt("size", -1))
                m_finishedAt = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
            SendText(WriteWireElement("ReadFile", {{"from", e.Attr("from")},
                                                   {"pos", std::to_string(next)},
                                                   {"count", std::to_string(kLeanRequestBlock)}}));
        }
    }

    int m_index;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_received{0};
    std::atomic<int64_t> m_finishedAt{0};
    std::thread m_thread;
};

// The baseline: a listener, count receivers that read and discard, and one
// sender thread per connection writing the same bytes in 32 KiB pieces.
inline bool PlainCopy(const std::string& bytes, int count) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, count) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0) close(listener);
        return false;
    }
    const uint16_t port = ntohs(address.sin_port);
    std::atomic<int> complete{0};
    std::vector<std::thread> receivers;
    for (int i = 0; i < count; ++i) {
        receivers.emplace_back([&] {
            const int fd = ConnectLoopback(port);
            if (fd < 0) return;
            std::vector<char> buffer(1 << 16);
            size_t got = 0;
            for (;;) {
                const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            close(fd);
            if (got == bytes.size()) ++complete;
        });
    }
    std::vector<std::thread> senders;
    for (int i = 0; i < count; ++i) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        senders.emplace_back([fd, &bytes] {
            for (size_t at = 0; at < bytes.size(); at += kPlainCopyChunk) {
                if (!SendAll(fd, bytes.data() + at, std::min(kPlainCopyChunk, bytes.size() - at))) break;
            }
            close(fd);
        });
    }
    for (std::thread& t : senders) t.join();
    for (std::thread& t : receivers) t.join();
    close(listener);
    return complete.load() == count;
}

}  // namespace orvbench
