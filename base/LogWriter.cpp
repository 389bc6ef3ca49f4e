#include "base/LogWriter.h"

#include "platform/FileHandle.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/Net.h"
#include "platform/ThreadName.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

enum class CLogWriter::Kind : uint8_t { Record, SetFile, SetNet, SetStdErr };

namespace {

// Room beyond the records' bound for the hand-over of outputs, which must
// never be lost to a flood of records.
constexpr size_t kControlReserveBytes = 4096;

struct Header {
    uint32_t length;  // of the payload that follows
    uint8_t kind;
    uint8_t outputs;  // a record's outputs
};

struct Control {
    int fd;
    CSockAddrIn server;
    bool emptyIfAlone;  // a file
};

}  // namespace

struct CLogWriter::State {
    // Guards everything up to the writer thread's own fields.
    CCheckedMutex mutex;
    std::condition_variable_any posted;   // the writer waits for entries
    std::condition_variable_any written;  // Flush and the end wait for the writer
    std::vector<char> ring = std::vector<char>(kQueueBytes + kControlReserveBytes);
    // Positions in bytes since the start: the next entry to take, the end
    // of the last entry posted, the end of the last entry written.
    uint64_t head = 0;
    uint64_t tail = 0;
    uint64_t done = 0;
    uint8_t outputs = 0;  // open as of tail
    uint64_t dropped = 0;
    std::atomic<uint64_t> unsaid{0};  // read by every record without the mutex
    bool started = false;
    bool stop = false;
    bool exited = false;
    std::thread thread;

    // The writer thread's own.
    int fileFd = -1;
    int netFd = -1;
    int stdErrFd = -1;
    CSockAddrIn server;

    void CopyIn(uint64_t at, const void* bytes, size_t length) {
        const size_t offset = static_cast<size_t>(at % ring.size());
        const size_t first = std::min(length, ring.size() - offset);
        std::memcpy(ring.data() + offset, bytes, first);
        std::memcpy(ring.data(), static_cast<const char*>(bytes) + first, length - first);
    }
    void CopyOut(uint64_t at, void* bytes, size_t length) const {
        const size_t offset = static_cast<size_t>(at % ring.size());
        const size_t first = std::min(length, ring.size() - offset);
        std::memcpy(bytes, ring.data() + offset, first);
        std::memcpy(static_cast<char*>(bytes) + first, ring.data(), length - first);
    }

    // Writer thread: one entry, with no lock held (the write may wait long).
    void Apply(const Header& header, const char* payload) {
        switch (static_cast<Kind>(header.kind)) {
        case Kind::Record:
            // Results are not reported: logging cannot log its own failures.
            if ((header.outputs & kOutputNet) != 0 && netFd >= 0)
                plat::SendBytes(netFd, payload, header.length, true, &server);
            if ((header.outputs & kOutputFile) != 0 && fileFd >= 0) plat::WriteFully(fileFd, payload, header.length);
            if ((header.outputs & kOutputStdErr) != 0 && stdErrFd >= 0)
                plat::WriteFully(stdErrFd, payload, header.length);
            return;
        case Kind::SetFile:
        case Kind::SetNet:
        case Kind::SetStdErr:
            ApplyControl(static_cast<Kind>(header.kind), payload);
            return;
        }
    }

    void ApplyControl(Kind kind, const char* payload) {
        Control control;
        std::memcpy(&control, payload, sizeof control);
        if (kind == Kind::SetFile) {
            if (fileFd >= 0) plat::CloseDescriptor(fileFd);
            // Just opened (at 0) and held by nobody else: emptied.
            if (control.fd >= 0 && control.emptyIfAlone) {
                if (plat::TryLockExclusive(control.fd)) plat::TruncateAtCurrentPosition(control.fd);
                plat::LockShared(control.fd);
            }
            fileFd = control.fd;
        } else if (kind == Kind::SetNet) {
            if (netFd >= 0) plat::CloseSocket(netFd);
            netFd = control.fd;
            server = control.server;
        } else {
            stdErrFd = control.fd;
        }
    }

    void CloseOwned() {
        if (fileFd >= 0) plat::CloseDescriptor(std::exchange(fileFd, -1));
        if (netFd >= 0) plat::CloseSocket(std::exchange(netFd, -1));
    }
};

CLogWriter::CLogWriter() : m_state(std::make_shared<State>()) {}

CLogWriter::~CLogWriter() {
    State& s = *m_state;
    std::unique_lock lock(s.mutex);
    if (!s.started) return;
    s.stop = true;
    s.posted.notify_all();
    s.written.wait_for(lock, std::chrono::milliseconds(kCloseDrainMs), [&s] { return s.exited; });
    std::thread thread = std::move(s.thread);
    const bool exited = s.exited;
    lock.unlock();
    if (exited) {
        thread.join();
    } else {
        // It holds the state itself, and closes the outputs as it ends.
        thread.detach();
    }
}

void CLogWriter::StartIfNeeded() {
    // Under the state's mutex.
    State& s = *m_state;
    if (s.started) return;
    s.started = true;
    s.thread = std::thread(&CLogWriter::Run, m_state);
}

bool CLogWriter::PostEntry(Kind kind, const void* payload, size_t length, uint8_t outputs, bool mayUseReserve) {
    State& s = *m_state;
    const Header header{static_cast<uint32_t>(length), static_cast<uint8_t>(kind), outputs};
    const size_t need = sizeof header + length;
    const size_t bound = mayUseReserve ? s.ring.size() : kQueueBytes;
    if (s.tail - s.head + need > bound) return false;
    s.CopyIn(s.tail, &header, sizeof header);
    s.CopyIn(s.tail + sizeof header, payload, length);
    s.tail += need;
    s.posted.notify_one();
    return true;
}

bool CLogWriter::Post(const char* bytes, size_t length, uint8_t outputs) {
    if (bytes == nullptr || length == 0 || length > kMaxRecordBytes) return false;
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    outputs &= s.outputs;
    if (outputs == 0) return false;
    if (PostEntry(Kind::Record, bytes, length, outputs, false)) return true;
    ++s.dropped;
    ++s.unsaid;
    return false;
}

uint64_t CLogWriter::DroppedUnsaid() const { return m_state->unsaid.load(); }

uint64_t CLogWriter::Dropped() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->dropped;
}

void CLogWriter::PostDroppedLine(const char* bytes, size_t length, uint64_t counted) {
    if (bytes == nullptr || length == 0 || length > kMaxRecordBytes) return;
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    if (s.outputs == 0 || counted > s.unsaid) return;
    if (PostEntry(Kind::Record, bytes, length, s.outputs, false)) s.unsaid -= counted;
}

bool CLogWriter::SetOutput(Kind kind, Output output, int fd, const CSockAddrIn& server, bool emptyIfAlone) {
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    if (fd >= 0) StartIfNeeded();
    if (!s.started) return true;  // nothing was ever handed over
    const Control control{fd, server, emptyIfAlone};
    // Past the reserve too (a writer held up through many changes of the
    // configuration), the output is not taken: better than a record going
    // to an output that the writer never got.
    const bool posted = PostEntry(kind, &control, sizeof control, 0, true);
    if (posted || fd < 0) s.outputs = static_cast<uint8_t>(fd >= 0 ? (s.outputs | output) : (s.outputs & ~output));
    return posted;
}

bool CLogWriter::SetFile(int fd, bool emptyIfAlone) {
    return SetOutput(Kind::SetFile, kOutputFile, fd, CSockAddrIn(), emptyIfAlone);
}

bool CLogWriter::SetNet(int fd, const CSockAddrIn& server) {
    return SetOutput(Kind::SetNet, kOutputNet, fd, server, false);
}

bool CLogWriter::SetStdErr(int fd) { return SetOutput(Kind::SetStdErr, kOutputStdErr, fd, CSockAddrIn(), false); }

uint8_t CLogWriter::Outputs() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->outputs;
}

bool CLogWriter::Flush(unsigned timeoutMs) {
    State& s = *m_state;
    std::unique_lock lock(s.mutex);
    const uint64_t target = s.tail;
    return s.written.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&s, target] { return s.done >= target || s.exited; }) &&
           s.done >= target;
}

void CLogWriter::Run(std::shared_ptr<State> state) {
    plat::SetCurrentThreadName("LogWriter");
    State& s = *state;
    std::vector<char> payload(kMaxRecordBytes);
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.posted.wait(lock, [&s] { return s.head != s.tail || s.stop; });
        if (s.head == s.tail) break;  // asked to stop, and all is written
        Header header;
        s.CopyOut(s.head, &header, sizeof header);
        s.CopyOut(s.head + sizeof header, payload.data(), header.length);
        s.head += sizeof header + header.length;
        const uint64_t end = s.head;
        lock.unlock();
        s.Apply(header, payload.data());
        lock.lock();
        s.done = end;
        s.written.notify_all();
    }
    lock.unlock();
    s.CloseOwned();
    lock.lock();
    s.exited = true;
    s.written.notify_all();
}
