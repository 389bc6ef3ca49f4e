#pragma once
// Runs a piece of a test in a child process inside a network namespace of
// its own, with only its loopback interface up: nothing it sends can leave
// the machine, and the kernel's network counters (such as the listen-queue
// overflows in /proc/net/netstat) count only what the test did.

#include <functional>
#include <optional>

// body's result is the child's exit code (0: passed). nullopt when the
// system gives no namespace (not root, or forbidden); the caller then runs
// without one or skips. A child that does not end within timeoutSec is
// killed and counts as failed.
std::optional<int> RunInOwnNetworkNamespace(const std::function<int()>& body, int timeoutSec = 120);

// Moves the calling process, which must not have started a thread yet, into
// a network namespace of its own with loopback up; false when the system
// gives none (the process stays where it was).
bool EnterOwnNetworkNamespace();

// The kernel's count of connections dropped because a listen queue was full
// (TcpExt ListenOverflows) in the current network namespace; -1 if unknown.
long ListenOverflows();
