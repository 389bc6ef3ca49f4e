#pragma once
// A plain TCP client socket on loopback, for tests and benchmarks that talk
// to a server below the simulated student.

#include <cstdint>

// Connects to 127.0.0.1:port with TCP_NODELAY; receiveBuffer, when not 0,
// is set before the connect (a small one makes a peer that does not read
// fill its buffers soon). The descriptor, or -1.
int ConnectLoopback(uint16_t port, int receiveBuffer = 0);
