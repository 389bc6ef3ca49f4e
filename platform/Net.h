#pragma once
// The BSD socket calls that the base library's socket classes stand on. Every
// descriptor is opened close-on-exec, every send passes MSG_NOSIGNAL, every
// call that a signal can interrupt is retried, and waits run against the
// monotonic clock. Failures return -1 with errno set, as the system calls do.

#include <cstdint>
#include <string>
#include <vector>

// The socket types and constants (sockaddr_in, AF_INET, POLLIN, timeval)
// come with this header, for the layers that hold sockets through it.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>

namespace plat {

inline constexpr int kNoSocket = -1;

// A time-out that never runs out.
inline constexpr int64_t kWaitForever = -1;

// socket() with SOCK_CLOEXEC added to type.
int OpenSocket(int family, int type, int protocol);
// close(); an EINTR counts as closed (Linux frees the descriptor anyway, and a
// second close could hit a descriptor that another thread just opened).
int CloseSocket(int fd);
int ShutdownSocket(int fd, int how);

int SetNonBlocking(int fd, bool on);
int SetIntOption(int fd, int level, int option, int value);
int SetTimeOption(int fd, int option, unsigned milliseconds);
int SetLinger(int fd, bool on, int seconds);
int IoCtl(int fd, unsigned long request, void* argument);

int BindSocket(int fd, const sockaddr* address, socklen_t length);
int BindIpv4(int fd, const sockaddr_in& address);
// A blocking connect that a signal does not break off: after EINTR the
// connection goes on in the background, so we wait for it and read its result.
int ConnectIpv4(int fd, const sockaddr_in& address);
int ListenSocket(int fd, int backlog);
// The longest listen queue the system grants (net.core.somaxconn, else
// SOMAXCONN): a whole class that connects at once must fit in it, since a
// connection that finds the queue full waits a second for its retry.
int MaxListenBacklog();
// accept4() with SOCK_CLOEXEC; peer may be null.
int AcceptIpv4(int fd, sockaddr_in* peer);
int SockNameIpv4(int fd, sockaddr_in& address);
int PeerNameIpv4(int fd, sockaddr_in& address);

// Waits until fd reports one of events (POLLIN, POLLOUT) or an error or hang-up
// condition, which also counts as ready so that the following call reports it.
// Returns 1 when ready, 0 when timeoutMs ran out, -1 on failure.
int WaitReady(int fd, short events, int64_t timeoutMs);
// One poll with a time-out in microseconds; returns poll's result.
int PollReadyMicros(int fd, short events, int64_t microseconds);

// One send/recv (sendto/recvfrom when an address is given). dontWait makes the
// call return what fits now instead of blocking; EINTR is retried.
ssize_t SendBytes(int fd, const void* data, size_t length, bool dontWait, const sockaddr_in* to);
ssize_t RecvBytes(int fd, void* buffer, size_t size, bool dontWait, sockaddr_in* from);

// A write to a socket whose peer has gone must fail with EPIPE, not end the
// process. Safe to call more than once.
void IgnoreSigPipe();

// Dotted IPv4 text in every form inet_aton knows (also "10.1" and octal
// parts); the result in network order.
bool ParseDottedIpv4(const char* text, uint32_t& networkOrder);
// The first IPv4 address that getaddrinfo finds for host, network order; 0
// when there is none. May block on the name service.
uint32_t ResolveIpv4(const std::string& host);
// "a.b.c.d" from an address in network order.
std::string FormatIpv4(uint32_t networkOrder);

// One IPv4 address of an interface, everything in network order. broadcast is
// the interface's broadcast address, or the address with all host bits set
// where the interface has none (loopback, point-to-point).
struct AdapterAddress {
    uint32_t address = 0;
    uint32_t mask = 0;
    uint32_t broadcast = 0;
};

struct NetAdapter {
    std::string name;
    bool loopback = false;
    std::vector<AdapterAddress> addresses;
};

// The interfaces that are up and carry at least one IPv4 address, in the
// order getifaddrs reports them; false when the list cannot be read.
bool ListAdapters(std::vector<NetAdapter>& adapters);

}  // namespace plat
