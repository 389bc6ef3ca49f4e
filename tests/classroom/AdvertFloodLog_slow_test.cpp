// Adverts that anybody can send, as fast as the network carries them: a
// "find" that names the class is answered, and once made the console write
// a line each, on the main thread, without bound. Their lines are rationed
// by sender like a peer's and summed up once a second, so twenty seconds of
// them from one address leave a few dozen lines, and the class's server
// logs a member on meanwhile.

#include "classroom/AdvertConstants.h"
#include "classroom/Advertiser.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/KemTcpServer.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/NetworkIdentity.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimulatedStudent.h"
#include "tests/support/StormClass.h"
#include "tests/support/StudentWire.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kKlasse = "5a";
constexpr auto kFloodTime = 20s;

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The sum of the numbers that the advertiser's sums in text say.
uint64_t Summed(const std::string& text) {
    const std::string lead = "Adverts anderer, nicht einzeln protokolliert: ";
    uint64_t summed = 0;
    for (size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1))
        summed += std::stoull(text.substr(at + lead.size()));
    return summed;
}

// "find" adverts naming the class, from 127.0.0.2, as fast as they go.
class FindFlood {
public:
    explicit FindFlood(uint16_t port) : m_thread([this, port] { Run(port); }) {}
    ~FindFlood() {
        m_stop = true;
        m_thread.join();
    }
    uint64_t Sent() const { return m_sent.load(); }

private:
    void Run(uint16_t port) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = inet_addr("127.0.0.2");
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::string find =
            WriteWireElement("Advertise", {{"pc", "OTHER"}, {"user", "x"}, {"action", "find"}, {"klasse", kKlasse}});
        while (!m_stop) {
            if (sendto(fd, find.data(), find.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0) ++m_sent;
        }
        close(fd);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_sent{0};
    std::thread m_thread;
};

TEST(AdvertFloodLog, TwentySecondsOfFindsFromOneAddressLeaveABoundedLog) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const NetworkIdentity identity{"TEACHER", "lehrer", {"192.0.2.10"}};
    SetOwnNetworkIdentity(&identity);
    StormClass cls(1);
    ASSERT_TRUE(cls.Open());
    {
        CMainThreadInvoker invoker;
        TKemCmdHandler table;
        StormClass::RegisterHandlers(table);
        AdvertiserEnvironment env;
        const uint16_t advertPort = FakeConsole::FreeUdpPort();
        ASSERT_NE(advertPort, 0);
        env.settings = [advertPort] {
            AdvertSettings settings;
            settings.target = "127.255.255.255";
            settings.advertPort = advertPort;
            settings.timeoutMs = kAdvertIntervalMaxMs;
            settings.tcpPort = 0;
            return settings;
        };
        env.subnetBroadcasts = [] { return std::vector<std::string>{}; };
        // Nothing leaves the loopback network; the answers need not go at all.
        env.sendTap = [](const std::string&, uint16_t, const std::string&) { return false; };
        env.invoker = &invoker;
        env.handlerTable = &table;
        TglbAdvertiser advertiser(env);
        ASSERT_TRUE(advertiser.StartService(kKlasse, "R101", {}, false));
        const auto pump = [&](const std::function<bool()>& done, Clock::duration limit) {
            const Clock::time_point end = Clock::now() + limit;
            while (!done() && Clock::now() < end) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                invoker.Pump();
            }
            return done();
        };

        LogCapture log(LogCapture::Output::File);
        const size_t before = Lines(log.Text());
        const Clock::time_point start = Clock::now();
        uint64_t sent = 0;
        {
            FindFlood flood(advertPort);
            pump([] { return false; }, kFloodTime / 2);
            SimulatedStudent member(cls.Identity(0));
            ASSERT_TRUE(member.Connect(advertiser.BoundPort()));
            EXPECT_TRUE(pump([&] { return member.Count("SetBlock") > 0; }, 120s));
            pump([&] { return Clock::now() - start >= kFloodTime; }, kFloodTime);
            sent = flood.Sent();
        }
        // What came in after the flood, and the last sum.
        pump([] { return false; }, std::chrono::milliseconds(2 * kAdvertLinesSumIntervalMs));
        const size_t seconds =
            static_cast<size_t>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()) + 1;
        const std::string text = log.Text();
        const size_t grown = Lines(text) - before;
        const size_t found = Occurrences(text, "AdvFind: found Klasse");
        std::fprintf(stderr, "flood: %llu finds sent, %zu found lines, %llu summed, %zu lines in %zu s\n",
                     static_cast<unsigned long long>(sent), found, static_cast<unsigned long long>(Summed(text)),
                     grown, seconds);
        EXPECT_TRUE(log.Contains(cls.LogonLine(0)));
        EXPECT_LE(grown, 1000u);
        EXPECT_LE(found, kSenderLogBurst + seconds * kSenderLogPerSecond);
        EXPECT_LE(Occurrences(text, "Adverts anderer, nicht einzeln protokolliert"), seconds + 1);
        // The flood was one: far more finds were handled than written.
        EXPECT_GT(Summed(text), 10 * found);
        advertiser.StopService();
    }
    cls.Close();
    SetOwnNetworkIdentity(nullptr);
}

}  // namespace
