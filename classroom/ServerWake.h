#pragma once
// The descriptor that wakes the server thread's poll: signalled by Stop and
// by any thread that asks for a connection to be closed or queues bytes on
// it. Shared by the server and its connections, so a connection that
// outlives its server still wakes nothing harmful.

#include <atomic>
#include <thread>

class CServerWake {
public:
    CServerWake();
    ~CServerWake();
    CServerWake(const CServerWake&) = delete;
    CServerWake& operator=(const CServerWake&) = delete;

    int Fd() const { return m_fd; }
    // The server thread looks at what every connection waits for before
    // each wait, so a signal from the server thread itself is not needed
    // and not made.
    void SetOwner(std::thread::id owner) { m_owner.store(owner); }
    void Signal();
    void Drain();

private:
    int m_fd;
    std::atomic<std::thread::id> m_owner{};
};
