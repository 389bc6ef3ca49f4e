/*
 * Thin wrappers over the BSD socket calls for IPv4, plus name resolution and interface listing.
 * Each wrapper passes its arguments to one system call and returns that call's result, adding
 * close-on-exec, MSG_NOSIGNAL or an EINTR retry where the call needs one, so a failure leaves
 * errno as the system set it. WaitReady fixes its deadline on the monotonic clock and polls in
 * slices, so signals do not shorten a wait; ConnectIpv4 uses it after an interrupted connect.
 * ListAdapters groups the getifaddrs entries by interface name, one NetAdapter per name holding
 * one AdapterAddress per IPv4 address.
 */
#include "platform/Net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {
namespace {

// Milliseconds on the monotonic clock, which wall-clock changes do not move; only the difference
// between two readings means anything. Example: tv_sec 5 and tv_nsec 250000000 give 5250.
int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Lets a sockaddr_in be passed where the socket calls want the generic sockaddr; the calls here
// pair it with the size of sockaddr_in.
const sockaddr* AsSockaddr(const sockaddr_in& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

sockaddr* AsSockaddr(sockaddr_in& address) {
    return reinterpret_cast<sockaddr*>(&address);
}

uint32_t AddressOf(const sockaddr* address) {
    if (address == nullptr || address->sa_family != AF_INET) {
        return 0;
    }
    return reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr;
}

}  // namespace

int OpenSocket(int family, int type, int protocol) {
    return socket(family, type | SOCK_CLOEXEC, protocol);
}

int CloseSocket(int fd) {
    if (close(fd) == 0 || errno == EINTR) {
        return 0;
    }
    return -1;
}

int ShutdownSocket(int fd, int how) {
    return shutdown(fd, how);
}

// The status flags are read first so that only O_NONBLOCK changes; when the flag is already as
// asked, no second fcntl is made and 0 is returned.
int SetNonBlocking(int fd, bool on) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) {
        return -1;
    }
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (wanted == flags) {
        return 0;
    }
    return fcntl(fd, F_SETFL, wanted);
}

int SetIntOption(int fd, int level, int option, int value) {
    return setsockopt(fd, level, option, &value, sizeof value);
}

// Splits the milliseconds into a timeval: 2500 ms gives tv_sec 2 and tv_usec 500000. 0 gives a
// zero timeval, which for SO_RCVTIMEO and SO_SNDTIMEO means no time-out.
int SetTimeOption(int fd, int option, unsigned milliseconds) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    value.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    return setsockopt(fd, SOL_SOCKET, option, &value, sizeof value);
}

// With on set, close may block up to seconds to send data still queued.
int SetLinger(int fd, bool on, int seconds) {
    linger value{};
    value.l_onoff = on ? 1 : 0;
    value.l_linger = seconds;
    return setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

int IoCtl(int fd, unsigned long request, void* argument) {
    return ioctl(fd, request, argument);
}

int BindSocket(int fd, const sockaddr* address, socklen_t length) {
    return bind(fd, address, length);
}

int BindIpv4(int fd, const sockaddr_in& address) {
    return bind(fd, AsSockaddr(address), sizeof address);
}

// Any failure other than EINTR, including EINPROGRESS on a non-blocking socket, returns -1 at once
// with errno from connect.
int ConnectIpv4(int fd, const sockaddr_in& address) {
    if (connect(fd, AsSockaddr(address), sizeof address) == 0) {
        return 0;
    }
    if (errno != EINTR) {
        return -1;
    }
    if (WaitReady(fd, POLLOUT, kWaitForever) < 0) {
        return -1;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the result of the connect that went on in the background; a nonzero value is
    // copied to errno so the caller sees it as it would a direct connect failure.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) {
        return -1;
    }
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

int ListenSocket(int fd, int backlog) {
    return listen(fd, backlog);
}

// Starts from the compile-time SOMAXCONN and takes the kernel's value only when the proc file
// holds a positive integer; a missing or unreadable file keeps the constant. The "e" in the mode
// opens the file close-on-exec.
int MaxListenBacklog() {
    int backlog = SOMAXCONN;
    if (FILE* file = std::fopen("/proc/sys/net/core/somaxconn", "re")) {
        int value = 0;
        if (std::fscanf(file, "%d", &value) == 1 && value > 0) backlog = value;
        std::fclose(file);
    }
    return backlog;
}

// Retries only on EINTR; peer is written only when a connection was accepted, so after a failure
// it keeps its old contents.
int AcceptIpv4(int fd, sockaddr_in* peer) {
    for (;;) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        const int handle = accept4(fd, AsSockaddr(address), &length, SOCK_CLOEXEC);
        if (handle >= 0) {
            if (peer != nullptr) {
                *peer = address;
            }
            return handle;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

int SockNameIpv4(int fd, sockaddr_in& address) {
    socklen_t length = sizeof address;
    return getsockname(fd, AsSockaddr(address), &length);
}

int PeerNameIpv4(int fd, sockaddr_in& address) {
    socklen_t length = sizeof address;
    return getpeername(fd, AsSockaddr(address), &length);
}

// A negative timeoutMs waits without limit and the deadline is unused; otherwise the deadline is
// fixed once and each poll gets only what is left, clamped to INT_MAX since poll takes an int.
// Example: timeoutMs 1500 and a signal after 1000 ms: the EINTR is ignored and the next poll gets
// about 500.
int WaitReady(int fd, short events, int64_t timeoutMs) {
    const int64_t deadline = timeoutMs < 0 ? 0 : MonotonicMs() + timeoutMs;
    for (;;) {
        int slice = -1;
        if (timeoutMs >= 0) {
            const int64_t left = deadline - MonotonicMs();
            slice = left <= 0 ? 0 : static_cast<int>(left > INT_MAX ? INT_MAX : left);
        }
        pollfd entry{fd, events, 0};
        // Any positive result means the single entry has revents set, which includes POLLERR and
        // POLLHUP that poll reports even when not asked for.
        const int result = poll(&entry, 1, slice);
        if (result > 0) {
            return 1;
        }
        if (result < 0 && errno != EINTR) {
            return -1;
        }
        // A time-out of a slice shorter than the whole wait, or a signal:
        // wait on for what is left.
        if (result == 0 && timeoutMs >= 0 && MonotonicMs() >= deadline) {
            return 0;
        }
    }
}

// Negative microseconds become 0, a check that does not block. ppoll takes a timespec, so waits
// below a millisecond work: 1500000 gives 1 s and 500000000 ns. An EINTR is not retried here but
// returned as -1.
int PollReadyMicros(int fd, short events, int64_t microseconds) {
    if (microseconds < 0) {
        microseconds = 0;
    }
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(microseconds / 1000000);
    timeout.tv_nsec = static_cast<long>((microseconds % 1000000) * 1000);
    pollfd entry{fd, events, 0};
    return ppoll(&entry, 1, &timeout, nullptr);
}

// With to set the call is sendto to that address, else send on a connected socket. A partial send
// is returned as it is; the caller sends the rest.
ssize_t SendBytes(int fd, const void* data, size_t length, bool dontWait, const sockaddr_in* to) {
    const int flags = MSG_NOSIGNAL | (dontWait ? MSG_DONTWAIT : 0);
    for (;;) {
        const ssize_t sent = to == nullptr ? send(fd, data, length, flags)
                                           : sendto(fd, data, length, flags, AsSockaddr(*to), sizeof *to);
        if (sent >= 0 || errno != EINTR) {
            return sent;
        }
    }
}

// With from set, recvfrom fills it with the sender's address. A result of 0 is an orderly shutdown
// on a stream socket or an empty datagram.
ssize_t RecvBytes(int fd, void* buffer, size_t size, bool dontWait, sockaddr_in* from) {
    const int flags = dontWait ? MSG_DONTWAIT : 0;
    for (;;) {
        ssize_t received = 0;
        if (from == nullptr) {
            received = recv(fd, buffer, size, flags);
        } else {
            socklen_t length = sizeof *from;
            received = recvfrom(fd, buffer, size, flags, AsSockaddr(*from), &length);
        }
        if (received >= 0 || errno != EINTR) {
            return received;
        }
    }
}

void IgnoreSigPipe() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

// networkOrder is written only on success; null text is refused before inet_aton sees it.
bool ParseDottedIpv4(const char* text, uint32_t& networkOrder) {
    in_addr address{};
    if (text == nullptr || inet_aton(text, &address) == 0) {
        return false;
    }
    networkOrder = address.s_addr;
    return true;
}

uint32_t ResolveIpv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* results = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0) {
        return 0;
    }
    uint32_t address = 0;
    for (const addrinfo* entry = results; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr) {
            address = AddressOf(entry->ai_addr);
            break;
        }
    }
    freeaddrinfo(results);
    return address;
}

// INET_ADDRSTRLEN holds the longest dotted form with its terminator; an empty string comes back
// only if inet_ntop fails.
std::string FormatIpv4(uint32_t networkOrder) {
    in_addr address{};
    address.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr) {
        return {};
    }
    return text;
}

// The vector is cleared first, so after a failure it is empty.
bool ListAdapters(std::vector<NetAdapter>& adapters) {
    adapters.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Entries without a name, interfaces that are down and entries with no IPv4 address (IPv6,
        // link-layer) are skipped.
        if (entry->ifa_name == nullptr || (entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        const uint32_t address = AddressOf(entry->ifa_addr);
        if (address == 0) {
            continue;
        }
        AdapterAddress item;
        item.address = address;
        item.mask = AddressOf(entry->ifa_netmask);
        const bool hasBroadcast = (entry->ifa_flags & IFF_BROADCAST) != 0;
        item.broadcast = hasBroadcast ? AddressOf(entry->ifa_broadaddr) : 0;
        if (item.broadcast == 0) {
            item.broadcast = address | ~item.mask;
        }

        NetAdapter* adapter = nullptr;
        // A linear search by name merges every address of one interface into one entry; loopback
        // is taken from the first entry seen for that name.
        for (NetAdapter& known : adapters) {
            if (known.name == entry->ifa_name) {
                adapter = &known;
                break;
            }
        }
        if (adapter == nullptr) {
            // The pointer into adapters is used only before the next emplace_back, which can move
            // the elements.
            adapter = &adapters.emplace_back();
            adapter->name = entry->ifa_name;
            adapter->loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        }
        adapter->addresses.push_back(item);
    }
    freeifaddrs(list);
    return true;
}

}  // namespace plat
