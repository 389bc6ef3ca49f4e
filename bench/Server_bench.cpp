// Round trips of small elements between the student server and N clients on
// loopback, beside the same exchange with a plain poll() echo thread, so that
// the ratio of the two holds on a busy machine.

#include "classroom/KemCmd.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/KemTcpServer.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/ServerConstants.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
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

int ConnectTo(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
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
    std::vector<int> clients;
    for (int i = 0; i < state.range(0); ++i) clients.push_back(ConnectTo(server->GetPort()));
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
        clients.push_back(ConnectTo(ntohs(address.sin_port)));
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

}  // namespace

BENCHMARK(BM_PlainEcho)->Arg(1)->Arg(10)->Arg(50)->UseRealTime();
BENCHMARK(BM_StudentServer)->Arg(1)->Arg(10)->Arg(50)->UseRealTime();
BENCHMARK_MAIN();
