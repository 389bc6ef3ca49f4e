#pragma once
// Student PCs that all connect at the same moment, as a class does when the
// advert reaches it: each on its own thread, started beforehand and waiting
// at a start line, so that the threads' creation costs nothing in what is
// timed. Each connects, sends its Identify (or, for the bare baseline, one
// byte) and reads until its log-on is complete (its SetBlock arrived, or the
// byte came back), noting the moment.

#include "tests/support/SimulatedStudent.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StormClients {
public:
    using Clock = std::chrono::steady_clock;

    // One client per identity, each logging on; empty identities: echo
    // clients of the given count.
    StormClients(std::vector<StudentIdentity> identities, uint16_t port);
    // As above, each client from its own loopback address (sources[i];
    // empty or missing: 127.0.0.1), and with retryEvery not 0 trying again
    // until it is logged on, as the student program does: an attempt fails
    // when the console closes the connection or has not logged it on within
    // retryEvery, and the next one starts retryEvery after it began.
    StormClients(std::vector<StudentIdentity> identities, uint16_t port, std::vector<std::string> sources,
                 std::chrono::milliseconds retryEvery);
    StormClients(int echoClients, uint16_t port);
    // Lets every client go and closes the connections.
    ~StormClients();
    StormClients(const StormClients&) = delete;
    StormClients& operator=(const StormClients&) = delete;

    // Releases every client at once; returns the moment.
    Clock::time_point Go();
    // Waits until every client is done or failed; false when the limit ran
    // out first.
    bool Wait(std::chrono::milliseconds limit);
    int Done() const;
    int Failed() const;
    // Connections made so far, retries included.
    int Attempts() const;
    // When the last client was done (the start when none was).
    Clock::time_point LastDone() const;

private:
    void Run(size_t index);
    bool LogOn(int fd, const StudentIdentity& id);
    static bool Echo(int fd);

    uint16_t m_port;
    bool m_echo;
    std::vector<StudentIdentity> m_identities;
    std::vector<std::string> m_sources;
    std::chrono::milliseconds m_retryEvery{0};
    std::vector<std::thread> m_threads;

    // Guards what follows; m_changed wakes the start line and Wait.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_go = false;
    bool m_stop = false;
    int m_done = 0;
    int m_failed = 0;
    int m_attempts = 0;
    Clock::time_point m_start{};
    Clock::time_point m_lastDone{};
};
