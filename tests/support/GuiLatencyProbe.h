#pragma once
// Measures how soon the GUI thread handles what is posted to it: a thread
// of its own posts a small event every period and the GUI thread notes, for
// each, how long it waited. A GUI thread that decodes a picture or waits for
// a peer shows as one long wait. Made and read on the GUI thread, which must
// run its events (a test's pump) for the probes to be handled.

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace orvtest {

class GuiLatencyProbe {
public:
    explicit GuiLatencyProbe(std::chrono::milliseconds period = std::chrono::milliseconds(10)) {
        m_poster = std::thread([this, period] {
            while (!m_stop.load()) {
                const auto posted = std::chrono::steady_clock::now();
                QMetaObject::invokeMethod(
                    &m_target, [this, posted] { Note(std::chrono::steady_clock::now() - posted); },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(period);
            }
        });
    }
    ~GuiLatencyProbe() { Stop(); }
    GuiLatencyProbe(const GuiLatencyProbe&) = delete;
    GuiLatencyProbe& operator=(const GuiLatencyProbe&) = delete;

    // No more probes; those posted already are handled by the next pump.
    void Stop() {
        m_stop = true;
        if (m_poster.joinable()) m_poster.join();
    }

    // The longest wait of the probes handled so far, and how many there were.
    std::chrono::milliseconds MaxLatency() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(m_maxNs.load()));
    }
    int Handled() const { return m_handled.load(); }

private:
    void Note(std::chrono::steady_clock::duration waited) {
        const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count();
        m_maxNs = std::max(m_maxNs.load(), ns);
        ++m_handled;
    }

    QObject m_target;  // on the GUI thread; probes still queued go with it
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_maxNs{0};
    std::atomic<int> m_handled{0};
    std::thread m_poster;
};

}  // namespace orvtest
