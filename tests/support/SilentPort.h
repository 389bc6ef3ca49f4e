#pragma once
// A loopback port for tests of unreachable servers: bound on 127.0.0.1 at a
// free port. Before Listen nobody listens, so connects are refused at once;
// after it connects complete in the backlog and nothing ever answers.

#include <vector>

namespace orvtest {

class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    // 0 when no port could be bound.
    int port() const { return port_; }
    bool Listen();
    // The connections made to it so far: those that wait in the backlog are
    // taken from it and kept open, still without an answer.
    int Connections();

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> taken_;
};

}  // namespace orvtest
