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

// How long a new student connection may take to be logged on; it is not
// closed for it while the teacher's question about it is open.
inline constexpr int64_t kLogonTimeoutMs = 30000;
// Connections from one address that wait to log on, at most. The PCs of a
// room behind one address (NAT, a terminal server) connect at the same
// moment, so the bound follows the class's size, never below the first
// (a small class still admits a whole room at once) nor above the second
// (what one address can make the server hold).
inline constexpr size_t kMinPendingPerAddress = 64;
inline constexpr size_t kMaxPendingPerAddress = 128;
// Connections that wait to log on, in all, at most (fewer when the
// process has few descriptors, ServerBounds.h). Spread over many addresses
// they still cannot fill the server: when this many wait, a newcomer takes
// the place of the oldest of the address that holds most of them.
inline constexpr size_t kMaxPendingConnections = 512;
// A newcomer takes its place among those that wait once it has said
// something, or after this time for its first words (a student program
// sends its log-on right after connecting), or once so many newer ones
// wait silent for theirs (at most; fewer with few descriptors): a student
// who connected just before a flood keeps his time to speak, and a flood
// cannot make the server hold more than these beyond its bounds.
inline constexpr int64_t kFirstWordsMs = 250;
inline constexpr size_t kMaxNewcomers = 256;
// An address whose connections are refused is told to the teacher at most
// once in this time, however often it crowds and gets in again.
inline constexpr int64_t kCrowdedRetellMs = 60000;
// Questions and error boxes that wait for the teacher: at most so many from
// one address, and in all. A peer that sends log-on after log-on with names
// on no list must not queue boxes without end; an honest class needs a few.
inline constexpr size_t kMaxQuestionsPerAddress = 16;
inline constexpr size_t kMaxQuestionsWaiting = 64;
// Out of descriptors: the listener is left alone for this long.
inline constexpr int kAcceptPauseMs = 250;
// Connections accepted in one wake-up at most (fewer with few descriptors),
// so that a flood of them does not keep the others waiting.
inline constexpr size_t kAcceptsPerWake = 256;
// Elements of one connection handled in one turn at most: one receive may
// carry thousands of small elements, and a peer that floods must delay the
// others' answers by one share, not by all it sent. No honest student sends
// more than a few at a time.
inline constexpr size_t kElementsPerTurn = 16;

// One receive buffer serves every connection; one read takes one byte less,
// for the terminating zero.
inline constexpr size_t kRecvBufferSize = 66560;
inline constexpr int kRecvChunkMax = static_cast<int>(kRecvBufferSize) - 1;

// Descriptors that the console keeps for itself beside its student
// connections: the listener and the wait, the log and settings files, the
// adverts' socket, the files of transfers, the screen programs, the display.
inline constexpr uint64_t kOwnDescriptors = 128;
// The soft limit on open descriptors that the console asks for at start,
// within the hard one: its bounds at full size fit well below it, beside a
// class of hundreds of students.
inline constexpr uint64_t kWantedDescriptors = 4096;

// A failing poll is retried after this pause instead of at once, so that a
// persistent failure does not eat a processor.
inline constexpr int kPollFailurePauseMs = 10;

// How long Stop waits for the server thread, serving its calls into the main
// thread meanwhile, before it abandons the thread.
inline constexpr uint32_t kServerStopWaitMs = 10000;
