#pragma once
// The requests to end the program that arrive as signals (SIGTERM from the
// session manager or systemd, SIGINT from a terminal, SIGHUP when the
// terminal goes). The handler only records the request and writes one byte
// to a pipe, so that the event loop can watch the pipe's read end and end the
// program in its normal order, outside the signal handler.

namespace plat {

// Installs the handlers once per process; later calls only report whether
// that worked. Both pipe ends are close-on-exec and non-blocking.
bool InstallTerminationSignals();
// The pipe's read end, -1 before InstallTerminationSignals.
int TerminationSignalFd();
// Reads whatever the pipe holds; call after it became readable.
void DrainTerminationSignalFd();
// A request arrived (or RequestTermination was called).
bool TerminationRequested();
// The number of the last signal, 0 when none came.
int LastTerminationSignal();
// The same request from inside the program, as if a signal had come.
void RequestTermination();

}  // namespace plat
