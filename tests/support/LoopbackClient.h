#pragma once
// A plain TCP client socket on loopback, for tests and benchmarks that talk
// to a server below the simulated student.

#include <chrono>
#include <cstdint>
#include <vector>

// Connects to 127.0.0.1:port with TCP_NODELAY; receiveBuffer, when not 0,
// is set before the connect (a small one makes a peer that does not read
// fill its buffers soon). The descriptor, or -1.
int ConnectLoopback(uint16_t port, int receiveBuffer = 0);

// As ConnectLoopback, but from the loopback address source ("127.0.0.7"),
// so that one machine can stand for many PCs: bound to it before the
// connect. The descriptor, or -1.
int ConnectLoopbackFrom(uint16_t port, const char* source);
// The same with a socket made before (a test that runs short of descriptors
// makes its sockets first); false when the bind or the connect fails. A
// non-blocking socket's connect may still be under way.
bool ConnectSocketFrom(int fd, uint16_t port, const char* source);

// True when the server closed the connection within the limit: its end (or
// a reset) is the next thing to read. Reads a byte when one came instead.
bool ClosedByServer(int fd, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
// Of fds, the first whose connection the server closed within the limit,
// by its index; -1 when none was. Reads a byte of one that sent one
// instead, as ClosedByServer does.
int FirstClosedByServer(const std::vector<int>& fds, std::chrono::milliseconds limit);
