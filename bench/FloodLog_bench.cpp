// How long a logged-on student waits for his Pong beside waves of
// connections that never log on: 512 addresses, each holding one idle
// connection until the log-on time closes it and dialling again at once, so
// that hundreds are closed and made in one turn of the server. What the
// waves make the server log costs it the rationing, the formatting and the
// queueing of the lines for the log's own writer. Each wave runs with the log off, with the
// log file at its shipped severities and with the debug lines on; beside
// them, in the same run, the same Pong with no wave (the baseline), with
// the log off and on. The figures are taken over the waits of all runs of a
// case together: the shortest, the median, the 99th percentile and the
// longest.
//
// One more case writes the log, with the debug lines, to a pipe whose reader
// has stopped (a log on a network home that hangs): the log's own writer
// waits in its write for the whole run, and the student must not.
//
// The log-on time is cut to a second and a half, so that each run of three
// seconds sees two waves (the console's own thirty seconds would make a
// wave a run of a minute).

#include "bench/WaitSpread.h"
#include "classroom/KemTcpServer.h"
#include "classroom/ServerConstants.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/RedialFlood.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/StalledLogPipe.h"
#include "tests/support/StormClass.h"
#include "tests/support/StudentWire.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kRun = 3s;
constexpr auto kPingEvery = 5ms;
constexpr int64_t kLogonTimeMs = 1500;
constexpr int kWaitLimitMs = 30000;

enum LogKind : int64_t { kLogOff, kLogFile, kLogFileDebug, kLogStalledPipe };

// Reads from fd until an element of that name came; false when the
// connection ended or nothing came within the limit.
bool ReadUntil(int fd, WireReader& reader, const std::string& name) {
    for (;;) {
        while (std::optional<WireElement> element = reader.Next()) {
            if (element->name == name) return true;
        }
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, kWaitLimitMs) != 1) return false;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        reader.Feed(buffer, static_cast<size_t>(n));
    }
}

// A member of the class, logged on with the console's own log-on, on a
// plain socket so that nothing but the wire stands between the ping and
// its answer.
class Student {
public:
    Student(const StudentIdentity& id, uint16_t port) : m_fd(ConnectLoopback(port)) {
        const std::string identify = WriteWireElement(
            "Identify", {{"pc", id.pc}, {"user", id.user}, {"name", id.name}, {"vorname", id.vorname}});
        m_in = m_fd >= 0 && Send(identify) && ReadUntil(m_fd, m_reader, "SetBlock");
    }
    ~Student() {
        if (m_fd >= 0) close(m_fd);
    }
    Student(const Student&) = delete;
    Student& operator=(const Student&) = delete;

    bool IsIn() const { return m_in; }
    // Milliseconds from the ping to its Pong; negative when none came.
    double Ping() {
        const Clock::time_point sent = Clock::now();
        if (!Send(m_ping) || !ReadUntil(m_fd, m_reader, "Pong")) return -1;
        return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    }

private:
    bool Send(const std::string& text) {
        return send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }

    const int m_fd;
    const std::string m_ping = WriteWireElement("Ping");
    WireReader m_reader;
    bool m_in = false;
};

void BM_PongBesideWaves(benchmark::State& state) {
    const bool waves = state.range(0) != 0;
    const auto logKind = static_cast<LogKind>(state.range(1));
    StormClass cls(1);
    if (!cls.Open()) {
        cls.Close();
        state.SkipWithError("class set-up failed");
        return;
    }
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<StalledLogPipe> stalled;
    if (logKind == kLogStalledPipe) {
        stalled = std::make_unique<StalledLogPipe>(true);
        stalled->Stop();
    } else if (logKind != kLogOff) {
        log = std::make_unique<LogCapture>(logKind == kLogFileDebug ? LogCapture::Output::FileDebug
                                                                    : LogCapture::Output::File);
    }
    std::vector<double> waits;
    uint64_t redials = 0;
    {
        ServerFixture server;
        // The console's own bounds, not the fixture's.
        server.Server().SetMaxPendingPerAddress(0);
        server.Server().SetMaxPending(kMaxPendingConnections);
        server.Server().SetLogonTimeoutMs(kLogonTimeMs);
        StormClass::RegisterHandlers(server.Table());
        const bool listening = server.Start();
        Student student(cls.Identity(0), server.Port());
        std::unique_ptr<RedialFlood> hostile;
        if (waves) {
            std::vector<std::string> sources;
            for (int i = 0; i < static_cast<int>(kMaxPendingConnections); ++i)
                sources.push_back(RedialFlood::Address(i));
            hostile = std::make_unique<RedialFlood>(server.Port(), sources);
        }
        if (!listening || !student.IsIn()) state.SkipWithError("the student did not log on");
        for (auto _ : state) {
            const Clock::time_point end = Clock::now() + kRun;
            while (Clock::now() < end) {
                const double wait = student.Ping();
                if (wait < 0) {
                    state.SkipWithError("the student got no answer");
                    break;
                }
                waits.push_back(wait);
                std::this_thread::sleep_for(kPingEvery);
            }
        }
        if (hostile) redials = hostile->Redials();
        hostile.reset();
        server.Stop();
    }
    orvbench::ReportWaits(state, waits);
    if (!waits.empty()) state.counters["redials"] = static_cast<double>(redials);
    log.reset();
    stalled.reset();
    cls.Close();
}

}  // namespace

// The baseline first: no waves, the log off and on; then the waves with the
// log off, the log file, the log file with the debug lines, and the log on a
// pipe that stalls.
BENCHMARK(BM_PongBesideWaves)
    ->ArgNames({"waves", "log"})
    ->Args({0, kLogOff})
    ->Args({0, kLogFileDebug})
    ->Args({1, kLogOff})
    ->Args({1, kLogFile})
    ->Args({1, kLogFileDebug})
    ->Args({1, kLogStalledPipe})
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
