#pragma once
// The numbers of the student connection server, in one place.

#include <cstddef>
#include <cstdint>

// Sends of element texts: what callers pass, and what a time-out of 0 means.
inline constexpr unsigned kSendTimeoutMs = 2000;
// The least time between two refreshes that the change notice causes, so
// that a stream of changes (a transfer's blocks) keeps the list current
// without filling the main thread.
inline constexpr unsigned kChangeNoticeIntervalMs = 200;
inline constexpr unsigned kSendDefaultTimeoutMs = 1000;
// SO_SNDTIMEO of every accepted connection.
inline constexpr int kConnSendTimeoutOptionMs = 2000;

// Seconds of silence after which a student is pinged, until the settings
// say otherwise; 0 turns the pings off.
inline constexpr uint32_t kDefaultRecvTimeoutSec = 30;

// Bytes waiting on one connection beyond which the server stops reading
// from that peer until they have gone (a peer that sends but never reads
// cannot make it answer without end), and beyond which it is closed at once.
inline constexpr size_t kSendQueueSoftBytes = 256 * 1024;
inline constexpr size_t kSendQueueMaxBytes = 1024 * 1024;

// How long a new student connection may take to send its Identify.
inline constexpr int64_t kLogonTimeoutMs = 30000;
// A student PC needs one or two connections (a second while its old one is
// not yet found dead).
inline constexpr size_t kMaxConnectionsPerAddress = 4;
// Out of descriptors: the listener is left alone for this long.
inline constexpr int kAcceptPauseMs = 250;
// Connections accepted in one wake-up at most, so that a flood of them does
// not keep the others waiting.
inline constexpr int kAcceptsPerWake = 256;
// Elements of one connection handled in one turn at most: one receive may
// carry thousands of small elements, and a peer that floods must delay the
// others' answers by one share, not by all it sent. No honest student sends
// more than a few at a time.
inline constexpr size_t kElementsPerTurn = 16;

// One receive buffer serves every connection; one read takes one byte less,
// for the terminating zero.
inline constexpr size_t kRecvBufferSize = 66560;
inline constexpr int kRecvChunkMax = static_cast<int>(kRecvBufferSize) - 1;

// What one host can make the server hold: further connections are accepted
// and closed at once.
inline constexpr size_t kMaxConnections = 1023;

// A failing poll is retried after this pause instead of at once, so that a
// persistent failure does not eat a processor.
inline constexpr int kPollFailurePauseMs = 10;

// How long Stop waits for the server thread, serving its calls into the main
// thread meanwhile, before it abandons the thread.
inline constexpr uint32_t kServerStopWaitMs = 10000;
