/*
 * Implements the connection's sends, which never wait: a send first tries the socket directly and
 * queues only what it did not take, as the caller's shared string or a copy, all under m_sendLock.
 * The server thread, woken through m_wake, drains the queue with FlushQueue and enforces each
 * front element's deadline with CheckSendTimeout. Close lets the queue drain before the write side
 * is shut, while Abandon and any socket failure go through AbortLocked, which drops the queue.
 * CloseSocket takes the same lock, so no sender uses a descriptor after it is closed; receives and
 * the count of receive time-outs are handled here too.
 */
#include "classroom/TcpConn.h"

#include "base/Logger.h"
#include "classroom/ServerConstants.h"
#include "classroom/ServerWake.h"
#include "platform/Net.h"

#include <cerrno>
#include <chrono>

namespace {
// Shared by all connections and read once in each constructor, so a change reaches only
// connections accepted after it.
std::atomic<uint32_t> g_defaultRecvTimeout{kDefaultRecvTimeoutSec};

// A full socket is not an error: TrySendLocked reports it as 0 bytes sent and Recv as
// kSocketTimedOut.
bool SocketFull() { return errno == EAGAIN || errno == EWOULDBLOCK; }
}  // namespace

void TTcpConn::SetDefaultRecvTimeout(uint32_t seconds) { g_defaultRecvTimeout.store(seconds); }
uint32_t TTcpConn::DefaultRecvTimeout() { return g_defaultRecvTimeout.load(); }

int64_t TTcpConn::NowMs() {
    using namespace std::chrono;
    // Never 0, which means "no deadline".
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

TTcpConn::TTcpConn(int handle, const CSockAddrIn& peer)
    : m_socket(handle), m_peer(peer), m_recvTimeout(DefaultRecvTimeout()) {
    if (m_socket.IsOpen()) m_socket.SetOption(SOL_SOCKET, SO_SNDTIMEO, kConnSendTimeoutOptionMs);
}

TTcpConn::~TTcpConn() noexcept(false) { m_socket.Close(); }

std::string TTcpConn::PeerText() const { return SockAddrToString(m_peer); }

bool TTcpConn::IsClosing() const { return m_closeRequested.load() || !m_socket.IsOpen(); }

// Close leaves queued bytes counted, so the connection lingers until they are out; AbortLocked
// zeroes the count, so an aborted connection is done at once.
bool TTcpConn::IsDone() const { return IsClosing() && m_queuedBytes.load() == 0; }

bool TTcpConn::IsSendBacklogged() const { return m_queuedBytes.load() >= kSendQueueSoftBytes; }

int TTcpConn::SendData(const void* bytes, int length, unsigned timeoutMs) {
    // A length of 0 with null bytes is accepted; when a wake is set, Enqueue returns 0 without
    // queuing anything.
    if (length < 0 || (length > 0 && bytes == nullptr)) return kSocketBadArguments;
    return Enqueue(nullptr, static_cast<const char*>(bytes), static_cast<size_t>(length), timeoutMs);
}

int TTcpConn::SendText(const std::string& text, unsigned timeoutMs) {
    return SendData(text.data(), static_cast<int>(text.size()), timeoutMs);
}

// The pointer and size are taken before text is moved into Enqueue; if the element must wait, the
// queue then owns the string, so bytes stays valid while it is pending.
int TTcpConn::SendShared(std::shared_ptr<const std::string> text, unsigned timeoutMs) {
    if (!text) return kSocketBadArguments;
    const char* bytes = text->data();
    const size_t length = text->size();
    return Enqueue(std::move(text), bytes, length, timeoutMs);
}

// text, when given, holds bytes; otherwise what must wait is copied.
int TTcpConn::Enqueue(std::shared_ptr<const std::string> text, const char* bytes, size_t length, unsigned timeoutMs) {
    // A zero time-out is replaced on both paths, so a queued element never gets a deadline equal
    // to its enqueue time.
    if (timeoutMs == 0) timeoutMs = kSendDefaultTimeoutMs;
    // Without a wake no server thread would flush a queue, so the send blocks on the socket
    // instead.
    if (!m_wake) return SendBlocking(bytes, static_cast<int>(length), timeoutMs);
    bool wake = false;
    {
        std::lock_guard lock(m_sendLock);
        if (m_closeRequested.load() || !m_socket.IsOpen()) return kSocketNoSocket;
        if (length == 0) return 0;
        size_t sent = 0;
        // The socket is tried directly only when nothing waits, so new bytes never overtake bytes
        // already queued.
        if (m_queue.empty()) {
            // The common case: the socket takes it all at once and nothing
            // is queued, copied or polled for.
            const long result = TrySendLocked(bytes, length);
            if (result < 0) {
                LogError("SendData( %zu, %u ms)=%d", length, timeoutMs, kSocketBadArguments);
                AbortLocked();
                return kSocketBadArguments;
            }
            sent = static_cast<size_t>(result);
            if (sent == length) return static_cast<int>(length);
        } else if (m_queuedBytes.load() + length > kSendQueueMaxBytes) {
            LogError("SendData( %zu, %u ms): %zu bytes wait already, connection closed", length, timeoutMs,
                     m_queuedBytes.load());
            AbortLocked();
            return kSocketTimedOut;
        }
        Pending pending;
        if (text) {
            pending.text = std::move(text);
            // The shared string is kept whole and offset skips what the socket took: 100 bytes
            // with 40 sent queue at offset 40, and 60 are added to m_queuedBytes.
            pending.offset = sent;
        } else {
            pending.text = std::make_shared<const std::string>(bytes + sent, length - sent);
        }
        pending.timeoutMs = timeoutMs;
        m_queuedBytes += length - sent;
        // Only an element that becomes the front gets a deadline and signals the wake; later ones
        // get theirs in StartFrontLocked as they reach the front, and the server already polls for
        // them.
        wake = m_queue.empty();
        m_queue.push_back(std::move(pending));
        if (wake) {
            m_frontDeadlineMs = NowMs() + timeoutMs;
        }
    }
    // The server thread must now poll this socket for room.
    if (wake) m_wake->Signal();
    // The full length is returned even when all of it still waits; a later failure shows only as
    // the connection closing.
    return static_cast<int>(length);
}

int TTcpConn::SendBlocking(const void* bytes, int length, unsigned timeoutMs) {
    std::lock_guard lock(m_sendLock);
    if (m_closeRequested.load() || !m_socket.IsOpen()) return kSocketNoSocket;
    const int result = m_socket.SendAll(bytes, length, timeoutMs);
    if (result != length) {
        LogError("SendData( %d, %d ms)=%d", length, static_cast<int>(timeoutMs), result);
        // Whatever part went out, the stream is no longer in step with the
        // peer: nothing may follow it.
        RequestCloseLocked();
    }
    return result;
}

long TTcpConn::TrySendLocked(const char* bytes, size_t length) {
    const int handle = m_socket.GetHandle();
    if (handle == kNoSocketHandle) return -1;
    const ssize_t sent = plat::SendBytes(handle, bytes, length, true, nullptr);
    if (sent >= 0) return static_cast<long>(sent);
    return SocketFull() ? 0 : -1;
}

void TTcpConn::StartFrontLocked() {
    m_frontDeadlineMs = m_queue.empty() ? 0 : NowMs() + m_queue.front().timeoutMs;
}

void TTcpConn::FlushQueue() {
    std::lock_guard lock(m_sendLock);
    while (!m_queue.empty()) {
        Pending& front = m_queue.front();
        const size_t left = front.text->size() - front.offset;
        const long sent = TrySendLocked(front.text->data() + front.offset, left);
        if (sent < 0) {
            LogError("SendData( %zu, %u ms)=%d", front.text->size(), front.timeoutMs, kSocketBadArguments);
            AbortLocked();
            return;
        }
        front.offset += static_cast<size_t>(sent);
        m_queuedBytes -= static_cast<size_t>(sent);
        // A short send means the socket is full: trying again now would only
        // find it so.
        if (static_cast<size_t>(sent) < left) return;
        // Each popped element starts the next element's own time-out from now, not from when it
        // was queued.
        m_queue.pop_front();
        StartFrontLocked();
    }
    // Completes a Close that came while bytes waited: RequestCloseLocked left the shutdown for the
    // moment the queue is empty.
    if (m_closeRequested.load()) ShutdownWriteLocked();
}

bool TTcpConn::CheckSendTimeout(int64_t nowMs) {
    std::lock_guard lock(m_sendLock);
    const int64_t deadline = m_frontDeadlineMs.load();
    // A deadline of 0 means nothing is pending or the queue was aborted; a deadline still ahead
    // leaves the connection alone.
    if (m_queue.empty() || deadline == 0 || deadline > nowMs) return false;
    const Pending& front = m_queue.front();
    LogError("SendData( %zu, %u ms)=%zu", front.text->size(), front.timeoutMs, front.offset);
    AbortLocked();
    return true;
}

int TTcpConn::Recv(void* buffer, int size, unsigned timeoutMs) {
    // A non-zero time-out uses the socket's own waiting receive; 0 is the server-thread case after
    // its poll.
    if (timeoutMs != 0) return m_socket.Recv(buffer, size, timeoutMs);
    const int handle = m_socket.GetHandle();
    if (handle == kNoSocketHandle) return kSocketNoSocket;
    if (buffer == nullptr || size <= 0) return kSocketBadArguments;
    // The server's poll has said there is something: no second wait.
    const ssize_t received = plat::RecvBytes(handle, buffer, static_cast<size_t>(size), true, nullptr);
    if (received >= 0) return static_cast<int>(received);
    return SocketFull() ? kSocketTimedOut : kSocketBadArguments;
}

void TTcpConn::Close() {
    std::lock_guard lock(m_sendLock);
    RequestCloseLocked();
}

void TTcpConn::Abandon() {
    std::lock_guard lock(m_sendLock);
    AbortLocked();
}

void TTcpConn::RequestCloseLocked() {
    // The exchange makes a repeated Close do nothing, so the shutdown and the signal happen once.
    if (m_closeRequested.exchange(true)) return;
    // What waits still goes out first; the server shuts the stream once the
    // queue is empty.
    if (m_queue.empty()) ShutdownWriteLocked();
    // The signal lets the server see the close in its next turn even when nothing waits to be
    // sent.
    if (m_wake) m_wake->Signal();
}

void TTcpConn::ShutdownWriteLocked() {
    // FlushQueue, RequestCloseLocked and AbortLocked can all reach this, so m_writeShut keeps the
    // shutdown to one call.
    if (m_writeShut) return;
    m_writeShut = true;
    const int handle = m_socket.GetHandle();
    if (handle != kNoSocketHandle) plat::ShutdownSocket(handle, SHUT_WR);
}

// Unlike RequestCloseLocked, this does not stop at an earlier close request, so it also drops a
// queue that a Close left draining.
void TTcpConn::AbortLocked() {
    m_queue.clear();
    m_queuedBytes = 0;
    m_frontDeadlineMs = 0;
    m_closeRequested = true;
    ShutdownWriteLocked();
    if (m_wake) m_wake->Signal();
}

void TTcpConn::CloseSocket() {
    // Waits for a send in progress (it never waits itself) before the
    // descriptor number is given back to the system.
    std::lock_guard lock(m_sendLock);
    m_closeRequested.store(true);
    m_queue.clear();
    m_queuedBytes = 0;
    m_frontDeadlineMs = 0;
    m_socket.Close();
}

int TTcpConn::OnReceive(const char*, int) { return 0; }

int TTcpConn::OnError(int code) {
    LogError("TTcpConn(%s)::OnError( %u, 0x%08X)", PeerText().c_str(), static_cast<unsigned>(code),
             static_cast<unsigned>(code));
    return -1;
}

// With a 30-second time-out at NowMs 5000 the deadline becomes 35000; a time-out of 0 clears it.
void TTcpConn::RearmDeadline() {
    const uint32_t timeout = RecvTimeout();
    SetDeadline(timeout == 0 ? 0 : NowMs() + static_cast<int64_t>(timeout) * 1000);
}

// The first counted expiry only rearms the deadline; the second makes the count exceed 1 and
// returns -3 to ask for disconnection. Here only a zero time-out resets the count.
int TTcpConn::OnRecvTimeout() {
    if (RecvTimeout() == 0) {
        SetDeadline(0);
        m_timeoutCount = 0;
        return 0;
    }
    RearmDeadline();
    ++m_timeoutCount;
    if (m_timeoutCount > 1) {
        LogError("TTcpConn(%s)::OnRecvTimeout m_TimeoutCount=%u", PeerText().c_str(), m_timeoutCount);
        return -3;
    }
    return 0;
}
