#pragma once
// The process-wide start of the network layer. On Linux there is no socket
// library to start; what is left is to make sure that a write to a socket
// whose peer has gone fails with EPIPE instead of ending the process.

class CWinsockStartup {
public:
    CWinsockStartup();

    // Runs the start once per process; every socket creation calls it, so the
    // start does not depend on the order of static construction.
    static void Ensure();
};
