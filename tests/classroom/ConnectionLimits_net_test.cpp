// What one host can make the server hold: connections per address and in
// all, who gives up his place when a bound is full, and a process out of
// descriptors, which must neither spin nor flood the log.

#include "classroom/ConnectionChurnLog.h"
#include "classroom/KemUserList.h"
#include "classroom/ServerConstants.h"
#include "classroom/TcpServerThread.h"
#include "platform/ResourceLimits.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/StormClass.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int NewSocket() { return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }

// True when an element of that name arrived within the limit.
bool Hears(int fd, const std::string& name, std::chrono::milliseconds limit = 10000ms) {
    WireReader reader;
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        while (std::optional<WireElement> element = reader.Next()) {
            if (element->name == name) return true;
        }
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 20) != 1) continue;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        reader.Feed(buffer, static_cast<size_t>(n));
    }
    return false;
}

// Clock ticks that the server thread has spent so far.
long ServerThreadTicks() {
    long ticks = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    while (dirent* entry = readdir(tasks)) {
        const std::string base = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream comm(base + "/comm");
        std::string name;
        if (!std::getline(comm, name) || name != "TcpServer") continue;
        std::ifstream stat(base + "/stat");
        std::string line;
        std::getline(stat, line);
        // The fields after the name in parentheses; utime and stime are the
        // 14th and 15th of the line.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        long utime = 0;
        long stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        ticks += utime + stime;
    }
    closedir(tasks);
    return ticks;
}

// What the crowding handler was told, on the main thread.
struct Told {
    std::string address;
    bool crowded = false;
    bool operator==(const Told&) const = default;
};

// A full bound of one address makes room: the newcomer stays and the oldest
// that waits there goes. Nobody is refused, so the teacher is told nothing,
// and another address is not touched.
TEST(ConnectionLimits, AFullBoundOfAnAddressMakesRoomForTheNewcomerTheOldestGoes) {
    constexpr size_t kBound = 4;
    LogCapture log;
    ServerFixture server;
    server.Server().SetMaxPendingPerAddress(kBound);
    std::vector<Told> told;  // main thread only
    server.Server().SetAddressCrowdingHandler(
        [&told](const std::string& address, bool crowded) { told.push_back({address, crowded}); });
    ASSERT_TRUE(server.Start());
    const int other = NewSocket();
    ASSERT_TRUE(ConnectSocketFrom(other, server.Port(), "127.0.0.4"));
    std::vector<int> fds;
    for (size_t i = 0; i < kBound + 2; ++i) {
        fds.push_back(NewSocket());
        ASSERT_TRUE(ConnectSocketFrom(fds.back(), server.Port(), "127.0.0.3"));
    }
    // The first two are closed; the newest stay, and so does the other PC.
    EXPECT_TRUE(ClosedByServer(fds[0]));
    EXPECT_TRUE(ClosedByServer(fds[1]));
    for (size_t i = 2; i < fds.size(); ++i) EXPECT_FALSE(ClosedByServer(fds[i], 200ms)) << i;
    EXPECT_FALSE(ClosedByServer(other, 200ms));
    EXPECT_EQ(static_cast<int>(kBound + 1), server.Server().ConnectionCount());
    EXPECT_EQ(2u, Occurrences(log.Text(), "waited longest to log on; closed for a new connection from 127.0.0.3"));
    server.PumpUntil([] { return false; }, 200ms);
    EXPECT_TRUE(told.empty());
    server.Stop();
    for (int fd : fds) close(fd);
    close(other);
}

// A connection pushed out to make room gives its place and its descriptor
// back at once, whatever waits to go out to it: a peer that reads nothing
// cannot keep it until its sends time out, and so hold descriptors beyond
// the bounds. Its sends are given a time-out that outlasts the test, so
// that only being pushed out can take its descriptor.
TEST(ConnectionLimits, AConnectionPushedOutGoesAtOnceWithWhatWaitsToGoOutToIt) {
    constexpr unsigned kOutlastsTheTestMs = 3600 * 1000;
    LogCapture log;
    ServerFixture server;
    server.Server().SetMaxPendingPerAddress(1);
    ASSERT_TRUE(server.Start());
    const int stuck = NewSocket();
    const int smallest = 1;  // the system's least: it reads nothing
    setsockopt(stuck, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
    ASSERT_TRUE(ConnectSocketFrom(stuck, server.Port(), "127.0.0.5"));
    // It spoke, so it has its place among those that wait.
    const std::string words = "<Hello />";
    ASSERT_EQ(static_cast<ssize_t>(words.size()), send(stuck, words.data(), words.size(), MSG_NOSIGNAL));
    RefPtr<TTcpConn> conn;
    ASSERT_TRUE(ServerFixture::WaitUnpumped([&] {
        CAutoCritSec lock(&server.Server().Lock());
        if (server.Server().ConnectionCount() == 1) conn = RefPtr<TTcpConn>::Share(server.Server().getConnection(0));
        return bool(conn);
    }));
    const std::string big(40 * 1024, 'b');
    for (int i = 0; i < 400 && !conn->HasQueued(); ++i) conn->SendText(big, kOutlastsTheTestMs);
    ASSERT_TRUE(conn->HasQueued());

    const int newcomer = NewSocket();
    ASSERT_TRUE(ConnectSocketFrom(newcomer, server.Port(), "127.0.0.5"));
    ASSERT_EQ(static_cast<ssize_t>(words.size()), send(newcomer, words.data(), words.size(), MSG_NOSIGNAL));
    EXPECT_TRUE(ServerFixture::WaitUnpumped([&] { return conn->GetHandle() == kNoSocketHandle; }))
        << "kept until its sends time out";
    EXPECT_EQ(1u, Occurrences(log.Text(), "waited longest to log on; closed for a new connection from 127.0.0.5"));
    EXPECT_EQ(1, server.Server().ConnectionCount());
    EXPECT_FALSE(ClosedByServer(newcomer, 200ms));
    server.Stop();
    close(newcomer);
    close(stuck);
}

// Refused is only who would take a place that nobody can give up: an address
// whose logged-on students fill the class. The teacher is told once, and
// untold when that address gets in again.
TEST(ConnectionLimits, AnAddressWhoseStudentsFillTheClassIsToldOnceAndUntoldWhenItGetsInAgain) {
    LogCapture log;
    ServerFixture server;
    server.UseStudentHandlers();
    server.Server().SetMaxPendingPerAddress(1);
    glbKemUserList = NewStudentList();
    {
        CAutoCritSec guard(&glbKemUserList->LockSection());
        glbKemUserList->AddOrUpdate("Berg", "Anna", "", "");
        glbKemUserList->AddOrUpdate("Dorn", "Ben", "", "");
    }
    std::vector<Told> told;  // main thread only
    server.Server().SetAddressCrowdingHandler(
        [&told](const std::string& address, bool crowded) { told.push_back({address, crowded}); });
    ASSERT_TRUE(server.Start());
    const auto logOn = [&](const char* name, const char* vorname) {
        const int fd = NewSocket();
        EXPECT_TRUE(ConnectSocketFrom(fd, server.Port(), "127.0.0.3"));
        const std::string identify = WriteWireElement("Identify", {{"pc", std::string("PC-") + name},
                                                                   {"name", name},
                                                                   {"vorname", vorname}});
        send(fd, identify.data(), identify.size(), MSG_NOSIGNAL);
        return fd;
    };
    const int berg = logOn("Berg", "Anna");
    const int dorn = logOn("Dorn", "Ben");
    ASSERT_TRUE(server.PumpUntil([&] {
        CAutoCritSec guard(&glbKemUserList->LockSection());
        return glbKemUserList->FindByName("Berg", "Anna")->State == kUserLoggedOn &&
               glbKemUserList->FindByName("Dorn", "Ben")->State == kUserLoggedOn;
    }));
    const int third = NewSocket();
    ASSERT_TRUE(ConnectSocketFrom(third, server.Port(), "127.0.0.3"));
    EXPECT_TRUE(ClosedByServer(third));
    EXPECT_FALSE(ClosedByServer(berg, 200ms));
    EXPECT_TRUE(server.PumpUntil([&] { return told.size() == 1; }));
    EXPECT_EQ(1u, Occurrences(log.Text(), "127.0.0.3 has"));

    // One logs off, the address gets in again: what the teacher was told is
    // no longer so.
    close(dorn);
    ASSERT_TRUE(server.PumpUntil([&] { return server.Server().ConnectionCount() == 1; }));
    const int again = NewSocket();
    ASSERT_TRUE(ConnectSocketFrom(again, server.Port(), "127.0.0.3"));
    EXPECT_TRUE(server.PumpUntil([&] { return told.size() == 2; }));
    EXPECT_EQ((std::vector<Told>{{"127.0.0.3", true}, {"127.0.0.3", false}}), told);
    server.Stop();
    delete glbKemUserList;
    glbKemUserList = nullptr;
    for (int fd : {berg, third, again}) close(fd);
}

// A host that opens connection after connection and never sends a byte
// keeps only the newest few that wait for their log-on, and those only for
// the log-on time; each newcomer pushes out its oldest. Nobody is refused,
// so the teacher is told nothing; a PC elsewhere still gets in; and the
// log sums the wave up instead of a line a connection.
TEST(ConnectionLimits, ThousandsOfIdleConnectionsFromOneHostHoldAFewPlacesForTheLogOnTimeOnly) {
    constexpr size_t kConnections = 1030;
    TTcpServerThread::RaiseDescriptorLimit();
    LogCapture log;
    ServerFixture server;
    // The bounds of the console itself, not the fixture's.
    server.Server().SetMaxPendingPerAddress(0);
    server.Server().SetMaxPending(kMaxPendingConnections);
    std::vector<Told> told;  // main thread only
    server.Server().SetAddressCrowdingHandler(
        [&told](const std::string& address, bool crowded) { told.push_back({address, crowded}); });
    ASSERT_TRUE(server.Start());
    std::vector<int> fds;
    std::chrono::steady_clock::time_point newest;
    for (size_t i = 0; i < kConnections; ++i) {
        fds.push_back(NewSocket());
        newest = std::chrono::steady_clock::now();
        ASSERT_TRUE(ConnectSocketFrom(fds.back(), server.Port(), "127.0.0.7")) << i;
    }
    const size_t kept = kConnections - kMinPendingPerAddress;
    for (size_t i = 0; i < kept; ++i) ASSERT_TRUE(ClosedByServer(fds[i])) << i;
    for (size_t i = kept; i < kConnections; ++i) EXPECT_FALSE(ClosedByServer(fds[i], 10ms)) << i;
    EXPECT_EQ(static_cast<int>(kMinPendingPerAddress), server.Server().ConnectionCount());

    // Beside them a PC elsewhere connects and stays.
    const int other = NewSocket();
    ASSERT_TRUE(ConnectSocketFrom(other, server.Port(), "127.0.0.8"));
    EXPECT_FALSE(ClosedByServer(other, 200ms));

    // Once the log-on time of the newest is over, they are gone.
    std::this_thread::sleep_until(newest + std::chrono::milliseconds(kLogonTimeoutMs));
    EXPECT_TRUE(server.PumpUntil([&] { return server.Server().ConnectionCount() == 0; }, 60s))
        << server.Server().ConnectionCount();
    for (size_t i = kept; i < kConnections; ++i) EXPECT_TRUE(ClosedByServer(fds[i])) << i;
    server.PumpUntil([] { return false; }, 200ms);
    EXPECT_TRUE(told.empty());
    const std::string text = log.Text();
    EXPECT_LE(Occurrences(text, "waited longest to log on"), CConnectionChurnLog::kLinesBurst);
    EXPECT_NE(std::string::npos, text.find("für neue geschlossen")) << "the wave is summed up";
    server.Stop();
    for (int fd : fds) close(fd);
    close(other);
}

// What a connection that waits to log on has said.
enum class Said {
    NoNames,   // an Identify without names: it is asked for them
    NoList,    // names on no list: its question waits for the teacher
    PingOnly,  // no log-on at all, but it spoke
};

struct Waiting {
    Said said;
    const char* from;
};

struct FullBoundCase {
    const char* what;
    size_t perAddress;  // the bound of an address
    size_t inAll;       // the bound in all
    std::vector<Waiting> waiting;  // in the order they connect
    const char* newcomer;
    size_t goes;  // which of the waiting gives up his place
};

// Who gives up his place for a newcomer at a full bound: at the bound of an
// address one of that address, in all one of the address that holds most
// (counting only those that could go); of them first one never asked for
// names, then the oldest asked; never one whose question waits for the
// teacher, whose box stays open meanwhile.
TEST(ConnectionLimits, AtAFullBoundTheNewcomerStaysAndTheRightOneGoes) {
    const FullBoundCase cases[] = {
        {"never asked before asked, at an address's bound", 3, 64,
         {{Said::NoNames, "127.0.0.3"}, {Said::NoNames, "127.0.0.3"}, {Said::PingOnly, "127.0.0.3"}}, "127.0.0.3", 2},
        {"never asked before asked, in all", 64, 3,
         {{Said::NoNames, "127.0.0.3"}, {Said::NoNames, "127.0.0.4"}, {Said::PingOnly, "127.0.0.5"}}, "127.0.0.6", 2},
        {"never one held for the teacher, at an address's bound", 3, 64,
         {{Said::NoList, "127.0.0.3"}, {Said::NoNames, "127.0.0.3"}, {Said::NoNames, "127.0.0.3"}}, "127.0.0.3", 1},
        {"never one held for the teacher, in all", 64, 3,
         {{Said::NoList, "127.0.0.3"}, {Said::NoNames, "127.0.0.4"}, {Said::NoNames, "127.0.0.5"}}, "127.0.0.6", 1},
        {"in all, the address that holds most", 64, 3,
         {{Said::NoNames, "127.0.0.3"}, {Said::NoNames, "127.0.0.4"}, {Said::NoNames, "127.0.0.4"}}, "127.0.0.6", 1},
        {"in all, only those that could go count", 64, 4,
         {{Said::NoNames, "127.0.0.4"},
          {Said::NoList, "127.0.0.3"},
          {Said::NoList, "127.0.0.3"},
          {Said::NoNames, "127.0.0.3"}},
         "127.0.0.6", 0},
    };
    for (const FullBoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        StormClass cls(4);
        ASSERT_TRUE(cls.Open());
        {
            ServerFixture server;
            server.Server().SetMaxPendingPerAddress(c.perAddress);
            server.Server().SetMaxPending(c.inAll);
            StormClass::RegisterHandlers(server.Table());
            ASSERT_TRUE(server.Start());
            // The main thread does not pump: the first question's box stays
            // open, and the others wait behind it.
            std::vector<int> fds;
            for (size_t i = 0; i < c.waiting.size(); ++i) {
                const Waiting& w = c.waiting[i];
                fds.push_back(ConnectLoopbackFrom(server.Port(), w.from));
                ASSERT_GE(fds.back(), 0);
                const std::string pc = "WARTE" + std::to_string(i);
                const std::string words =
                    w.said == Said::PingOnly ? WriteWireElement("Ping")
                    : w.said == Said::NoNames
                        ? WriteWireElement("Identify", {{"pc", pc}})
                        : WriteWireElement("Identify", {{"pc", pc}, {"name", "Fremd"}, {"vorname", "Fritz"}});
                send(fds.back(), words.data(), words.size(), MSG_NOSIGNAL);
                if (w.said == Said::NoList) {
                    const std::string seen = "Identify: from pc=" + pc + " ";
                    for (int t = 0; t < 10000 && !log.Contains(seen); ++t) std::this_thread::sleep_for(1ms);
                    ASSERT_TRUE(log.Contains(seen));
                } else {
                    ASSERT_TRUE(Hears(fds.back(), w.said == Said::NoNames ? "GetIdentify" : "Pong")) << i;
                }
            }
            const int newcomer = ConnectLoopbackFrom(server.Port(), c.newcomer);
            const std::string nameless = WriteWireElement("Identify", {{"pc", "NEU"}});
            send(newcomer, nameless.data(), nameless.size(), MSG_NOSIGNAL);
            EXPECT_TRUE(Hears(newcomer, "GetIdentify"));
            EXPECT_TRUE(ClosedByServer(fds[c.goes]));
            for (size_t i = 0; i < fds.size(); ++i) {
                if (i == c.goes) continue;
                EXPECT_FALSE(ClosedByServer(fds[i], 200ms)) << i;
            }
            EXPECT_FALSE(ClosedByServer(newcomer, 10ms));
            server.Stop();
            for (int fd : fds) close(fd);
            close(newcomer);
        }
        cls.Close();
    }
}

// A student who connects and says nothing at first has his time to speak:
// newer connections of his address, asked for names, push out the older
// ones, never him, and his log-on comes after them. Also when so many
// silent ones follow him that he must take his place before his time is
// over: there he goes last, after those asked for names. His time outlasts
// the test, so that however slow the machine he speaks within it; that the
// time ends at all shows where silent connections take their places by it
// (AFullBoundOfAnAddressMakesRoomForTheNewcomerTheOldestGoes).
TEST(ConnectionLimits, AStudentWhoSaysNothingAtFirstKeepsHisTimeToSpeak) {
    constexpr size_t kBound = 2;
    constexpr int64_t kOutlastsTheTestMs = 3600 * 1000;
    for (const bool crowd : {false, true}) {
        SCOPED_TRACE(crowd ? "made to take his place early by silent ones after him" : "alone");
        StormClass cls(4);
        ASSERT_TRUE(cls.Open());
        ServerFixture server;
        server.Server().SetMaxPendingPerAddress(kBound);
        server.Server().SetFirstWordsMs(kOutlastsTheTestMs);
        StormClass::RegisterHandlers(server.Table());
        ASSERT_TRUE(server.Start());
        const auto askedForNames = [&](int n) {
            const int fd = ConnectLoopbackFrom(server.Port(), "127.0.0.3");
            const std::string nameless = WriteWireElement("Identify", {{"pc", "OHNE" + std::to_string(n)}});
            send(fd, nameless.data(), nameless.size(), MSG_NOSIGNAL);
            EXPECT_TRUE(Hears(fd, "GetIdentify")) << n;
            return fd;
        };
        std::vector<int> asked;
        for (int n = 0; n < static_cast<int>(kBound); ++n) asked.push_back(askedForNames(n));

        const int student = ConnectLoopbackFrom(server.Port(), "127.0.0.3");
        ASSERT_GE(student, 0);
        std::vector<int> silent;
        size_t pushedOut = 0;
        if (crowd) {
            // With him one more than may wait for their first words: his
            // place pushes out the oldest asked for names. Then two of them
            // leave, so that no newer one takes its place early for the two
            // asked for names that come next, before they speak.
            for (size_t i = 0; i < server.Server().Bounds().newcomers; ++i)
                silent.push_back(ConnectLoopbackFrom(server.Port(), "127.0.0.3"));
            ASSERT_TRUE(ClosedByServer(asked.front()));
            ++pushedOut;
            for (int i = 0; i < 2; ++i) {
                close(silent.back());
                silent.pop_back();
            }
        }
        for (int n = 0; n < static_cast<int>(kBound); ++n) asked.push_back(askedForNames(static_cast<int>(kBound) + n));
        const StudentIdentity id = cls.Identity(0);
        const std::string identify =
            WriteWireElement("Identify", {{"pc", id.pc}, {"name", id.name}, {"vorname", id.vorname}});
        send(student, identify.data(), identify.size(), MSG_NOSIGNAL);
        EXPECT_TRUE(Hears(student, "SetBlock")) << "pushed out before his time to speak was over";
        EXPECT_EQ(1, cls.LoggedOnRows());
        // Each newer one pushed out the oldest asked before it.
        for (size_t i = 0; i < pushedOut + kBound; ++i) EXPECT_TRUE(ClosedByServer(asked[i])) << i;
        server.Stop();
        for (int fd : asked) close(fd);
        for (int fd : silent) close(fd);
        close(student);
        cls.Close();
    }
}

TEST(ConnectionLimits, OutOfDescriptorsTheServerWaitsQuietlyAndAcceptsOnceThereAreSome) {
    LogCapture log;
    ServerFixture server;
    ASSERT_TRUE(server.Start());
    plat::DescriptorLimit before;
    ASSERT_TRUE(plat::GetDescriptorLimit(before));
    // The clients' sockets exist before the limit drops, so that only the
    // server's accept lacks a descriptor.
    std::vector<int> clients;
    for (int i = 0; i < 3; ++i) clients.push_back(NewSocket());
    int highest = 0;
    for (int fd = 0; fd < 65536; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) highest = fd;
    }
    ASSERT_TRUE(plat::SetDescriptorSoftLimit(static_cast<uint64_t>(highest) + 1));
    // Gaps below the limit are taken too.
    std::vector<int> fillers;
    for (int fd = dup(0); fd >= 0; fd = dup(0)) fillers.push_back(fd);
    for (int fd : clients) ASSERT_TRUE(ConnectSocketFrom(fd, server.Port(), "127.0.0.5"));
    std::this_thread::sleep_for(100ms);
    const long ticksBefore = ServerThreadTicks();
    std::this_thread::sleep_for(1000ms);
    const long spent = ServerThreadTicks() - ticksBefore;
    const int acceptedWhileShort = server.Server().ConnectionCount();
    for (int fd : fillers) close(fd);
    ASSERT_TRUE(plat::SetDescriptorSoftLimit(before.soft));

    EXPECT_EQ(0, acceptedWhileShort);
    // A spinning thread would have used the whole second (100 ticks).
    EXPECT_LT(spent, 30);
    EXPECT_EQ(1u, Occurrences(log.Text(), "no descriptor left"));
    // Accepting resumes with the descriptors back, at the end of a pause.
    EXPECT_TRUE(server.PumpUntil([&] { return server.Server().ConnectionCount() == 3; }))
        << server.Server().ConnectionCount();
    server.Stop();
    for (int fd : clients) close(fd);
}

// At start the console raises its soft limit on descriptors to what its
// bounds need, within the hard limit, and no further; one that has more
// already keeps it.
TEST(ConnectionLimits, StartUpRaisesTheSoftDescriptorLimitToWhatTheBoundsNeed) {
    plat::DescriptorLimit before;
    ASSERT_TRUE(plat::GetDescriptorLimit(before));
    for (const uint64_t soft : {uint64_t{256}, uint64_t{1024}, kWantedDescriptors + 1000}) {
        const uint64_t start = std::min(soft, before.hard);
        ASSERT_TRUE(plat::SetDescriptorSoftLimit(start));
        TTcpServerThread::RaiseDescriptorLimit();
        plat::DescriptorLimit after;
        ASSERT_TRUE(plat::GetDescriptorLimit(after));
        const uint64_t expected = start >= kWantedDescriptors ? start : std::min(kWantedDescriptors, before.hard);
        EXPECT_EQ(expected, after.soft) << "from " << start << ", hard limit " << before.hard;
        EXPECT_EQ(before.hard, after.hard);
    }
    ASSERT_TRUE(plat::SetDescriptorSoftLimit(before.soft));
}

}  // namespace
