// How soon the GUI thread answers while the pictures' decode queue works
// through the scan bomb, a progressive JPEG of 6320 x 6320 that a decode on
// the GUI thread would hold it for seconds with: beside the same queue idle
// (the baseline) in the same run. A thread of its own posts a small event to
// the GUI thread every 10 ms and each notes how long it waited; the figures
// are taken over the waits of all runs together: the shortest, the median,
// the 99th percentile and the longest. The goal is a longest wait beside the
// bomb of at most 250 ms, a 99th percentile within a few ms of the
// baseline's.

#include "bench/BenchQt.h"
#include "bench/WaitSpread.h"
#include "tests/support/ScanBomb.h"
#include "ui/JpegDecodeQueue.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto kRun = std::chrono::seconds(3);
constexpr auto kProbePeriod = std::chrono::milliseconds(10);

// The waits of the events a thread of its own posts to the GUI thread, in
// milliseconds; read on the GUI thread once the probe has stopped.
class AnswerProbe {
public:
    AnswerProbe() {
        m_poster = std::thread([this] {
            while (!m_stop.load()) {
                const auto posted = orvbench::Clock::now();
                QMetaObject::invokeMethod(
                    &m_target,
                    [this, posted] {
                        m_waits.push_back(
                            std::chrono::duration<double, std::milli>(orvbench::Clock::now() - posted).count());
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(kProbePeriod);
            }
        });
    }
    ~AnswerProbe() { Stop(); }
    AnswerProbe(const AnswerProbe&) = delete;
    AnswerProbe& operator=(const AnswerProbe&) = delete;

    // No more events; those posted already are handled by the next pump.
    void Stop() {
        m_stop = true;
        if (m_poster.joinable()) m_poster.join();
    }
    const std::vector<double>& Waits() const { return m_waits; }

private:
    QObject m_target;  // on the GUI thread; events still queued go with it
    std::atomic<bool> m_stop{false};
    std::vector<double> m_waits;  // GUI thread only
    std::thread m_poster;
};

QCoreApplication& Application() {
    static int argc = 1;
    static char name[] = "DecodeQueue_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// bombs 0: the queue idles; 1: it decodes one scan bomb after the other,
// each ended by its budget of processor time.
void BM_GuiAnswerBesideTheDecodeQueue(benchmark::State& state) {
    Application();
    const auto bomb = std::make_shared<const std::string>(orvtest::MakeScanBomb(6320, 6320));
    JpegDecodeOptions options;
    options.fitWidth = 160;
    options.fitHeight = 90;
    options.limits.maxScanPasses = 1000;  // only the budget of processor time ends it
    const bool withBombs = state.range(0) != 0;
    char key = 0;
    std::vector<double> waits;
    int decodes = 0;
    for (auto _ : state) {
        JpegDecodeQueue queue(1, "bench-decode");
        bool decoding = false;
        const auto end = orvbench::Clock::now() + kRun;
        AnswerProbe probe;
        orvbench::RunLoopUntil(
            [&] {
                if (withBombs && !decoding && orvbench::Clock::now() < end) {
                    decoding = true;
                    queue.Submit(&key, bomb, options, [&](JpegImage) {
                        decoding = false;
                        ++decodes;
                    });
                }
                return orvbench::Clock::now() >= end && !decoding;
            },
            kRun * 10);
        probe.Stop();
        QCoreApplication::processEvents();
        waits.insert(waits.end(), probe.Waits().begin(), probe.Waits().end());
    }
    if (waits.empty()) {
        state.SkipWithError("no event was answered");
        return;
    }
    orvbench::ReportWaits(state, waits);
    state.counters["decodes"] = static_cast<double>(decodes);
}

}  // namespace

BENCHMARK(BM_GuiAnswerBesideTheDecodeQueue)->ArgName("bombs")->Arg(0)->Arg(1)->Iterations(3)->Unit(
    benchmark::kMillisecond);
BENCHMARK_MAIN();
