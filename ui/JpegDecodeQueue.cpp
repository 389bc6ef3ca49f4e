#include "ui/JpegDecodeQueue.h"

#include "platform/ThreadName.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <utility>
#include <vector>

JpegDecodeQueue::JpegDecodeQueue(unsigned workers, std::string threadName, Decoder decoder)
    : m_workerCount(std::max(1u, workers)),
      m_threadName(std::move(threadName)),
      m_decoder(decoder ? std::move(decoder) : Decoder(DecodeJpegImage)) {}

JpegDecodeQueue::~JpegDecodeQueue() {
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
        m_ready.clear();
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers) worker.join();
    // With no lock held: the waiting jobs' callbacks may hold the last
    // reference of a student.
    m_slots.clear();
}

void JpegDecodeQueue::Submit(const void* key, std::shared_ptr<const std::string> bytes,
                             const JpegDecodeOptions& options, Done done) {
    // A job that waited for this key is let go of after the lock is left:
    // its callback may hold the last reference of a student.
    std::optional<Job> replaced;
    {
        std::lock_guard guard(m_lock);
        Slot& slot = m_slots[key];
        const bool queued = slot.waiting.has_value() && !slot.busy;
        replaced = std::exchange(slot.waiting, Job{std::move(bytes), options, std::move(done), slot.generation});
        if (!queued && !slot.busy) m_ready.push_back(key);
    }
    StartWorkers();
    m_wake.notify_one();
}

void JpegDecodeQueue::Cancel(const void* key) {
    std::optional<Job> cancelled;  // let go of with the lock left, as in Submit
    std::lock_guard guard(m_lock);
    auto found = m_slots.find(key);
    if (found == m_slots.end()) return;
    cancelled = std::exchange(found->second.waiting, std::nullopt);
    ++found->second.generation;
    m_ready.erase(std::remove(m_ready.begin(), m_ready.end(), key), m_ready.end());
    ForgetIfIdle(key);
}

void JpegDecodeQueue::CancelAll() {
    std::vector<Job> cancelled;  // let go of with the lock left, as in Submit
    std::lock_guard guard(m_lock);
    m_ready.clear();
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        if (it->second.waiting) cancelled.push_back(std::move(*std::exchange(it->second.waiting, std::nullopt)));
        if (!it->second.busy) {
            it = m_slots.erase(it);
            continue;
        }
        ++it->second.generation;
        ++it;
    }
}

size_t JpegDecodeQueue::Pending() const {
    std::lock_guard guard(m_lock);
    size_t pending = 0;
    for (const auto& [key, slot] : m_slots) pending += (slot.waiting ? 1 : 0) + (slot.busy ? 1 : 0);
    return pending;
}

// Under m_lock.
void JpegDecodeQueue::ForgetIfIdle(const void* key) {
    auto found = m_slots.find(key);
    if (found != m_slots.end() && !found->second.busy && !found->second.waiting) m_slots.erase(found);
}

void JpegDecodeQueue::StartWorkers() {
    if (!m_workers.empty()) return;
    for (unsigned i = 0; i < m_workerCount; ++i) m_workers.emplace_back([this] { Work(); });
}

void JpegDecodeQueue::Work() {
    plat::SetCurrentThreadName(m_threadName);
    for (;;) {
        const void* key = nullptr;
        Job job;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stop || !m_ready.empty(); });
            if (m_stop) return;
            key = m_ready.front();
            m_ready.pop_front();
            auto found = m_slots.find(key);
            if (found == m_slots.end() || !found->second.waiting) continue;
            Slot& slot = found->second;
            job = std::move(*slot.waiting);
            slot.waiting.reset();
            slot.busy = true;
        }
        JpegImage result;
        try {
            result = m_decoder(*job.bytes, job.options);
        } catch (const std::bad_alloc&) {
            result = JpegImage{QImage(), JpegStatus::TooLarge, "out of memory for the picture"};
        } catch (const std::exception& error) {
            result = JpegImage{QImage(), JpegStatus::Damaged, error.what()};
        }
        job.bytes.reset();
        // Posted under the lock that HandOver takes on the GUI thread, so the
        // decode is ordered before every use of its result also for
        // ThreadSanitizer, which cannot see the lock of Qt's event queue; a
        // GUI thread that takes the event without waiting for its wake-up
        // would otherwise seem to race with the worker.
        std::lock_guard guard(m_lock);
        QMetaObject::invokeMethod(
            &m_context,
            [this, key, generation = job.generation, done = std::move(job.done),
             result = std::move(result)]() mutable { HandOver(key, generation, std::move(done), std::move(result)); },
            Qt::QueuedConnection);
    }
}

// GUI thread: the result is taken, and the key's next picture may be decoded.
void JpegDecodeQueue::HandOver(const void* key, uint64_t generation, Done done, JpegImage result) {
    bool wanted = false;
    {
        std::lock_guard guard(m_lock);
        auto found = m_slots.find(key);
        if (found == m_slots.end()) return;
        Slot& slot = found->second;
        slot.busy = false;
        wanted = slot.generation == generation;
        if (slot.waiting) {
            m_ready.push_back(key);
            m_wake.notify_one();
        } else {
            ForgetIfIdle(key);
        }
    }
    lockcheck::Unlocked("a decoded picture's hand-over");
    if (wanted && done) done(std::move(result));
}
