// Round trips of small elements between the student server and N clients on
// loopback, beside the same exchange with a plain poll() echo thread, so that
// the ratio of the two holds on a busy machine.

#include "bench/WaitSpread.h"
#include "classroom/KemCmd.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/KemTcpServer.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/ServerConstants.h"
#include "classroom/SrvCmdHandler.h"
#include "tests/support/LoopbackClient.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kElement = R"(<Echo seq="MQ=="/>)";

void Echo(TTcpConn* conn, TKemCmd* cmd, TKemCmdList*) {
    TKemCmd reply;
    reply.Name = "Echo";
    reply.SetAttr("seq", cmd->GetAttr("seq"));
    conn->SendText(reply.GetText(), kSendTimeoutMs);
}

bool ReadExactly(int fd, size_t count) {
    char buffer[256];
    while (count > 0) {
        const ssize_t n = recv(fd, buffer, std::min(count, sizeof buffer), 0);
        if (n <= 0) return false;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Every client sends one element, then every client reads its answer.
void RunRounds(benchmark::State& state, const std::vector<int>& clients) {
    for (auto _ : state) {
        for (int fd : clients) send(fd, kElement.data(), kElement.size(), MSG_NOSIGNAL);
        for (int fd : clients) {
            if (!ReadExactly(fd, kElement.size())) {
                state.SkipWithError("connection lost");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(clients.size()));
}

void BM_StudentServer(benchmark::State& state) {
    CMainThreadInvoker invoker;
    TKemCmdHandler table;
    table.AddHandler("Echo", Echo);
    auto* server = new TKemTcpServer(0, invoker, &table);
    if (!server->ListenAny(TTcpServerThread::SystemBacklog())) {
        state.SkipWithError("listen failed");
        server->Release();
        return;
    }
    // Every client comes from 127.0.0.1 and none logs on: the caps on
    // connections that wait to log on, meant for a classroom's PCs, would
    // refuse most of them.
    server->SetMaxPendingPerAddress(static_cast<size_t>(state.range(0)));
    server->SetMaxPending(static_cast<size_t>(state.range(0)));
    std::vector<int> clients;
    for (int i = 0; i < state.range(0); ++i) clients.push_back(ConnectLoopback(server->GetPort()));
    RunRounds(state, clients);
    for (int fd : clients) close(fd);
    server->Stop();
    invoker.Pump();
    server->Release();
}

// The baseline: one thread, one poll, bytes echoed without parsing.
void BM_PlainEcho(benchmark::State& state) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 64);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> clients;
    std::vector<int> served;
    for (int i = 0; i < state.range(0); ++i) {
        clients.push_back(ConnectLoopback(ntohs(address.sin_port)));
        served.push_back(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    }
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        std::vector<pollfd> set;
        for (int fd : served) set.push_back({fd, POLLIN, 0});
        char buffer[66560];
        while (!stop.load()) {
            if (poll(set.data(), set.size(), 50) <= 0) continue;
            for (pollfd& entry : set) {
                if ((entry.revents & POLLIN) == 0) continue;
                const ssize_t n = recv(entry.fd, buffer, sizeof buffer, 0);
                if (n > 0) send(entry.fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
            }
        }
    });
    RunRounds(state, clients);
    stop = true;
    echo.join();
    for (int fd : clients) close(fd);
    for (int fd : served) close(fd);
    close(listener);
}


// A peer that sends pings as fast as the console takes them and never reads
// its answers, connecting again whenever the console has closed it.
class Flooder {
public:
    explicit Flooder(uint16_t port) : m_port(port), m_thread([this] { Run(); }) {}
    ~Flooder() {
        m_stop = true;
        m_thread.join();
    }
    int Connections() const { return m_connections.load(); }

private:
    void Run() {
        std::string pings;
        for (int i = 0; i < 4096; ++i) pings += "<Ping />";
        while (!m_stop.load()) {
            const int fd = ConnectLoopback(m_port, 4096);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            ++m_connections;
            size_t offset = 0;
            while (!m_stop.load()) {
                const ssize_t n =
                    send(fd, pings.data() + offset, pings.size() - offset, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0) {
                    offset = (offset + static_cast<size_t>(n)) % pings.size();
                } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                } else {
                    break;  // closed by the console: connect again
                }
            }
            close(fd);
        }
    }

    const uint16_t m_port;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// How long an honest student waits for its Pong, beside an idle console
// (stalled 0, the baseline) and beside a student that floods pings and never
// reads (stalled 1). Pings go out every 2 ms for two seconds a run, so that
// each run sees the flooder fill its queue, be closed after the send
// time-out and come back. The figures are taken over the waits of all runs
// together: the median, the 99th percentile and the longest; the goal is a
// 99th percentile beside the flooder of at most 1 ms.
void BM_AnswerBesideAStudentThatNeverReads(benchmark::State& state) {
    constexpr auto kRun = std::chrono::seconds(2);
    CMainThreadInvoker invoker;
    TKemCmdHandler table;
    table.AddHandler("Ping", SrvPingHandler);
    auto* server = new TKemTcpServer(0, invoker, &table);
    if (!server->ListenAny(TTcpServerThread::SystemBacklog())) {
        state.SkipWithError("listen failed");
        server->Release();
        return;
    }
    const int honest = ConnectLoopback(server->GetPort());
    std::unique_ptr<Flooder> flooder;
    if (state.range(0) != 0) {
        flooder = std::make_unique<Flooder>(server->GetPort());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its queue fills
    }
    const std::string ping = "<Ping />";
    std::vector<double> waits;
    std::vector<double> runP99;
    for (auto _ : state) {
        std::vector<double> run;
        const auto end = std::chrono::steady_clock::now() + kRun;
        while (std::chrono::steady_clock::now() < end) {
            const auto start = std::chrono::steady_clock::now();
            if (send(honest, ping.data(), ping.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ping.size()) ||
                !ReadExactly(honest, 8)) {
                state.SkipWithError("the honest student lost its connection");
                break;
            }
            run.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        waits.insert(waits.end(), run.begin(), run.end());
        std::sort(run.begin(), run.end());
        runP99.push_back(orvbench::Quantile(run, 0.99));
    }
    if (!waits.empty()) {
        std::sort(waits.begin(), waits.end());
        std::sort(runP99.begin(), runP99.end());
        state.counters["p50_ms"] = orvbench::Quantile(waits, 0.5);
        state.counters["p99_ms"] = orvbench::Quantile(waits, 0.99);
        state.counters["max_ms"] = waits.back();
        // How much the 99th percentile moves from run to run.
        state.counters["run_p99_min_ms"] = runP99.front();
        state.counters["run_p99_max_ms"] = runP99.back();
        state.counters["answers"] = static_cast<double>(waits.size());
        if (flooder) state.counters["flooder_connections"] = flooder->Connections();
    }
    flooder.reset();
    close(honest);
    server->Stop();
    invoker.Pump();
    server->Release();
}

}  // namespace

BENCHMARK(BM_PlainEcho)->Arg(1)->Arg(10)->Arg(50)->UseRealTime();
BENCHMARK(BM_StudentServer)->Arg(1)->Arg(10)->Arg(50)->UseRealTime();
BENCHMARK(BM_AnswerBesideAStudentThatNeverReads)->ArgName("stalled")->Arg(0)->Arg(1)->Iterations(5)->Unit(
    benchmark::kMillisecond);
BENCHMARK_MAIN();
