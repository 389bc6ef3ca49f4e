// A whole class logging on at once: 60 student PCs connect to the running
// student server with the real log-on handlers at the same moment (their
// threads started beforehand, waiting at a start line), timed until the last
// of them holds its greeting and its locks. Beside it, in the same
// iteration and with the same kind of clients, the floor of the machine: 60
// bare connects to a plain poll() echo server with one round trip each. The
// ratio of the two holds on a busy machine where the absolute times do not.
//
// A second storm runs while a teacher's question about an unknown student is
// open (the main thread does not come back from it during the storm), which
// must hold up nobody else.
//
// The program moves into a network namespace of its own when it may (run
// as root), so that the kernel's listen-queue overflow counter counts its
// own connections alone.

#include "classroom/KemTcpServer.h"
#include "classroom/MainThreadInvoker.h"
#include "tests/support/NetworkNamespace.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"
#include "tests/support/StormClass.h"
#include "tests/support/StormClients.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kStudents = 60;
constexpr auto kStormLimit = 60s;
bool g_ownNamespace = false;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// One poll() thread that accepts and echoes, listening with the system's
// longest queue, as the student server does.
class EchoServer {
public:
    EchoServer() {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        m_ok = m_listener >= 0 && bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               listen(m_listener, TTcpServerThread::SystemBacklog()) == 0 &&
               getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~EchoServer() {
        m_stop = true;
        m_thread.join();
        if (m_listener >= 0) close(m_listener);
    }
    bool Ok() const { return m_ok; }
    uint16_t Port() const { return m_port; }

private:
    void Run() {
        std::vector<pollfd> set{{m_listener, POLLIN, 0}};
        char buffer[256];
        while (!m_stop.load()) {
            if (poll(set.data(), set.size(), 5) <= 0) continue;
            const size_t count = set.size();
            for (size_t i = 0; i < count; ++i) {
                if ((set[i].revents & POLLIN) == 0) continue;
                if (i == 0) {
                    for (int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0;
                         fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC))
                        set.push_back({fd, POLLIN, 0});
                    continue;
                }
                const ssize_t n = recv(set[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) send(set[i].fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
            }
        }
        for (size_t i = 1; i < set.size(); ++i) close(set[i].fd);
    }

    int m_listener = -1;
    bool m_ok = false;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Seconds of 60 bare connects with one round trip each; negative on failure.
double RunBareConnects() {
    EchoServer echo;
    if (!echo.Ok()) return -1;
    StormClients clients(kStudents, echo.Port());
    const Clock::time_point start = clients.Go();
    if (!clients.Wait(kStormLimit) || clients.Done() != kStudents) return -1;
    return Seconds(start, clients.LastDone());
}

struct Storm {
    double seconds = -1;  // negative on failure
    long overflows = 0;
};

// withQuestion: a student whose names are on no list logs on first, and the
// teacher's question about it stays unanswered until the storm is over.
Storm RunStorm(StormClass& cls, bool withQuestion) {
    cls.MakeList();
    Storm storm;
    ServerFixture server;
    StormClass::RegisterHandlers(server.Table());
    if (!server.Start()) return storm;
    std::unique_ptr<SimulatedStudent> stranger;
    if (withQuestion) {
        StudentIdentity id;
        id.pc = "FREMD-PC";
        id.name = "Fremd";
        id.vorname = "Fritz";
        stranger = std::make_unique<SimulatedStudent>(id);
        if (!stranger->Connect(server.Port())) return storm;
        for (int i = 0; i < 10000 && server.Invoker().Pending() == 0; ++i) std::this_thread::sleep_for(1ms);
        if (server.Invoker().Pending() == 0) return storm;
    }
    const long overflowsBefore = ListenOverflows();
    bool complete = false;
    {
        StormClients clients(cls.Identities(), server.Port());
        const Clock::time_point start = clients.Go();
        complete = clients.Wait(kStormLimit) && clients.Done() == kStudents;
        storm.seconds = Seconds(start, clients.LastDone());
        storm.overflows = ListenOverflows() - overflowsBefore;
        complete = complete && cls.LoggedOnRows() == kStudents;
        // The teacher answers only now: the stranger is still asked about.
        if (withQuestion) {
            complete = complete && stranger->Count("Identify") == 0;
            cls.boxes().Answer(kIdYes);
            complete = complete && server.PumpUntil([&] { return stranger->Count("SetBlock") > 0; }, 10s);
        }
    }
    if (!complete) storm.seconds = -1;
    stranger.reset();
    server.Stop();
    return storm;
}

void BM_LogonStorm(benchmark::State& state) {
    const bool withQuestion = state.range(0) != 0;
    StormClass cls(kStudents);
    if (!cls.Open()) {
        cls.Close();
        state.SkipWithError("class set-up failed");
        return;
    }
    double logon = 0;
    double bare = 0;
    long overflows = 0;
    for (auto _ : state) {
        const double baseline = RunBareConnects();
        const Storm storm = RunStorm(cls, withQuestion);
        if (baseline < 0 || storm.seconds < 0) {
            state.SkipWithError(baseline < 0 ? "baseline failed" : "log-on storm failed");
            break;
        }
        state.SetIterationTime(storm.seconds);
        logon += storm.seconds;
        bare += baseline;
        overflows += storm.overflows;
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && bare > 0) {
        state.counters["logon_ms"] = logon / n * 1000;
        state.counters["bare_ms"] = bare / n * 1000;
        state.counters["ratio"] = logon / bare;
        state.counters["listen_overflows"] = static_cast<double>(overflows);
        state.counters["own_netns"] = g_ownNamespace ? 1 : 0;
    }
    cls.Close();
}

}  // namespace

// A fixed number of storms: each costs its set-up and tear-down beside the
// few milliseconds timed, so a minimum time would make the run long and
// its length unforeseeable.
BENCHMARK(BM_LogonStorm)->ArgName("question")->Arg(0)->Arg(1)->UseManualTime()->Iterations(15)->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Before any thread exists.
    g_ownNamespace = EnterOwnNetworkNamespace();
    if (!g_ownNamespace) std::fprintf(stderr, "no network namespace of its own: overflows count the machine's\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
