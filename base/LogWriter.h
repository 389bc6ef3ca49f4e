#pragma once
// The log's own writer: a thread that writes the records to the outputs, so
// that no thread that logs ever waits for a disk, a pipe or a socket. A log
// file on a network home that hangs, or a card that stalls, would otherwise
// stop the server thread in its write, and with it every student.
//
// Records wait in one bounded queue, in the order they were posted, and are
// written one at a time, each written through before the next. A record
// that finds the queue full is dropped and counted; the count goes out as a
// line of its own as soon as there is room again (PostDroppedLine). The
// outputs are handed to the writer through the same queue, so a record goes
// to the outputs open when it was posted, and a marker posted before an
// output is closed is written to it before it closes.
//
// Nothing here logs, throws or waits for the writer, but Flush and the
// destructor, which wait a bounded time.

#include "base/LockDiscipline.h"
#include "base/SockAddr.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>

class CLogWriter {
public:
    enum Output : uint8_t {
        kOutputNet = 1,
        kOutputFile = 2,
        kOutputStdErr = 4,
    };
    // About ten thousand lines of a hundred bytes; a flood of records beyond
    // it while the writer is held up is counted, not kept.
    static constexpr size_t kQueueBytes = size_t{1} << 20;
    // The longest record taken.
    static constexpr size_t kMaxRecordBytes = 8192;
    // How long the destructor waits for what is queued to be written.
    static constexpr unsigned kCloseDrainMs = 2000;

    CLogWriter();
    // Writes what waits, for at most kCloseDrainMs. A writer held up longer
    // (a disk that does not come back) is left to end on its own: it closes
    // its outputs when its last write returns.
    ~CLogWriter();
    CLogWriter(const CLogWriter&) = delete;
    CLogWriter& operator=(const CLogWriter&) = delete;

    // Queues a record for the outputs open now, of those in outputs; false
    // when it was dropped (no output open, too long, or the queue full,
    // which counts it).
    bool Post(const char* bytes, size_t length, uint8_t outputs = kOutputNet | kOutputFile | kOutputStdErr);
    // Records dropped for a full queue and not yet said in a line.
    uint64_t DroppedUnsaid() const;
    // Records dropped for a full queue since the writer was made.
    uint64_t Dropped() const;
    // Queues the line that says that counted records were dropped, when it
    // fits; the count of unsaid drops then goes down by counted.
    void PostDroppedLine(const char* bytes, size_t length, uint64_t counted);

    // Hand the outputs to the writer, in order with the records: records
    // posted before go to the output before, those posted after to the new
    // one. The file and the socket become the writer's, which closes them
    // when they are replaced; standard error is only written. -1: none.
    // False when the queue had no room even for the hand-over: the output
    // was not taken (and the caller still owns the descriptor). A file
    // holds a shared lock (flock); with emptyIfAlone, just opened, it is
    // emptied as the writer takes it, after what was queued for the file
    // before, when its lock can be made exclusive: no other program has it.
    bool SetFile(int fd, bool emptyIfAlone = false);
    bool SetNet(int fd, const CSockAddrIn& server);
    bool SetStdErr(int fd);
    // The outputs that records posted now go to.
    uint8_t Outputs() const;

    // Waits until everything posted before the call has been written, at
    // most timeoutMs; false when it had not been by then.
    bool Flush(unsigned timeoutMs);

private:
    struct State;
    enum class Kind : uint8_t;

    // Under the state's mutex.
    bool PostEntry(Kind kind, const void* payload, size_t length, uint8_t outputs, bool mayUseReserve);
    void StartIfNeeded();
    bool SetOutput(Kind kind, Output output, int fd, const CSockAddrIn& server, bool emptyIfAlone);
    // The writer thread's body; it holds the state for as long as it runs.
    static void Run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};
