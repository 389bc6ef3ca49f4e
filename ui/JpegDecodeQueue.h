#pragma once
// The students' pictures decoded on worker threads, so that the GUI thread
// only takes finished images: a picture whose decode takes its whole budget
// of work holds a worker, never the window.
//
// Per key (a student) one decode at a time, and its result waits for the
// GUI thread before the key's next picture is decoded: a picture that comes
// meanwhile waits, and a newer one replaces it. So a student holds at most
// one picture waiting and one decoding or decoded, however fast he sends.
//
// Submit, Cancel and CancelAll are called on the thread that made the queue
// (the GUI thread), and the results are handed over on it.

#include "base/LockDiscipline.h"
#include "ui/JpegImage.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

class JpegDecodeQueue {
public:
    using Done = std::function<void(JpegImage)>;
    using Decoder = std::function<JpegImage(std::string_view bytes, const JpegDecodeOptions& options)>;

    // workers: the threads, started with the first picture and named
    // threadName. decoder: DecodeJpegImage unless a test puts its own.
    JpegDecodeQueue(unsigned workers, std::string threadName, Decoder decoder = {});
    // Waits for the decodes under way (each ends within its budget) and
    // drops every other picture and result.
    ~JpegDecodeQueue();
    JpegDecodeQueue(const JpegDecodeQueue&) = delete;
    JpegDecodeQueue& operator=(const JpegDecodeQueue&) = delete;

    // Decodes bytes for key and hands the result to done on the GUI thread,
    // unless the key is cancelled first. A picture of the key that still
    // waits is replaced (its done never runs).
    void Submit(const void* key, std::shared_ptr<const std::string> bytes, const JpegDecodeOptions& options,
                Done done);
    // The key's waiting picture is dropped, and the result of the one under
    // way is not handed over.
    void Cancel(const void* key);
    // Cancel for every key: the view closes.
    void CancelAll();
    // Pictures waiting, decoding or decoded and not yet handed over.
    size_t Pending() const;

private:
    struct Job {
        std::shared_ptr<const std::string> bytes;
        JpegDecodeOptions options;
        Done done;
        uint64_t generation = 0;
    };
    struct Slot {
        std::optional<Job> waiting;
        // A decode is under way, or its result waits for the GUI thread.
        bool busy = false;
        // Raised by a cancel: a result of an older generation is dropped.
        uint64_t generation = 0;
    };

    void StartWorkers();
    void Work();
    void HandOver(const void* key, uint64_t generation, Done done, JpegImage result);
    void ForgetIfIdle(const void* key);

    const unsigned m_workerCount;
    const std::string m_threadName;
    const Decoder m_decoder;
    // The results are queued to it on the GUI thread; what is still queued
    // when the queue goes is dropped with it.
    QObject m_context;

    // Guards m_slots, m_ready and m_stop; m_wake tells the workers of a
    // ready key or the stop.
    mutable CCheckedMutex m_lock;
    std::condition_variable_any m_wake;
    std::unordered_map<const void*, Slot> m_slots;
    // Keys with a waiting picture and none under way, oldest first.
    std::deque<const void*> m_ready;
    bool m_stop = false;

    std::vector<std::thread> m_workers;  // GUI thread only
};
