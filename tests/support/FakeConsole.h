#pragma once
// Another teacher console on the loopback network, for the advert tests: it
// listens on the advert port beside the console under test and sends its
// adverts from 127.0.0.2 to 127.255.255.255, which passes both the console's
// own-address check and its 127.0.0.1 rule. It records every advert that
// reaches the port, its own included, and can answer "find" queries with an
// advert of its own. Thread-safe; every wait is bounded.

#include "tests/support/StudentWire.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct ReceivedAdvert {
    std::string senderIp;
    uint16_t senderPort = 0;
    WireElement element;
};

class FakeConsole {
public:
    using Ms = std::chrono::milliseconds;

    // A UDP port that nothing on the machine is bound to right now.
    static uint16_t FreeUdpPort();

    // Listens on 0.0.0.0:port; sends from sourceIp.
    explicit FakeConsole(uint16_t port, std::string sourceIp = "127.0.0.2");
    ~FakeConsole();
    FakeConsole(const FakeConsole&) = delete;
    FakeConsole& operator=(const FakeConsole&) = delete;

    bool IsReady() const { return m_listener >= 0 && m_sender >= 0; }
    uint16_t Port() const { return m_port; }

    // Raw bytes, or one Advertise element, to 127.255.255.255 at the port.
    bool SendRaw(std::string_view bytes);
    bool SendAdvert(const WireAttrs& attrs);
    // The advert sent in answer to every "find" from another address; empty
    // attributes: no answers.
    void AnswerFind(WireAttrs attrs);

    std::vector<ReceivedAdvert> Received() const;
    // Adverts from the console under test (sender 127.0.0.1) with this action
    // ("" for none).
    size_t CountFromConsole(const std::string& action) const;
    // Waits until that count reaches count.
    bool WaitForFromConsole(const std::string& action, size_t count, Ms timeout = Ms(10000)) const;
    std::optional<ReceivedAdvert> LastFromConsole(const std::string& action) const;

private:
    void ReadLoop();
    size_t CountLocked(const std::string& action) const;

    uint16_t m_port;
    std::string m_sourceIp;
    int m_listener = -1;
    int m_sender = -1;
    std::thread m_reader;
    std::atomic<bool> m_stop{false};

    // Guards everything below; m_changed tells waiters about new adverts.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<ReceivedAdvert> m_received;
    WireAttrs m_findAnswer;
};
