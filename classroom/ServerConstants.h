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

inline constexpr int kListenBacklog = 30;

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
