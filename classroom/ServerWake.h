#pragma once
// The descriptor that wakes the server thread's poll: signalled by Stop and
// by any thread that asks for a connection to be closed. Shared by the server
// and its connections, so a connection that outlives its server still wakes
// nothing harmful.

class CServerWake {
public:
    CServerWake();
    ~CServerWake();
    CServerWake(const CServerWake&) = delete;
    CServerWake& operator=(const CServerWake&) = delete;

    int Fd() const { return m_fd; }
    void Signal();
    void Drain();

private:
    int m_fd;
};
