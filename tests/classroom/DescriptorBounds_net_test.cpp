// The console with the usual soft limit of 1024 descriptors, under a flood of
// two thousand silent connections from nine addresses: at start it raises
// the limit to what its bounds need, within the hard limit, and its bounds
// fit below whatever limit it got, so accepting never pauses and a member
// logs on at his first try. Once with the hard limit that the system gives,
// once with a hard limit of 1024, where nothing can be raised.
//
// The console runs in a child process whose limits the test sets; the flood
// runs in one child per address, so that no process needs more descriptors
// than the usual limit; both are forked before any thread exists.

#include "classroom/KemTcpServer.h"
#include "classroom/ServerBounds.h"
#include "classroom/ServerConstants.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/StormClass.h"
#include "tests/support/StormClients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kSilent = 2000;
constexpr int kAddresses = 9;
constexpr int kUsualLimit = 1024;
// Descriptors open in the console beside its connections: its log, its
// settings, a transfer's files, the display; most of what it keeps for them.
constexpr int kOwnOpen = static_cast<int>(kOwnDescriptors) * 3 / 4;

// What the console's process tells the test once the flood is over.
struct Report {
    uint64_t softAfterStart = 0;
    uint64_t hard = 0;
    ServerBounds bounds;
    uint64_t acceptPauses = 0;
    int ownOpen = 0;
};

bool WriteAll(int fd, const void* bytes, size_t length) {
    const auto* at = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t n = write(fd, at, length);
        if (n <= 0) return false;
        at += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// False when the bytes did not all come within the limit.
bool ReadAll(int fd, void* bytes, size_t length, std::chrono::milliseconds limit) {
    auto* at = static_cast<char*>(bytes);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (length > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) != 1) return false;
        const ssize_t n = read(fd, at, length);
        if (n <= 0) return false;
        at += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// The ends of the flood's pipes that its children use.
struct FloodPipes {
    int toTest;  // ready, connected, and at the end how many are held
    int go;      // readable (closed by the test): dial
    int stop;    // readable (closed by the test): count and end
};

int OpenDescriptors() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

bool Readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 0) == 1;
}

// A pipe whose ends close with it.
struct Pipe {
    Pipe() {
        if (pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void CloseRead() {
        if (fds[0] >= 0) close(fds[0]);
        fds[0] = -1;
    }
    void CloseWrite() {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
    int ReadEnd() const { return fds[0]; }
    int WriteEnd() const { return fds[1]; }
    int fds[2];
};

// A forked child that runs body and ends with its result; killed and reaped
// when the object goes, should it still run.
class Child {
public:
    explicit Child(const std::function<int()>& body) : m_pid(fork()) {
        if (m_pid != 0) return;
        int code = 1;
        try {
            code = body();
        } catch (...) {
            code = 1;
        }
        _exit(code);
    }
    ~Child() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Started() const { return m_pid > 0; }

    // The exit code, or -1 when it did not end within the limit.
    int Wait(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }

private:
    pid_t m_pid;
};

// The console: the usual soft limit, the given hard one, then the start-up
// as the program runs it (which raises the soft limit) and a class's server;
// it serves until the test says so, then reports.
int RunConsole(uint64_t hard, int toTest, int fromTest) {
    rlimit limits{};
    if (getrlimit(RLIMIT_NOFILE, &limits) != 0) return 2;
    limits.rlim_max = static_cast<rlim_t>(hard);
    limits.rlim_cur = std::min<rlim_t>(kUsualLimit, limits.rlim_max);
    if (setrlimit(RLIMIT_NOFILE, &limits) != 0) return 3;
    StormClass cls(8);
    if (!cls.Open()) return 4;
    Report report;
    if (getrlimit(RLIMIT_NOFILE, &limits) != 0) return 5;
    report.softAfterStart = limits.rlim_cur;
    report.hard = limits.rlim_max;
    std::vector<int> ownFiles;
    while (OpenDescriptors() < kOwnOpen) {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 9;
        ownFiles.push_back(fd);
    }
    report.ownOpen = OpenDescriptors();
    {
        ServerFixture server;
        // The console's own bounds, not the fixture's.
        server.Server().SetMaxPendingPerAddress(0);
        server.Server().SetMaxPending(0);
        // The flood stays until the test has counted it, however slow the
        // machine.
        server.Server().SetLogonTimeoutMs(0);
        StormClass::RegisterHandlers(server.Table());
        if (!server.Start()) return 6;
        const uint16_t port = server.Port();
        if (!WriteAll(toTest, &port, sizeof port)) return 7;
        server.PumpUntil([fromTest] { return Readable(fromTest); }, 300s);
        report.bounds = server.Server().Bounds();
        report.acceptPauses = server.Server().AcceptPauses();
        server.Stop();
    }
    for (int fd : ownFiles) close(fd);
    cls.Close();
    return WriteAll(toTest, &report, sizeof report) ? 0 : 8;
}

// count silent connections from source: the sockets made beforehand, then
// all dialled at once when the test says go, as a burst that fills the
// console's listen queue; held until the test says stop, then how many of
// them the console still holds is told.
int RunSilentFlood(uint16_t port, const std::string& source, int count, const FloodPipes& pipes) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return 2;
        fds.push_back(fd);
    }
    const char ready = 1;
    if (!WriteAll(pipes.toTest, &ready, 1)) return 3;
    pollfd go{pipes.go, POLLIN, 0};
    if (poll(&go, 1, 120000) != 1) return 4;
    for (int fd : fds) {
        if (!ConnectSocketFrom(fd, port, source.c_str())) return 5;
    }
    for (int fd : fds) {
        pollfd entry{fd, POLLOUT, 0};
        if (poll(&entry, 1, 120000) != 1) return 6;
    }
    if (!WriteAll(pipes.toTest, &ready, 1)) return 7;
    pollfd stop{pipes.stop, POLLIN, 0};
    poll(&stop, 1, 300000);
    int held = 0;
    for (int fd : fds) {
        pollfd entry{fd, POLLIN, 0};
        char byte = 0;
        const bool closed = poll(&entry, 1, 0) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
        held += closed ? 0 : 1;
        close(fd);
    }
    return WriteAll(pipes.toTest, &held, sizeof held) ? 0 : 8;
}

struct LimitCase {
    const char* what;
    bool usualHard;  // the hard limit of 1024, else the system's
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.what; }

class DescriptorBoundsTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DescriptorBoundsTest, UnderTwoThousandSilentConnectionsAcceptingNeverPausesAndAMemberGetsInAtOnce) {
    rlimit system{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &system));
    const uint64_t hard = GetParam().usualHard ? std::min<uint64_t>(kUsualLimit, system.rlim_max) : system.rlim_max;
    const StudentIdentity member = StormClass(8).Identity(0);

    Pipe fromConsole;
    Pipe toConsole;
    Child console([&] { return RunConsole(hard, fromConsole.WriteEnd(), toConsole.ReadEnd()); });
    ASSERT_TRUE(console.Started());
    uint16_t port = 0;
    ASSERT_TRUE(ReadAll(fromConsole.ReadEnd(), &port, sizeof port, 60s));

    Pipe fromFlood;
    Pipe goFlood;
    Pipe stopFlood;
    std::vector<std::unique_ptr<Child>> flood;
    for (int address = 0; address < kAddresses; ++address) {
        const int count = kSilent / kAddresses + (address < kSilent % kAddresses ? 1 : 0);
        const std::string source = "127.0.0." + std::to_string(2 + address);
        flood.push_back(std::make_unique<Child>([&, source, count] {
            // Only the test may hold the ends whose close lets the flood go
            // on.
            goFlood.CloseWrite();
            stopFlood.CloseWrite();
            return RunSilentFlood(port, source, count,
                                  {fromFlood.WriteEnd(), goFlood.ReadEnd(), stopFlood.ReadEnd()});
        }));
        ASSERT_TRUE(flood.back()->Started());
    }
    const auto allSay = [&](const char* what) {
        for (int address = 0; address < kAddresses; ++address) {
            char said = 0;
            ASSERT_TRUE(ReadAll(fromFlood.ReadEnd(), &said, 1, 120s)) << what << " " << address;
        }
    };
    allSay("ready");
    goFlood.CloseWrite();
    allSay("connected");

    // One connection, read until its log-on is complete however long a
    // loaded machine takes: it fails only when the console closes it.
    int done = 0;
    {
        StormClients students({member}, port, {"127.0.0.1"}, 0ms);
        students.Go();
        students.Wait(120s);
        done = students.Done();
    }
    stopFlood.CloseWrite();
    int held = 0;
    for (int address = 0; address < kAddresses; ++address) {
        int heldThere = 0;
        ASSERT_TRUE(ReadAll(fromFlood.ReadEnd(), &heldThere, sizeof heldThere, 60s)) << address;
        held += heldThere;
    }
    for (auto& child : flood) EXPECT_EQ(0, child->Wait(60s));
    const char over = 1;
    ASSERT_TRUE(WriteAll(toConsole.WriteEnd(), &over, 1));
    Report report;
    ASSERT_TRUE(ReadAll(fromConsole.ReadEnd(), &report, sizeof report, 60s));
    EXPECT_EQ(0, console.Wait(60s));

    EXPECT_EQ(1, done) << "the member's first connection did not log him on";
    EXPECT_EQ(0u, report.acceptPauses) << "accepting paused for want of a descriptor, " << report.ownOpen
                                       << " open beside the connections";
    const uint64_t usual = std::min<uint64_t>(kUsualLimit, hard);
    EXPECT_EQ(std::max(usual, std::min(kWantedDescriptors, hard)), report.softAfterStart) << "hard limit " << hard;
    EXPECT_EQ(hard, report.hard);
    const ServerBounds& bounds = report.bounds;
    EXPECT_LE(bounds.connections + kOwnDescriptors, report.softAfterStart);
    EXPECT_LE(bounds.pending + bounds.newcomers + bounds.acceptsPerWake, bounds.connections);
    // The flood filled the bounds and was pushed out beyond them (what one
    // wake-up accepted may not have been placed yet).
    EXPECT_LE(held, static_cast<int>(bounds.pending + bounds.newcomers + bounds.acceptsPerWake));
    EXPECT_GE(held, static_cast<int>(bounds.pending) / 2) << "the flood kept places";
}

INSTANTIATE_TEST_SUITE_P(Limits, DescriptorBoundsTest,
                         ::testing::Values(LimitCase{"TheSystemsHardLimit", false},
                                           LimitCase{"AHardLimitOf1024", true}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.what); });

}  // namespace
