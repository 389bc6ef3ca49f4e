/*
 * Runs TglbAdvertiser against a FakeConsole on a loopback UDP port. Make hands the advertiser
 * lambdas that read the fixture's settings, subnet list and clock, so tests change them or move
 * time on through m_now. The send tap records every outgoing datagram in m_sent before it is sent.
 * Datagrams and queued main-thread calls are delivered only while Pump runs the Qt loop and the
 * invoker, so every wait goes through Pump or SendMarkerAndWait. The tests cover get, add and del
 * adverts, conflict checks before a service starts, answers to finds, peer expiry, hostile input,
 * the answer spacing, broadcast targets and the boxes shown when a start fails.
 */
#include "classroom/Advertiser.h"

#include "classroom/AdvertConstants.h"

#include "classroom/KemCmdHandler.h"
#include "classroom/KemTcpServer.h"
#include "classroom/MainThreadInvoker.h"
#include "classroom/NetworkIdentity.h"
#include "base/StringFunctions.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/SimulatedStudent.h"
#include "tests/support/StudentWire.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The event loop that delivers datagrams and timer events, for the whole run.
class QtEnvironment : public ::testing::Environment {
public:
    // The application is built once before the first test and destroyed after the last, because
    // sockets and timers deliver their events through its loop.
    void SetUp() override { m_app = std::make_unique<QCoreApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    // QCoreApplication keeps references to argc and argv, so they are members and outlive m_app.
    int m_argc = 1;
    char m_name[5] = "test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

// Registration runs during static initialisation, and gtest takes ownership of the environment.
// The pointer itself is never read, hence [[maybe_unused]].
[[maybe_unused]] ::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// One datagram as the send tap saw it, including those the tap then keeps off the wire.
struct SentDatagram {
    std::string address;
    uint16_t port = 0;
    std::string text;
};

class AdvertiserNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        const NetworkIdentity identity{"TEACHER", "lehrer", {"192.0.2.10"}};
        SetOwnNetworkIdentity(&identity);
        // A port of 0 means none was found, so the test stops here.
        m_port = FakeConsole::FreeUdpPort();
        ASSERT_NE(m_port, 0);
        // The loopback broadcast reaches the fake console and also passes the send tap's prefix
        // check.
        m_settings.target = "127.255.255.255";
        m_settings.advertPort = m_port;
        m_settings.timeoutMs = kAdvertIntervalMaxMs;  // no timer adverts unless a test asks for them
        // Port 0 lets the control server pick its own port, which the tests read back through
        // BoundPort.
        m_settings.tcpPort = 0;
    }
    void TearDown() override {
        m_advertiser.reset();
        SetOwnNetworkIdentity(nullptr);
    }

    FakeConsole& StartFake(std::string sourceIp = "127.0.0.2") {
        m_fake = std::make_unique<FakeConsole>(m_port, std::move(sourceIp));
        EXPECT_TRUE(m_fake->IsReady());
        return *m_fake;
    }

    // The lambdas capture this, so later changes to m_settings, m_subnets and m_now reach a live
    // advertiser. m_resolve, by contrast, is copied when Make runs. Tests reset m_advertiser
    // before calling Make again, because the assignment builds the new advertiser before
    // destroying the old one.
    TglbAdvertiser& Make() {
        AdvertiserEnvironment env;
        env.settings = [this] { return m_settings; };
        env.subnetBroadcasts = [this] { return m_subnets; };
        // Nothing leaves the loopback network, whatever a test sets up.
        env.sendTap = [this](const std::string& address, uint16_t port, const std::string& text) {
            m_sent.push_back({address, port, text});
            return address.rfind("127.", 0) == 0;
        };
        env.invoker = &m_invoker;
        env.handlerTable = &m_table;
        env.clock = [this] { return m_now; };
        env.resolve = m_resolve;
        m_advertiser = std::make_unique<TglbAdvertiser>(env);
        return *m_advertiser;
    }

    // Polls done and, between checks, processes pending Qt events for up to 10 ms, then runs the
    // invoker's queued calls. The timeout is real time and does not depend on m_now. It returns
    // false on timeout, so callers wrap it in ASSERT_TRUE.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            m_invoker.Pump();
        }
        return true;
    }

    // Sends an advert that marks its place in the datagram stream and waits
    // until the console has stored it: everything sent before it has been
    // handled, and everything the console sent in answer has gone out.
    bool SendMarkerAndWait(const std::string& name) {
        // Each marker needs a name not used before; otherwise FindByPc would already succeed on an
        // earlier marker and the wait would prove nothing.
        m_fake->SendAdvert({{"pc", name}, {"user", "marker"}, {"action", "add"}});
        return Pump([&] { return m_advertiser->Peers().FindByPc(name).has_value(); });
    }

    // Parses each recorded datagram and counts only those whose first element carries the given
    // action.
    size_t SentCount(const std::string& action) const {
        size_t count = 0;
        for (const SentDatagram& sent : m_sent) {
            std::string text = sent.text;
            WireReader reader;
            reader.Feed(text.data(), text.size());
            const std::optional<WireElement> element = reader.Next();
            if (element && element->Attr("action") == action)
                ++count;
        }
        return count;
    }

    uint16_t m_port = 0;
    // The advertiser's clock, moved on by the tests alone.
    std::chrono::steady_clock::time_point m_now = std::chrono::steady_clock::now();
    AdvertSettings m_settings;
    std::vector<std::string> m_subnets;
    std::vector<SentDatagram> m_sent;
    // Its queued calls run only from Pump, never on their own.
    CMainThreadInvoker m_invoker;
    TKemCmdHandler m_table;
    std::unique_ptr<FakeConsole> m_fake;
    std::unique_ptr<TglbAdvertiser> m_advertiser;
    // Records the boxes the advertiser asks for. Tests read them through Shown() and reset them
    // with Clear.
    orvtest::RecordingMessageBoxes m_boxes;
    // Null unless a test sets it, and it must be set before Make, which passes it on as it is.
    HostResolver m_resolve = nullptr;
};

// The names that lead every advert of this console; they match the identity installed in SetUp.
const WireAttrs kOwnNames = {{"pc", "TEACHER"}, {"user", "lehrer"}};

// Takes attrs by value so the constants stay untouched. Order is kept because expected texts are
// compared byte for byte with WriteWireElement output.
WireAttrs With(WireAttrs attrs, const WireAttrs& more) {
    attrs.insert(attrs.end(), more.begin(), more.end());
    return attrs;
}

TEST_F(AdvertiserNetTest, CreationAsksForAdvertsAndDestructionWithdrawsTwice) {
    FakeConsole& fake = StartFake();
    TglbAdvertiser& advertiser = Make();
    ASSERT_TRUE(advertiser.IsInitialised());
    ASSERT_TRUE(fake.WaitForFromConsole("get", 1));
    const ReceivedAdvert get = *fake.LastFromConsole("get");
    EXPECT_EQ(get.element.raw, WriteWireElement("Advertise", With(kOwnNames, {{"action", "get"}})));
    // The console sends from the port it listens on.
    EXPECT_EQ(get.senderPort, m_port);

    m_advertiser.reset();
    // Waits for the second del in total; destruction sends two.
    ASSERT_TRUE(fake.WaitForFromConsole("del", 2));
    EXPECT_EQ(fake.LastFromConsole("del")->element.raw,
              WriteWireElement("Advertise", With(kOwnNames, {{"action", "del"}})));
}

TEST_F(AdvertiserNetTest, ServiceStartsTheServerAdvertisesItsPortAndStops) {
    FakeConsole& fake = StartFake();
    TglbAdvertiser& advertiser = Make();
    // " 5a " shows up as "5a" in the advert below. The PC list has no effect on the advert, since
    // selection mode is off.
    ASSERT_TRUE(advertiser.StartService(" 5a ", "R101", {"ignored"}, false));
    ASSERT_NE(advertiser.ControlServer(), nullptr);
    const uint16_t bound = advertiser.BoundPort();
    ASSERT_NE(bound, 0);
    EXPECT_TRUE(advertiser.IsAdvertising());
    EXPECT_TRUE(m_boxes.Shown().empty());

    ASSERT_TRUE(fake.WaitForFromConsole("add", 1));
    EXPECT_EQ(fake.LastFromConsole("add")->element.raw,
              WriteWireElement("Advertise", With(kOwnNames, {{"action", "add"},
                                                            {"raum", "R101"},
                                                            {"klasse", "5a"},
                                                            {"server", std::to_string(bound)}})));

    // A connected student shows that StopService closes live connections, not only the listener.
    SimulatedStudent student;
    ASSERT_TRUE(student.Connect(bound, false));
    ASSERT_TRUE(Pump([&] { return advertiser.ControlServer()->ConnectionCount() == 1; }));

    // The count is cumulative, so it is taken before stopping and the wait below adds two to it.
    const size_t dels = fake.CountFromConsole("del");
    advertiser.StopService();
    EXPECT_EQ(advertiser.ControlServer(), nullptr);
    EXPECT_EQ(advertiser.BoundPort(), 0);
    EXPECT_FALSE(advertiser.IsAdvertising());
    EXPECT_TRUE(student.WaitForClosed());
    ASSERT_TRUE(fake.WaitForFromConsole("del", dels + 2));
    // Idle again: the own advert holds only the names.
    EXPECT_EQ(advertiser.OwnAdvert().GetText(), WriteWireElement("Advertise", kOwnNames));
}

// A connection that never identifies itself may hold a place in the server
// for half a minute, not for ever: the deadline the session's own server
// gives, read back, as the log-on tests cannot wait for it.
TEST_F(AdvertiserNetTest, TheSessionsServerGivesANewConnectionThirtySecondsToIdentify) {
    StartFake();
    TglbAdvertiser& advertiser = Make();
    ASSERT_TRUE(advertiser.StartService("5a", "R101", {}, false));
    ASSERT_NE(advertiser.ControlServer(), nullptr);
    // Reads the deadline back instead of waiting 30 s for it.
    EXPECT_EQ(advertiser.ControlServer()->LogonTimeoutMs(), 30000);
}

TEST_F(AdvertiserNetTest, TimerAdvertisesAgainWithTheClampedInterval) {
    struct Case {
        int timeoutMs;
        int interval;
    };
    // The interval is timeoutMs clamped to between 1000 and 600000 ms: 500 becomes 1000, 700000
    // becomes 600000, and 10000 stays as it is.
    const Case cases[] = {{500, 1000}, {700000, 600000}, {10000, 10000}};
    for (const Case& c : cases) {
        m_settings.timeoutMs = c.timeoutMs;
        TglbAdvertiser& advertiser = Make();
        // A PC list skips the search, as in a selection-mode session.
        ASSERT_TRUE(advertiser.StartAdvertise("5a", "R101", 4999, "pc 1"));
        EXPECT_TRUE(advertiser.IsTimerActive());
        EXPECT_EQ(advertiser.TimerInterval(), c.interval) << c.timeoutMs;
        // Destroyed before the next case's Make, so only one advertiser exists at a time.
        m_advertiser.reset();
    }
}

TEST_F(AdvertiserNetTest, TimerSendsTheSelectionAdvertRepeatedly) {
    // Clamped to a 1000 ms interval, so three adds arrive well within the 20 s wait.
    m_settings.timeoutMs = 500;
    FakeConsole& fake = StartFake();
    TglbAdvertiser& advertiser = Make();
    ASSERT_TRUE(advertiser.StartService("5a", "R101", {"pc 1", "Pc2"}, true));
    ASSERT_TRUE(Pump([&] { return fake.CountFromConsole("add") >= 3; }, 20s));
    // Names in pclist are upper-cased, quoted when they contain a space, and joined with commas:
    // "pc 1" and "Pc2" become "PC 1" in quotes and PC2.
    EXPECT_EQ(fake.LastFromConsole("add")->element.raw,
              WriteWireElement("Advertise", With(kOwnNames, {{"action", "add"},
                                                            {"raum", "R101"},
                                                            {"klasse", "5a"},
                                                            {"pclist", "\"PC 1\",PC2"},
                                                            {"server", std::to_string(advertiser.BoundPort())}})));
}

TEST_F(AdvertiserNetTest, ServiceRefusesWhatAnotherConsoleServes) {
    const std::string contact = "Kontaktieren Sie folgenden Benutzer\r\nPC=";
    struct Case {
        const char* what;
        WireAttrs answer;  // the other console's advert; empty: none
        std::string raum;
        bool selection;
        std::string box;  // empty: the service starts
    };
    // Matching ignores case. A room named default in any case never conflicts on the room, though
    // its class still can. In selection mode a room match alone does not block, but the PC still
    // does. The box shows the console's own PC and class, followed by the other side's PC as it
    // was sent.
    const Case cases[] = {
        {"room", {{"pc", "OTHER"}, {"user", "kollege"}, {"action", "add"}, {"raum", "r101"}, {"klasse", "7b"}},
         "R101", false, "Der Raum \"R101\" wird bereits angeboten.\r\n" + contact + "OTHER   Benutzer=kollege"},
        {"class", {{"pc", "OTHER"}, {"user", "kollege"}, {"action", "add"}, {"raum", "R200"}, {"klasse", "5A"}},
         "R101", false, "Die Klasse \"5a\" wird bereits angeboten.\r\n" + contact + "OTHER   Benutzer=kollege"},
        {"class while the room is DEFAULT",
         {{"pc", "OTHER"}, {"user", "kollege"}, {"action", "add"}, {"raum", "R200"}, {"klasse", "5a"}}, "Default",
         false, "Die Klasse \"5a\" wird bereits angeboten.\r\n" + contact + "OTHER   Benutzer=kollege"},
        {"pc", {{"pc", "teacher"}, {"user", "kollege"}, {"action", "add"}, {"raum", "R300"}}, "R101", false,
         "Der PC \"TEACHER\" wird bereits benutzt.\r\n" + contact + "teacher   Benutzer=kollege"},
        {"pc in selection mode", {{"pc", "TEACHER"}, {"user", "kollege"}, {"action", "add"}, {"raum", "R101"}},
         "R101", true, "Der PC \"TEACHER\" wird bereits benutzt.\r\n" + contact + "TEACHER   Benutzer=kollege"},
        {"room in selection mode", {{"pc", "OTHER"}, {"user", "kollege"}, {"action", "add"}, {"raum", "R101"}},
         "R101", true, ""},
        {"DEFAULT room", {{"pc", "OTHER"}, {"user", "kollege"}, {"action", "add"}, {"raum", "DEFAULT"},
                          {"klasse", "7b"}}, "default", false, ""},
        {"nobody", {}, "R101", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh port and fake console, so datagrams from earlier cases stay apart
        // from this one.
        m_port = FakeConsole::FreeUdpPort();
        m_settings.advertPort = m_port;
        // Cleared because each case expects exactly one box or none.
        m_boxes.Clear();
        FakeConsole& fake = StartFake();
        fake.AnswerFind(c.answer);
        TglbAdvertiser& advertiser = Make();
        // The other console advertises as well as answering finds: its
        // advert waits in the console's socket for the search, which so
        // finds it however late the answer to its find would come.
        if (!c.answer.empty()) {
            ASSERT_TRUE(fake.SendAdvert(c.answer));
        }
        const bool started = advertiser.StartService("5a", c.raum, {"PC7"}, c.selection);
        EXPECT_EQ(started, c.box.empty());
        // The control server exists exactly when the start succeeded.
        EXPECT_EQ(advertiser.ControlServer() != nullptr, c.box.empty());
        const std::vector<MessageBoxRequest> shown = m_boxes.Shown();
        if (c.box.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, c.box);
            EXPECT_EQ(shown[0].flags, kErrorBoxTopMostFlags);
        }
        m_advertiser.reset();
        m_fake.reset();
    }
}

TEST_F(AdvertiserNetTest, AdvertFromLoopbackAddressNeverConflicts) {
    FakeConsole& fake = StartFake("127.0.0.1");
    // The answer would conflict on the room if it came from any other address.
    fake.AnswerFind({{"pc", "OTHER"}, {"user", "kollege"}, {"action", "add"}, {"raum", "R101"}});
    TglbAdvertiser& advertiser = Make();
    EXPECT_TRUE(advertiser.StartService("5a", "R101", {}, false));
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(AdvertiserNetTest, FindIsAnsweredOnlyWhenItMatches) {
    StartFake();
    TglbAdvertiser& advertiser = Make();
    ASSERT_TRUE(advertiser.StartService("5a", "R101", {}, false));
    struct Case {
        WireAttrs query;
        bool answered;
    };
    // A query is answered when its class, its room or its PC matches this console, with no regard
    // to case, and "get" is always answered. The first case matches on the class alone. Empty
    // class and room values match nothing.
    const Case cases[] = {
        {{{"pc", "OTHER"}, {"action", "find"}, {"klasse", "5A"}, {"raum", "R9"}}, true},
        {{{"pc", "OTHER"}, {"action", "FIND"}, {"raum", "r101"}}, true},
        {{{"pc", "teacher"}, {"action", "find"}}, true},
        {{{"pc", "OTHER"}, {"action", "find"}, {"raum", "R9"}}, false},
        {{{"pc", "OTHER"}, {"action", "find"}, {"klasse", ""}, {"raum", ""}}, false},
        {{{"pc", "OTHER"}, {"action", "get"}}, true},
    };
    int marker = 0;
    for (const Case& c : cases) {
        const size_t before = SentCount("add");
        m_now += std::chrono::milliseconds(kAdvertAnswerSpacingMs);  // answers are spaced
        // The marker sent next shows that this query was handled and any answer recorded before
        // the count is compared.
        m_fake->SendAdvert(c.query);
        ASSERT_TRUE(SendMarkerAndWait("MARKER" + std::to_string(++marker)));
        EXPECT_EQ(SentCount("add"), before + (c.answered ? 1 : 0)) << WriteWireElement("Advertise", c.query);
    }
    // Queries are not stored, and neither are the console's own adverts that
    // came back to it: only the markers are.
    EXPECT_FALSE(advertiser.Peers().FindByPc("OTHER"));
    // One stored peer for each of the six markers.
    EXPECT_EQ(advertiser.Peers().Count(), marker);
}

TEST_F(AdvertiserNetTest, ConsoleThatFellSilentStopsBlockingAfterTheExpiry) {
    FakeConsole& fake = StartFake();
    TglbAdvertiser& advertiser = Make();
    const WireAttrs advert = {{"pc", "OTHER"}, {"user", "kollege"}, {"action", "add"}, {"raum", "R101"}};
    // Derived from the same timeout the advertiser was built with, so the clock steps below fall
    // on either side of it.
    const auto expiry = AdvertPeerExpiry(m_settings.timeoutMs);
    fake.SendAdvert(advert);
    ASSERT_TRUE(SendMarkerAndWait("MARKER1"));
    ASSERT_TRUE(advertiser.AdvSearch("5a", "R101"));

    // A repeated advert keeps the entry alive past the first one's expiry.
    m_now += expiry - 1ms;
    fake.SendAdvert(advert);
    ASSERT_TRUE(SendMarkerAndWait("MARKER2"));
    // Now past the first advert's expiry, but not the refreshed one's.
    m_now += 2ms;
    const std::optional<AdvHit> refreshed = advertiser.AdvSearch("5a", "R101");
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->reason, AdvConflict::Raum);
    // Refused with a box; the count stays at one when the later start succeeds.
    EXPECT_FALSE(advertiser.StartService("5a", "R101", {}, false));
    EXPECT_EQ(m_boxes.Shown().size(), 1u);

    // Then it falls silent: no advert, no answer to the search.
    m_now += expiry;
    EXPECT_FALSE(advertiser.AdvSearch("5a", "R101"));
    EXPECT_FALSE(advertiser.Peers().FindByPc("OTHER"));
    for (int i = 0; i < advertiser.Peers().Count(); ++i)
        EXPECT_NE(advertiser.Peers().Get(i)->GetPc(), "OTHER");  // dropped, not merely hidden
    EXPECT_TRUE(advertiser.StartService("5a", "R101", {}, false));
    EXPECT_EQ(m_boxes.Shown().size(), 1u);
}

TEST_F(AdvertiserNetTest, DatagramFromAnOwnAddressIsIgnored) {
    TglbAdvertiser& advertiser = Make();
    const std::string advert =
        WriteWireElement("Advertise", {{"pc", "OTHER"}, {"action", "add"}, {"raum", "R101"}});
    // Called directly, with no fake console or event loop: this address is the one SetUp installed
    // as own, so the peer list stays empty.
    advertiser.HandleAdvert("192.0.2.10", 4000, advert);
    EXPECT_EQ(advertiser.Peers().Count(), 0);
    advertiser.HandleAdvert("192.0.2.11", 4000, advert);
    EXPECT_EQ(advertiser.Peers().Count(), 1);
}

TEST_F(AdvertiserNetTest, HostileDatagramsAreDroppedWithoutHarm) {
    FakeConsole& fake = StartFake();
    TglbAdvertiser& advertiser = Make();
    const std::string hostileName = "X\r\n<3>forged record\x1b[2J" + std::string(3000, 'N');
    // Each raw datagram is malformed in a different way: not an element, a run of brackets, an
    // oversize attribute, odd characters, and an element that never closes.
    fake.SendRaw("garbage that is no element at all");
    fake.SendRaw(std::string(9000, '<'));
    fake.SendRaw(WriteWireElement("Advertise", {{"pc", "HUGE"}, {"raum", std::string(7000, 'R')}}));
    fake.SendRaw("<Advertise pc=\"" + std::string(50, '!') + "\" raum=\"%%%\"/>");
    fake.SendRaw("<Advertise pc=\"SE9MRA==\">never ends");
    fake.SendRaw(WriteWireElement("Advertise", {{"pc", hostileName}, {"user", "\x01\x02"}, {"raum", "R5"}}));
    ASSERT_TRUE(SendMarkerAndWait("MARKER1"));

    EXPECT_FALSE(advertiser.Peers().FindByPc("HUGE"));  // longer than an advert may be
    const std::optional<TKemAdvertiser> hostile = advertiser.Peers().FindByRaum("R5");
    ASSERT_TRUE(hostile);
    EXPECT_EQ(hostile->GetPc().find_first_of("\r\n\x1b"), std::string::npos);
    EXPECT_LE(hostile->GetPc().size(), kAdvertTextMax + 3);
    EXPECT_EQ(hostile->GetUser(), "??");

    // In batches that the socket's receive buffer holds; a "get" after each
    // shows that the console handled the batch and still answers.
    constexpr size_t kBatch = 40;
    // Sends distinct PCs until at least 80 beyond kAdvertPeersMax have arrived; the store must
    // stop at the cap. m_now moves on before each get so the spacing does not hold back its
    // answer.
    for (size_t sent = 0; sent < kAdvertPeersMax + 2 * kBatch; sent += kBatch) {
        for (size_t i = sent; i < sent + kBatch; ++i)
            fake.SendAdvert({{"pc", "FLOOD" + std::to_string(i)}, {"action", "add"}});
        const size_t before = SentCount("");
        m_now += std::chrono::milliseconds(kAdvertAnswerSpacingMs);
        fake.SendAdvert({{"pc", "OTHER"}, {"action", "get"}});
        // A rise in this count is taken as the answer to the get.
        ASSERT_TRUE(Pump([&] { return SentCount("") > before; }));
    }
    EXPECT_EQ(static_cast<size_t>(advertiser.Peers().Count()), kAdvertPeersMax);
}

// 20,000 "get" datagrams once made the console broadcast hundreds of adverts
// a second: questions are answered at most once in the spacing.
TEST_F(AdvertiserNetTest, AFloodOfQuestionsIsAnsweredOnceInTheSpacing) {
    FakeConsole& fake = StartFake();
    TglbAdvertiser& advertiser = Make();
    ASSERT_TRUE(advertiser.StartService("5a", "R101", {}, false));
    // Advanced first so the start's own advert does not hold back the first round's answer.
    m_now += std::chrono::milliseconds(kAdvertAnswerSpacingMs);
    const size_t before = SentCount("add");
    int marker = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 30; ++i) {
            // Alternates get and a find matching class 5a; either alone would be answered.
            fake.SendAdvert({{"pc", "OTHER"}, {"action", i % 2 ? "get" : "find"}, {"klasse", "5a"}});
        }
        ASSERT_TRUE(SendMarkerAndWait("MARKER" + std::to_string(++marker)));
        // The clock stands still within a round, so thirty questions yield exactly one add.
        EXPECT_EQ(SentCount("add"), before + static_cast<size_t>(round) + 1) << round;
        m_now += std::chrono::milliseconds(kAdvertAnswerSpacingMs);
    }
}

TEST_F(AdvertiserNetTest, BroadcastGoesToEverySubnetThenTheTarget) {
    struct Case {
        std::string target;
        std::vector<std::string> expected;
    };
    // For the all-ones target, or none, each subnet broadcast is sent first and the target last.
    // Any other target gets the datagram alone.
    const Case cases[] = {
        {"255.255.255.255", {"10.1.255.255", "192.168.7.255", "255.255.255.255"}},
        {"", {"10.1.255.255", "192.168.7.255", "255.255.255.255"}},
        {"127.255.255.255", {"127.255.255.255"}},
    };
    m_subnets = {"10.1.255.255", "192.168.7.255"};
    for (const Case& c : cases) {
        m_settings.target = c.target;
        m_sent.clear();
        // Creation sends only the get, so m_sent holds one datagram per address.
        Make();  // the "get" of the start
        std::vector<std::string> addresses;
        for (const SentDatagram& sent : m_sent) {
            addresses.push_back(sent.address);
            EXPECT_EQ(sent.port, m_port);
        }
        EXPECT_EQ(addresses, c.expected) << c.target;
        m_advertiser.reset();
    }
}

TEST_F(AdvertiserNetTest, AdvertPortZeroStartsNoAdvertsAndNoServiceAndSaysWhy) {
    m_settings.advertPort = 0;
    TglbAdvertiser& advertiser = Make();
    EXPECT_FALSE(advertiser.IsInitialised());
    EXPECT_FALSE(advertiser.StartService("5a", "R101", {}, false));
    EXPECT_EQ(advertiser.ControlServer(), nullptr);
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].text, std::string(kAdvertFailedBegin) + kAdvertPortZeroText);
    // Not even the creation get was sent.
    EXPECT_TRUE(m_sent.empty());
}

// A socket that takes a port for itself alone (no address reuse), so that
// the console's bind or listen on it fails.
struct PortTaker {
    // The value-initialised address binds to every local address. Port 0 asks the kernel for a
    // free port, which getsockname reads back into bound. The && skips listen for datagram sockets
    // and whenever bind failed.
    PortTaker(int type, uint16_t port) {
        fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             (type != SOCK_STREAM || listen(fd, 1) == 0);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        bound = ntohs(address.sin_port);
    }
    ~PortTaker() { close(fd); }
    int fd = -1;
    bool ok = false;
    uint16_t bound = 0;
};

// A class start that failed for want of a port went back to the choice
// without a word: the teacher is told what failed and why.
TEST_F(AdvertiserNetTest, AStartThatFailsForWantOfAPortShowsTheReason) {
    {
        // The UDP port is held inside this block only, so it is free again for the fake console in
        // the second part.
        PortTaker taken(SOCK_DGRAM, m_port);
        ASSERT_TRUE(taken.ok);
        TglbAdvertiser& advertiser = Make();
        EXPECT_FALSE(advertiser.IsInitialised());
        EXPECT_FALSE(advertiser.StartService("5a", "R101", {}, false));
        EXPECT_EQ(advertiser.ControlServer(), nullptr);
        ASSERT_EQ(m_boxes.Shown().size(), 1u);
        EXPECT_EQ(m_boxes.Shown()[0].text, std::string(kAdvertFailedBegin) + "Der Port " + std::to_string(m_port) +
                                               " (AdvertisePort) konnte nicht geöffnet werden: " +
                                               Win32ErrorText(EADDRINUSE));
        m_advertiser.reset();
    }
    m_boxes.Clear();
    StartFake();
    // Lets the kernel choose a free TCP port rather than assuming one. The tcpPort setting then
    // points the control server at it.
    PortTaker taken(SOCK_STREAM, 0);
    ASSERT_TRUE(taken.ok);
    m_settings.tcpPort = taken.bound;
    TglbAdvertiser& advertiser = Make();
    EXPECT_FALSE(advertiser.StartService("5a", "R101", {}, false));
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].text, "Netzwerkfehler\r\nDer ControlServer konnte an Port " +
                                           std::to_string(taken.bound) + " nicht gestartet werden!\r\n" +
                                           Win32ErrorText(EADDRINUSE));
}

// 0 means the name is unknown, which leads to the refusal in the test below.
uint32_t FakeResolve(const std::string& host) {
    // The one name that the test's name service knows.
    return host == "klassenraum" ? htonl(0x7FFFFFFFu) : 0;  // 127.255.255.255
}

// A host name in AdvertiseIP is resolved as ScreenStreamIP is; one that
// resolves to nothing stops the adverts with a logged reason and a box.
TEST_F(AdvertiserNetTest, AHostNameInAdvertiseIpIsResolvedOrRefusedWithAReason) {
    FakeConsole& fake = StartFake();
    m_settings.target = "klassenraum";
    // Set before Make, which copies the resolver into the environment.
    m_resolve = FakeResolve;
    TglbAdvertiser& advertiser = Make();
    EXPECT_TRUE(advertiser.IsInitialised());
    // Target reports the resolved address in dotted form, not the name.
    EXPECT_EQ(advertiser.Target(), "127.255.255.255");
    ASSERT_TRUE(fake.WaitForFromConsole("get", 1));
    m_advertiser.reset();

    // Created before Make so that it catches the line logged during construction.
    LogCapture log;
    m_settings.target = "nirgendwo";
    TglbAdvertiser& refused = Make();
    EXPECT_FALSE(refused.IsInitialised());
    EXPECT_TRUE(log.Contains("AdvertiseIP 'nirgendwo'"));
    EXPECT_FALSE(refused.StartService("5a", "R101", {}, false));
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].text,
              std::string(kAdvertFailedBegin) + "Die Adresse \"nirgendwo\" (AdvertiseIP) ist unbekannt.");
}

}  // namespace
