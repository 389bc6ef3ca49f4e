// A whole class logging on at once: 60 simulated students connect and
// identify to a running student server with the real log-on handlers, timed
// until every row is logged on and every student holds its greeting and its
// locks. Beside it, in the same iteration, the floor of the machine: 60 bare
// connects to a plain poll() echo server with one round trip each. The ratio
// of the two holds on a busy machine where the absolute times do not.

#include "classroom/ClassroomSite.h"
#include "classroom/KemUserList.h"
#include "classroom/SrvCmdHandler.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "tests/support/SchoolFixture.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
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

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kStudents = 60;
constexpr auto kStormTimeout = 30s;

class BenchSite : public IClassroomSite {
public:
    std::string LocalComputerName() override { return "TEACHER"; }
    bool IsKvMode() override { return false; }
    bool GetRoomSelection() override { return false; }
    std::string GetComputerMac(const std::string&) override { return {}; }
    void SetComputerMac(const std::string&, const std::string&) override {}
};

// The school folder, settings and the class, as the log-on tests set them
// up; the gtest fixture is borrowed for its set-up and clean-up alone.
class BenchSchool : public orvtest::SchoolFixture {
public:
    bool Open() {
        SetUp();
        AddSchool("S", "Schule", {{"K", {}, ""}});
        WriteSettings("");
        WriteSystemConfig("");
        if (!LoadConfigs())
            return false;
        glbKemXml = new TKemXml;
        if (!glbKemXml->GetSchule("Schule") || !glbKemXml->SelectKlasse("K"))
            return false;
        glbKemXml->SetClassAutoAskName(false);
        return true;
    }
    void Close() { TearDown(); }
    void TestBody() override {}
};

// The kernel's count of connections dropped because a listen queue was full
// (each costs its client a SYN retry, one second on Linux); -1 if unknown.
long ListenOverflows() {
    std::ifstream file("/proc/net/netstat");
    std::string names;
    std::string values;
    while (std::getline(file, names) && std::getline(file, values)) {
        if (names.rfind("TcpExt:", 0) != 0)
            continue;
        std::istringstream nameStream(names);
        std::istringstream valueStream(values);
        std::string name;
        std::string value;
        while (nameStream >> name && valueStream >> value) {
            if (name == "ListenOverflows")
                return std::stol(value);
        }
    }
    return -1;
}

std::string Numbered(const char* prefix, int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%02d", prefix, i + 1);
    return text;
}

// Row 0, then one row per room computer and one per class member.
CKemUserList* MakeClassList() {
    auto* list = new CKemUserList;
    auto* all = new CKemUser("Alle", "", "", "Computer");
    all->IsAll = true;
    all->State = kUserLoggedOn;
    list->Add(all);
    for (int i = 0; i < kStudents; ++i) {
        list->AddKnownComputer(Numbered("PC", i));
        list->AddOrUpdate("", "", "", Numbered("PC", i));
        list->AddKnownName(Numbered("Name", i), Numbered("Vorname", i));
        list->AddOrUpdate(Numbered("Name", i), Numbered("Vorname", i), "", "");
    }
    return list;
}

bool AllLoggedOn(const std::vector<std::unique_ptr<SimulatedStudent>>& students) {
    for (const auto& student : students) {
        if (student->Count("Identify") == 0 || student->Count("SetBlock") == 0)
            return false;
    }
    CAutoCritSec guard(&glbKemUserList->LockSection());
    for (int i = 0; i < kStudents; ++i) {
        const CKemUser* row = glbKemUserList->FindByComputer(Numbered("PC", i));
        if (row == nullptr || row->State != kUserLoggedOn)
            return false;
    }
    return true;
}

struct StormTimes {
    double total = -1;    // first connect until all are logged on; negative on failure
    double connects = 0;  // first connect until the last has connected and identified
};

StormTimes RunStorm() {
    glbKemUserList = MakeClassList();
    ServerFixture server;
    for (const char* name : {"Ping", "Pong", "ErrorMsg", "InfoMsg", "BlockStatus", "Identify", "ClearDataPartition"})
        server.Table().AddHandler(name, glbKemCmdHandler().FindHandler(name));
    std::vector<std::unique_ptr<SimulatedStudent>> students;
    for (int i = 0; i < kStudents; ++i) {
        StudentIdentity id;
        id.pc = Numbered("PC", i);
        id.name = Numbered("Name", i);
        id.vorname = Numbered("Vorname", i);
        students.push_back(std::make_unique<SimulatedStudent>(id));
    }
    StormTimes times;
    if (server.Start()) {
        const auto start = Clock::now();
        // Connects run on their own thread: this one is the main thread and
        // must serve the server's calls meanwhile.
        std::atomic<bool> connected{true};
        std::thread connector([&] {
            for (auto& student : students) {
                if (!student->Connect(server.Port()))
                    connected = false;
            }
            times.connects = std::chrono::duration<double>(Clock::now() - start).count();
        });
        const bool done = server.PumpUntil([&] { return AllLoggedOn(students); }, kStormTimeout);
        const auto end = Clock::now();
        connector.join();
        if (done && connected)
            times.total = std::chrono::duration<double>(end - start).count();
    }
    students.clear();
    server.Stop();
    delete glbKemUserList;
    glbKemUserList = nullptr;
    return times;
}

int ConnectTo(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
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

// The baseline: one poll() thread accepts and echoes; 60 clients connect,
// send one byte each and read it back. Its backlog holds the whole class, so
// that it measures the floor and not the kernel's one-second SYN retry.
// Seconds, negative on failure.
double RunBareConnects() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, kStudents) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            close(listener);
        return -1;
    }
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        std::vector<pollfd> set{{listener, POLLIN, 0}};
        char buffer[256];
        while (!stop.load()) {
            if (poll(set.data(), set.size(), 20) <= 0)
                continue;
            const size_t count = set.size();
            for (size_t i = 0; i < count; ++i) {
                if ((set[i].revents & POLLIN) == 0)
                    continue;
                if (i == 0) {
                    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                    if (fd >= 0)
                        set.push_back({fd, POLLIN, 0});
                    continue;
                }
                const ssize_t n = recv(set[i].fd, buffer, sizeof buffer, 0);
                if (n > 0)
                    send(set[i].fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
            }
        }
        for (size_t i = 1; i < set.size(); ++i)
            close(set[i].fd);
    });

    const auto start = Clock::now();
    std::vector<int> clients;
    bool ok = true;
    for (int i = 0; i < kStudents && ok; ++i) {
        const int fd = ConnectTo(ntohs(address.sin_port));
        ok = fd >= 0 && send(fd, "x", 1, MSG_NOSIGNAL) == 1;
        if (fd >= 0)
            clients.push_back(fd);
    }
    for (int fd : clients) {
        pollfd entry{fd, POLLIN, 0};
        char byte = 0;
        ok = ok && poll(&entry, 1, 10000) == 1 && recv(fd, &byte, 1, 0) == 1;
    }
    const auto end = Clock::now();
    stop = true;
    echo.join();
    for (int fd : clients)
        close(fd);
    close(listener);
    return ok ? std::chrono::duration<double>(end - start).count() : -1;
}

void BM_LogonStorm(benchmark::State& state) {
    BenchSchool school;
    if (!school.Open()) {
        school.Close();
        state.SkipWithError("school set-up failed");
        return;
    }
    BenchSite site;
    IClassroomSite* previousSite = SetClassroomSite(&site);
    InitCommandHandler();

    double logon = 0;
    double connects = 0;
    double bare = 0;
    long overflows = 0;
    double clean = 0;  // storms in which no connection waited for a SYN retry
    int cleanCount = 0;
    for (auto _ : state) {
        const double baseline = RunBareConnects();
        const long overflowsBefore = ListenOverflows();
        const StormTimes storm = RunStorm();
        const long stormOverflows = ListenOverflows() - overflowsBefore;
        overflows += stormOverflows;
        if (baseline < 0 || storm.total < 0) {
            state.SkipWithError(baseline < 0 ? "baseline failed" : "log-on storm failed");
            break;
        }
        state.SetIterationTime(storm.total);
        logon += storm.total;
        connects += storm.connects;
        bare += baseline;
        if (stormOverflows == 0) {
            clean += storm.total;
            ++cleanCount;
        }
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && bare > 0) {
        state.counters["logon_ms"] = logon / n * 1000;
        state.counters["connects_ms"] = connects / n * 1000;
        state.counters["bare_ms"] = bare / n * 1000;
        state.counters["ratio"] = logon / bare;
        // Per storm; other programs on the machine may add to it.
        state.counters["listen_overflows"] = static_cast<double>(overflows) / n;
        if (cleanCount > 0) {
            state.counters["logon_no_overflow_ms"] = clean / cleanCount * 1000;
            state.counters["ratio_no_overflow"] = (clean / cleanCount) / (bare / n);
        }
    }
    SetClassroomSite(previousSite);
    school.Close();
}

}  // namespace

BENCHMARK(BM_LogonStorm)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
