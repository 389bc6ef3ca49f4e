#pragma once
// Whether the GUI thread stays free while pictures decode, told by an order
// of events instead of a clock: a decoder that wraps the real one and, at
// each call, posts an event to the GUI thread and waits for the GUI thread
// to answer it before it decodes. A decode on the GUI thread cannot do that
// (it is counted apart), and a GUI thread that waits for a decode under way
// never answers: the call's wait then ends after a time-out far beyond any
// loaded machine's answer and is counted as unanswered. So a test holds the
// counts to the bound, not the milliseconds the GUI thread took; how fast it
// answers is measured in the benchmarks.
//
// Made on the GUI thread, which must run its events (a test's pump) while
// pictures decode. Stop before anything on the GUI thread waits for the
// decodes to end (the decode queue's destructor), so that a call under way
// does not wait for an answer that cannot come.

#include "ui/JpegDecodeQueue.h"
#include "ui/JpegImage.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace orvtest {

class GuiFreeDuringDecodes {
public:
    GuiFreeDuringDecodes() = default;
    GuiFreeDuringDecodes(const GuiFreeDuringDecodes&) = delete;
    GuiFreeDuringDecodes& operator=(const GuiFreeDuringDecodes&) = delete;

    // The decoder for a queue or a view: inner, after the GUI thread has
    // answered. The check must outlive the queue.
    JpegDecodeQueue::Decoder Wrap(JpegDecodeQueue::Decoder inner = DecodeWhole) {
        return [this, inner = std::move(inner)](std::string_view bytes, const JpegDecodeOptions& options) {
            AskTheGuiThread();
            return inner(bytes, options);
        };
    }

    // Calls that wait from now on do not wait, nor those waiting now.
    void Stop() {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->stopped = true;
        }
        m_state->changed.notify_all();
    }

    // Calls whose question the GUI thread answered before their decode.
    int Answered() const { return Count(&State::answered); }
    // Calls whose question the GUI thread did not answer within the time-out.
    int Unanswered() const { return Count(&State::unanswered); }
    // Calls made on the GUI thread itself.
    int OnGuiThread() const { return Count(&State::onGuiThread); }

private:
    // Far beyond the GUI thread's answer on any loaded machine.
    static constexpr std::chrono::seconds kAnswerAtMost{30};

    struct State {
        std::mutex mutex;  // guards everything below
        std::condition_variable changed;
        bool stopped = false;
        int asked = 0;     // questions posted
        int answers = 0;   // questions the GUI thread answered
        int answered = 0;
        int unanswered = 0;
        int onGuiThread = 0;
    };

    static JpegImage DecodeWhole(std::string_view bytes, const JpegDecodeOptions& options) {
        return DecodeJpegImage(bytes, options);
    }

    int Count(int State::*field) const {
        std::lock_guard lock(m_state->mutex);
        return (*m_state).*field;
    }

    void AskTheGuiThread() {
        int question = 0;
        {
            std::lock_guard lock(m_state->mutex);
            if (std::this_thread::get_id() == m_gui) {
                ++m_state->onGuiThread;
                return;
            }
            if (m_state->stopped) return;
            question = ++m_state->asked;
        }
        // The answer holds the state, not the check: it may run after a call
        // that gave up waiting, or be dropped with the target.
        QMetaObject::invokeMethod(
            &m_target,
            [state = m_state, question] {
                {
                    std::lock_guard lock(state->mutex);
                    state->answers = std::max(state->answers, question);
                }
                state->changed.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait_for(lock, kAnswerAtMost,
                                  [&] { return m_state->answers >= question || m_state->stopped; });
        if (m_state->answers >= question) {
            ++m_state->answered;
        } else if (!m_state->stopped) {
            ++m_state->unanswered;
        }
    }

    const std::thread::id m_gui = std::this_thread::get_id();
    QObject m_target;  // on the GUI thread; answers still queued go with it
    const std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace orvtest
