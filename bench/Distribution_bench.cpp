// Distributes one 50 MB file to 30 students through the real student server,
// file-transfer handlers and distribution entry (which packs the file first,
// as the console does with any file that is not compressed already), beside
// two baselines measured in the same run, so that the figures hold on a busy
// machine:
//  - a plain TCP copy of the same bytes to 30 receivers by 30 threads: what
//    the machine can move;
//  - the reference server: the least one thread needs for the same exchange
//    (epoll, non-blocking sends, the same request and answer of one block at
//    a time, each block read, Base64-encoded and wrapped once and its text
//    shared by every student), handing out the same package to 30 students
//    of its own. What the console takes beyond it is the cost of being the
//    console.
// Two runs:
//  - raw loopback: what one serving thread can do on this machine;
//  - a shaped 1 Gbit/s link, which is what a classroom has: the same in a
//    network namespace of the benchmark's own child process, with a token
//    bucket of 1 Gbit/s on its loopback (nothing machine-wide changes). It is
//    skipped, with the reason, where namespaces or tc are not available.
// Every time runs to the moment the last student has its last block.
// "share" is the plain copy's time over ours, packing included (the
// throughput share; Base64's 4/3 makes 0.75 the ceiling), "share_sending"
// the same without the packing; "vs_reference" is the reference's time over
// ours without the packing (1: as fast as the reference); "builds_per_block"
// is the console's element builds over the file's blocks (1: each built
// once).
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
#include "classroom/TransferConstants.h"
#include "classroom/TransferSource.h"
#include "base/Base64.h"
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
#include <deque>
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
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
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

using Clock = std::chrono::steady_clock;

double Seconds(const Clock::time_point& start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The latest last block of the students, in seconds after start; -1 when
// one of them has none since start.
double LastFinish(const std::vector<std::unique_ptr<orvbench::LeanStudent>>& students, const Clock::time_point& start) {
    const int64_t from = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    int64_t last = 0;
    for (const auto& student : students) {
        const int64_t at = student->FinishedAt();
        if (at < from) return -1;
        last = std::max(last, at);
    }
    return static_cast<double>(last - from) / 1e9;
}

// Times the packing step of a distribution.
struct PackingClock : IExchangeSteps {
    Clock::time_point begin;
    Clock::time_point end;
    void BeginStep(TExchangeStep step) override {
        if (step == TExchangeStep::Packing) begin = Clock::now();
    }
    void EndStep(TExchangeStep step) override {
        if (step == TExchangeStep::Packing) end = Clock::now();
    }
};

// What one distribution and its baselines took.
struct Figures {
    double plain = 0;
    double reference = 0;  // sending alone
    double ours = 0;       // packing included
    double pack = 0;
    double builds = 0;     // the console's element builds
    double blocks = 0;     // the blocks of the file handed out
    double keptMB = 0;     // the most element text the console kept at once
    bool receivedAll = false;

    void Add(const Figures& other) {
        plain += other.plain;
        reference += other.reference;
        ours += other.ours;
        pack += other.pack;
        builds += other.builds;
        blocks += other.blocks;
        keptMB = std::max(keptMB, other.keptMB);
    }
};

// The blocks of a file of size bytes: the first of 1024 bytes, then full ones.
double BlocksOf(uint64_t size) {
    if (size <= static_cast<uint64_t>(kFirstBlockSize)) return 1;
    return 1 + static_cast<double>((size - kFirstBlockSize + kTransferBlockSize - 1) / kTransferBlockSize);
}

std::vector<std::unique_ptr<orvbench::LeanStudent>> ConnectStudents(uint16_t port) {
    std::vector<std::unique_ptr<orvbench::LeanStudent>> students;
    for (int i = 1; i <= kStudents; ++i) {
        students.push_back(std::make_unique<orvbench::LeanStudent>(i));
        if (!students.back()->Connect(port)) return {};
    }
    return students;
}

// The reference server. It runs on the calling thread while it hands a file
// out; its students are lean students of their own.
class ReferenceServer {
public:
    ~ReferenceServer() {
        for (Conn& conn : m_conns) close(conn.fd);
        if (m_epoll >= 0) close(m_epoll);
        if (m_listener >= 0) close(m_listener);
    }

    bool Start() {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_epoll = epoll_create1(EPOLL_CLOEXEC);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || m_epoll < 0 ||
            bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, kStudents) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_students = ConnectStudents(m_port);
        if (m_students.empty()) return false;
        m_conns.resize(kStudents);
        for (size_t i = 0; i < m_conns.size(); ++i) {
            const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) return false;
            m_conns[i].fd = fd;
            epoll_event entry{};
            entry.events = EPOLLIN;
            entry.data.u64 = i;
            if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &entry) != 0) return false;
        }
        return true;
    }

    // Hands out the file at path to every student; its seconds until the last
    // student had its last block, or -1.
    double Distribute(const std::string& path) {
        const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) return -1;
        m_file = file;
        m_size = static_cast<int64_t>(lseek(file, 0, SEEK_END));
        m_blocks.clear();
        const std::string target = std::string(kRemoteExchangeDir) + fs::path(path).filename().string();
        m_head = "<WriteFile from=\"" + TBase64::EncodeString(path) + "\" to=\"" + TBase64::EncodeString(target) +
                 "\" pos=\"";
        m_sizeText = "\" size=\"" + TBase64::EncodeString(std::to_string(m_size)) + "\">";
        for (const auto& student : m_students) student->ForgetFinish();
        const Clock::time_point start = Clock::now();
        for (size_t i = 0; i < m_conns.size(); ++i) {
            m_conns[i].done = false;
            Answer(i, 0, kFirstBlockSize);
        }
        const bool ended = Serve(start + kTransferTimeout);
        close(file);
        m_file = -1;
        if (!ended) return -1;
        // The last students' time, measured where the console's is.
        double seconds = -1;
        for (int i = 0; i < 1000 && seconds < 0; ++i) {
            seconds = LastFinish(m_students, start);
            if (seconds < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return seconds;
    }

    uint64_t Received() const {
        uint64_t received = 0;
        for (const auto& student : m_students) received += student->Received();
        return received;
    }

private:
    struct Conn {
        int fd = -1;
        std::string in;
        std::deque<std::pair<std::shared_ptr<const std::string>, size_t>> out;
        bool watchingOut = false;
        bool done = false;
    };

    bool Serve(Clock::time_point deadline) {
        std::vector<epoll_event> ready(kStudents);
        std::vector<char> buffer(1 << 16);
        size_t done = 0;
        while (done < m_conns.size()) {
            if (Clock::now() > deadline) return false;
            const int n = epoll_wait(m_epoll, ready.data(), static_cast<int>(ready.size()), 100);
            for (int r = 0; r < n; ++r) {
                const size_t i = ready[r].data.u64;
                Conn& conn = m_conns[i];
                if (ready[r].events & EPOLLOUT) Flush(i);
                if ((ready[r].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) == 0) continue;
                const ssize_t got = recv(conn.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (got == 0) return false;
                if (got < 0) continue;
                conn.in.append(buffer.data(), static_cast<size_t>(got));
                done += Requests(i);
            }
        }
        return true;
    }

    // Answers every complete request that conn has sent; 1 when it asked
    // for the end of the file.
    size_t Requests(size_t i) {
        Conn& conn = m_conns[i];
        size_t finished = 0;
        size_t at = 0;
        for (;;) {
            const size_t open = conn.in.find('<', at);
            const size_t close = open == std::string::npos ? std::string::npos : conn.in.find("/>", open);
            if (close == std::string::npos) break;
            const std::string_view element(conn.in.data() + open, close - open);
            at = close + 2;
            if (element.substr(0, 9) != "<ReadFile") continue;
            const int64_t pos = Number(element, " pos=\"");
            int64_t count = Number(element, " count=\"");
            if (count < 1 || count > kTransferBlockSize) count = kTransferBlockSize;
            if (pos >= m_size) {
                conn.done = true;
                ++finished;
                continue;
            }
            Answer(i, pos, static_cast<int>(std::min<int64_t>(count, m_size - pos)));
        }
        conn.in.erase(0, at);
        return finished;
    }

    static int64_t Number(std::string_view element, std::string_view name) {
        const size_t at = element.find(name);
        if (at == std::string_view::npos) return 0;
        const size_t begin = at + name.size();
        const size_t end = element.find('"', begin);
        return std::atoll(TBase64::DecodeString(std::string(element.substr(begin, end - begin))).c_str());
    }

    void Answer(size_t i, int64_t pos, int length) {
        m_conns[i].out.emplace_back(Block(pos, length), 0);
        Flush(i);
    }

    // The block's element, built on first use and shared from then on.
    std::shared_ptr<const std::string> Block(int64_t pos, int length) {
        std::shared_ptr<const std::string>& kept = m_blocks[pos];
        if (kept) return kept;
        std::string bytes(static_cast<size_t>(length), '\0');
        if (pread(m_file, bytes.data(), bytes.size(), pos) != length) return kept;
        std::string text;
        text.reserve(m_head.size() + m_sizeText.size() + static_cast<size_t>(length) / 3 * 4 + 64);
        text += m_head;
        text += TBase64::EncodeString(std::to_string(pos));
        text += m_sizeText;
        text += TBase64::EncodeToString(bytes.data(), length);
        text += "</WriteFile>";
        kept = std::make_shared<const std::string>(std::move(text));
        return kept;
    }

    void Flush(size_t i) {
        Conn& conn = m_conns[i];
        while (!conn.out.empty()) {
            auto& [text, offset] = conn.out.front();
            if (!text) {
                conn.out.pop_front();
                continue;
            }
            const ssize_t sent = send(conn.fd, text->data() + offset, text->size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0) break;
            offset += static_cast<size_t>(sent);
            if (offset < text->size()) break;
            conn.out.pop_front();
        }
        const bool wantOut = !conn.out.empty();
        if (wantOut == conn.watchingOut) return;
        epoll_event entry{};
        entry.events = EPOLLIN | (wantOut ? EPOLLOUT : 0u);
        entry.data.u64 = i;
        epoll_ctl(m_epoll, EPOLL_CTL_MOD, conn.fd, &entry);
        conn.watchingOut = wantOut;
    }

    int m_listener = -1;
    int m_epoll = -1;
    uint16_t m_port = 0;
    std::vector<std::unique_ptr<orvbench::LeanStudent>> m_students;
    std::vector<Conn> m_conns;
    int m_file = -1;
    int64_t m_size = 0;
    std::string m_head;
    std::string m_sizeText;
    std::unordered_map<int64_t, std::shared_ptr<const std::string>> m_blocks;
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
    std::string packagePath;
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
        students = ConnectStudents(server->Port());
        if (students.empty()) return false;
        return server->PumpUntil([&] { return list->CountLoggedOn() == kStudents; });
    }

    // One distribution to every student, as the files tab starts it; false
    // on a time-out.
    bool Distribute(Figures& figures) {
        for (const auto& student : students) student->ForgetFinish();
        const uint64_t builtBefore = CTransferSource::AllBuilt();
        PackingClock clock;
        const Clock::time_point start = Clock::now();
        const TExchangeOutcome outcome = DistributeFiles(*list, {"Datei: " + file.string()}, &clock);
        if (outcome.result != TExchangeResult::Started || outcome.count != kStudents) return false;
        std::error_code error;
        packagePath = outcome.path;
        packageBytes = fs::file_size(outcome.path, error);
        if (!server->PumpUntil([&] { return list->CountTransferRunning() == 0; },
                               std::chrono::duration_cast<std::chrono::milliseconds>(kTransferTimeout)))
            return false;
        figures.ours = LastFinish(students, start);
        figures.pack = std::chrono::duration<double>(clock.end - clock.begin).count();
        figures.builds = static_cast<double>(CTransferSource::AllBuilt() - builtBefore);
        figures.blocks = BlocksOf(packageBytes);
        figures.keptMB = static_cast<double>(CTransferSource::AllPeakKeptBytes()) / (1024 * 1024);
        return figures.ours >= 0;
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

// The plain copy, the distribution, and the reference server handing out
// the same package; false (with why) on a failure.
bool Measure(Console& console, ReferenceServer& reference, Figures& figures, std::string& why) {
    const uint64_t before = console.Received();
    const uint64_t referenceBefore = reference.Received();
    const Clock::time_point start = Clock::now();
    if (!orvbench::PlainCopy(console.bytes, kStudents)) {
        why = "plain copy failed";
        return false;
    }
    figures.plain = Seconds(start);
    if (!console.Distribute(figures)) {
        why = "distribution did not end in time";
        return false;
    }
    figures.reference = reference.Distribute(console.packagePath);
    if (figures.reference < 0) {
        why = "the reference server did not end in time";
        return false;
    }
    figures.receivedAll = console.Received() - before == console.packageBytes * kStudents &&
                          reference.Received() - referenceBefore == console.packageBytes * kStudents;
    return true;
}

void SetCounters(benchmark::State& state, const Figures& sum, double iterations, size_t fileBytes, bool receivedAll) {
    const double sending = sum.ours - sum.pack;
    state.counters["students"] = kStudents;
    state.counters["file_MB"] = static_cast<double>(fileBytes) / (1024 * 1024);
    state.counters["ours_s"] = sum.ours / iterations;
    state.counters["pack_s"] = sum.pack / iterations;
    state.counters["sending_s"] = sending / iterations;
    state.counters["plain_s"] = sum.plain / iterations;
    state.counters["ref_s"] = sum.reference / iterations;
    state.counters["share"] = sum.plain / sum.ours;
    state.counters["share_sending"] = sum.plain / sending;
    state.counters["ref_share"] = sum.plain / sum.reference;
    state.counters["vs_reference"] = sum.reference / sending;
    state.counters["builds_per_block"] = sum.builds / sum.blocks;
    state.counters["kept_peak_MB"] = sum.keptMB;
    state.counters["received_ok"] = receivedAll ? 1 : 0;
    state.SetBytesProcessed(static_cast<int64_t>(fileBytes) * kStudents * state.iterations());
}

void BM_Distribution(benchmark::State& state) {
    Console console(kFileBytes);
    ReferenceServer reference;
    if (!console.Start() || !reference.Start()) {
        state.SkipWithError("the console or the reference could not start, or the students did not log on");
        return;
    }
    Figures sum;
    bool receivedAll = true;
    for (auto _ : state) {
        Figures figures;
        std::string why;
        if (!Measure(console, reference, figures, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        sum.Add(figures);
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
    ReferenceServer reference;
    if (!console.Start() || !reference.Start()) {
        std::printf("error=the console or the reference could not start, or the students did not log on\n");
        return 1;
    }
    Figures figures;
    std::string why;
    if (!Measure(console, reference, figures, why)) {
        std::printf("error=%s\n", why.c_str());
        return 1;
    }
    std::printf("plain=%.6f ours=%.6f pack=%.6f reference=%.6f builds=%.0f blocks=%.0f kept=%.3f received=%d\n",
                figures.plain, figures.ours, figures.pack, figures.reference, figures.builds, figures.blocks,
                figures.keptMB, figures.receivedAll ? 1 : 0);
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
        if (std::sscanf(output.c_str(),
                        "plain=%lf ours=%lf pack=%lf reference=%lf builds=%lf blocks=%lf kept=%lf received=%d",
                        &figures.plain, &figures.ours, &figures.pack, &figures.reference, &figures.builds,
                        &figures.blocks, &figures.keptMB, &received) != 8) {
            state.SkipWithError("the shaped run's child gave no figures");
            return;
        }
        sum.Add(figures);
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
