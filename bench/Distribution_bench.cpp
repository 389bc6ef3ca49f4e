// Distributes one 50 MB file to 30 students through the real student server,
// file-transfer handlers and distribution entry (which packs the file first,
// as the console does with any file that is not compressed already), beside
// a plain TCP copy of the same bytes to 30 receivers in the same run, so that
// the figures hold on a busy machine. Two runs:
//  - raw loopback: what one serving thread can do on this machine;
//  - a shaped 1 Gbit/s link, which is what a classroom has: the same in a
//    network namespace of the benchmark's own child process, with a token
//    bucket of 1 Gbit/s on its loopback (nothing machine-wide changes). It is
//    skipped, with the reason, where namespaces or tc are not available.
// "share" is the plain copy's time over ours (the throughput share, Base64's
// 4/3 makes 0.75 the ceiling); "share_sending" leaves the packing out.
//
// The students here are lean: they answer each WriteFile block with the
// ReadFile that asks for the next one and throw the data away undecoded, as
// the plain receivers do. The test suite's SimulatedStudent keeps every element it
// receives and reopens the target file for every block, which would measure
// the simulated PC rather than the console (and hold 1.5 GB).

#include "bench/LeanStudents.h"
#include "classroom/DistributionPackage.h"
#include "classroom/FileExchange.h"
#include "classroom/KemCmd.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemUser.h"
#include "classroom/KemUserList.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/StudentWire.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = 50 * 1024 * 1024;
// On the shaped link 30 x 50 MB would take 13 s for the plain copy alone.
constexpr size_t kShapedFileBytes = 20 * 1024 * 1024;
constexpr const char* kShapedChildFlag = "--shaped-child";
constexpr int kStudents = 30;
constexpr auto kTransferTimeout = std::chrono::minutes(5);

double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the packing step of a distribution.
struct PackingClock : IExchangeSteps {
    std::chrono::steady_clock::time_point begin;
    double seconds = 0;
    void BeginStep(TExchangeStep step) override {
        if (step == TExchangeStep::Packing) begin = std::chrono::steady_clock::now();
    }
    void EndStep(TExchangeStep step) override {
        if (step == TExchangeStep::Packing) seconds = Seconds(begin);
    }
};

// What one distribution and its plain copy took.
struct Figures {
    double plain = 0;
    double ours = 0;  // packing included
    double pack = 0;
    bool receivedAll = false;
};

// The console side: server, handlers, student list and the file to hand out.
struct Console {
    explicit Console(size_t fileBytes) : fileBytes(fileBytes) {}

    size_t fileBytes;
    fs::path folder;
    fs::path file;
    CKemUserList* previousList = nullptr;
    CKemUserList* list = nullptr;
    std::unique_ptr<ServerFixture> server;
    std::vector<std::unique_ptr<orvbench::LeanStudent>> students;
    std::string bytes;
    uint64_t packageBytes = 0;

    bool Start() {
        char pattern[] = "/tmp/orv_distbench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return false;
        folder = pattern;
        file = folder / "aufgabe.bin";
        std::mt19937_64 random(1);
        bytes.resize(fileBytes);
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const uint64_t v = random();
            std::memcpy(&bytes[i], &v, 8);
        }
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

        previousList = glbKemUserList;
        list = NewStudentList();
        glbKemUserList = list;
        server = std::make_unique<ServerFixture>();
        server->UseStudentHandlers();
        if (!server->Start()) return false;
        for (int i = 1; i <= kStudents; ++i) {
            students.push_back(std::make_unique<orvbench::LeanStudent>(i));
            if (!students.back()->Connect(server->Port())) return false;
        }
        return server->PumpUntil([&] { return list->CountLoggedOn() == kStudents; });
    }

    // One distribution to every student, as the files tab starts it; false
    // on a time-out.
    bool Distribute(double& packSeconds) {
        PackingClock clock;
        const TExchangeOutcome outcome = DistributeFiles(*list, {"Datei: " + file.string()}, &clock);
        packSeconds = clock.seconds;
        if (outcome.result != TExchangeResult::Started || outcome.count != kStudents) return false;
        std::error_code error;
        packageBytes = fs::file_size(outcome.path, error);
        return server->PumpUntil([&] { return list->CountTransferRunning() == 0; },
                                 std::chrono::duration_cast<std::chrono::milliseconds>(kTransferTimeout));
    }

    uint64_t Received() const {
        uint64_t received = 0;
        for (const auto& student : students) received += student->Received();
        return received;
    }

    ~Console() {
        students.clear();
        if (server) server->Stop();
        server.reset();
        delete list;
        glbKemUserList = previousList;
        DeleteDistributionPackage();
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
};


// The plain copy, then the distribution; false (with why) on a failure.
bool Measure(Console& console, Figures& figures, std::string& why) {
    const uint64_t before = console.Received();
    auto start = std::chrono::steady_clock::now();
    if (!orvbench::PlainCopy(console.bytes, kStudents)) {
        why = "plain copy failed";
        return false;
    }
    figures.plain = Seconds(start);
    start = std::chrono::steady_clock::now();
    if (!console.Distribute(figures.pack)) {
        why = "distribution did not end in time";
        return false;
    }
    figures.ours = Seconds(start);
    figures.receivedAll = console.Received() - before == console.packageBytes * kStudents;
    return true;
}

void SetCounters(benchmark::State& state, const Figures& sum, double iterations, size_t fileBytes, bool receivedAll) {
    state.counters["students"] = kStudents;
    state.counters["file_MB"] = static_cast<double>(fileBytes) / (1024 * 1024);
    state.counters["ours_s"] = sum.ours / iterations;
    state.counters["pack_s"] = sum.pack / iterations;
    state.counters["plain_s"] = sum.plain / iterations;
    state.counters["ratio"] = sum.ours / sum.plain;
    state.counters["share"] = sum.plain / sum.ours;
    state.counters["share_sending"] = sum.plain / (sum.ours - sum.pack);
    state.counters["received_ok"] = receivedAll ? 1 : 0;
    state.SetBytesProcessed(static_cast<int64_t>(fileBytes) * kStudents * state.iterations());
}

void BM_Distribution(benchmark::State& state) {
    Console console(kFileBytes);
    if (!console.Start()) {
        state.SkipWithError("the console could not start or the students did not log on");
        return;
    }
    Figures sum;
    bool receivedAll = true;
    for (auto _ : state) {
        Figures figures;
        std::string why;
        if (!Measure(console, figures, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        sum.plain += figures.plain;
        sum.ours += figures.ours;
        sum.pack += figures.pack;
        receivedAll = receivedAll && figures.receivedAll;
        state.SetIterationTime(figures.ours);
    }
    SetCounters(state, sum, static_cast<double>(state.iterations()), kFileBytes, receivedAll);
}

// Runs a program to its end; true when it exited with 0.
bool RunTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The child of the shaped run: a network namespace of its own (only its
// loopback, which is brought up and limited to 1 Gbit/s), one distribution
// and its plain copy, the figures on standard output. A line "skip=" says
// why the run cannot be made here.
int ShapedChild() {
    if (unshare(CLONE_NEWNET) != 0) {
        std::printf("skip=no network namespace of its own (unshare: %s)\n", std::strerror(errno));
        return 0;
    }
    if (!RunTool({"ip", "link", "set", "lo", "up"})) {
        std::printf("skip=the namespace's loopback could not be brought up (ip)\n");
        return 0;
    }
    if (!RunTool({"tc", "qdisc", "add", "dev", "lo", "root", "tbf", "rate", "1gbit", "burst", "256kb", "latency",
                  "10ms"})) {
        std::printf("skip=no 1 Gbit/s token bucket on the loopback (tc from iproute2)\n");
        return 0;
    }
    Console console(kShapedFileBytes);
    if (!console.Start()) {
        std::printf("error=the console could not start or the students did not log on\n");
        return 1;
    }
    Figures figures;
    std::string why;
    if (!Measure(console, figures, why)) {
        std::printf("error=%s\n", why.c_str());
        return 1;
    }
    std::printf("plain=%.6f ours=%.6f pack=%.6f received=%d\n", figures.plain, figures.ours, figures.pack,
                figures.receivedAll ? 1 : 0);
    return 0;
}

// Runs this program as the shaped run's child; its standard output.
bool RunShapedChild(std::string& output) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    char self[] = "/proc/self/exe";
    std::string flag = kShapedChildFlag;
    char* argv[] = {self, flag.data(), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (error != 0) {
        close(pipeFds[0]);
        return false;
    }
    char buffer[512];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status);
}

void BM_DistributionShaped(benchmark::State& state) {
    Figures sum;
    bool receivedAll = true;
    for (auto _ : state) {
        std::string output;
        if (!RunShapedChild(output)) {
            state.SkipWithError("the shaped run's child could not be run");
            return;
        }
        for (const char* word : {"skip=", "error="}) {
            const size_t at = output.find(word);
            if (at == std::string::npos) continue;
            const std::string reason = output.substr(at + std::strlen(word), output.find('\n', at) - at - std::strlen(word));
            std::fprintf(stderr, "shaped run skipped: %s\n", reason.c_str());
            state.SkipWithError(reason.c_str());
            return;
        }
        Figures figures;
        int received = 0;
        if (std::sscanf(output.c_str(), "plain=%lf ours=%lf pack=%lf received=%d", &figures.plain, &figures.ours,
                        &figures.pack, &received) != 4) {
            state.SkipWithError("the shaped run's child gave no figures");
            return;
        }
        sum.plain += figures.plain;
        sum.ours += figures.ours;
        sum.pack += figures.pack;
        receivedAll = receivedAll && received == 1;
        state.SetIterationTime(figures.ours);
    }
    SetCounters(state, sum, static_cast<double>(state.iterations()), kShapedFileBytes, receivedAll);
}

}  // namespace

BENCHMARK(BM_Distribution)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistributionShaped)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kShapedChildFlag) == 0) return ShapedChild();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
