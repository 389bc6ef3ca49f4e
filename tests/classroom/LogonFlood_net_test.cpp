// Peers that connect and never get let in: the protocol has no
// authentication, so the log-on's own rules are all that keeps them from
// filling the console. They keep only the places of connections that wait
// to log on, however they spread over addresses and however fast they dial
// again; a full bound makes room by closing one of the address that holds
// most, so an honest student, whose log-on takes milliseconds, always gets
// in, a person asked for his names may type them as long as he likes, and
// one who speaks late keeps his time to speak; and what waits for the
// teacher is bounded the same way.

#include "classroom/KemTcpServer.h"
#include "classroom/ServerConstants.h"
#include "schooldata/MessageBoxes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/RedialFlood.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/StormClass.h"
#include "tests/support/StormClients.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Sixty behind the class's shared address, four on addresses of their own.
constexpr int kBehindOneAddress = 60;
constexpr int kOnTheirOwn = 4;
// As the student program dials again after a failed attempt.
constexpr auto kRetryEvery = 3s;
// Only so that a fault cannot hang the run: failing it means the event did
// not come, not that the machine was slow.
constexpr auto kHangGuard = 300s;

// What a flood's connections say: an Identify without names from a
// computer no list knows (each is asked for names), or, for the compact
// mode, which turns such an Identify away at once, a Ping.
std::string NamelessIdentify() { return WriteWireElement("Identify", {{"pc", "FLUT-PC"}, {"user", "x"}}); }
std::string PingOnly() { return WriteWireElement("Ping"); }

// Someone on no list at a computer no list knows.
StudentIdentity Stranger(const std::string& pc, const std::string& name, const std::string& vorname) {
    StudentIdentity id;
    id.pc = pc;
    id.name = name;
    id.vorname = vorname;
    return id;
}

// Of fds, those whose connection the server has closed.
size_t ClosedByServerCount(const std::vector<int>& fds) {
    size_t closed = 0;
    for (int fd : fds) {
        char byte = 0;
        const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ++closed;
    }
    return closed;
}

// perAddress slots from each of addresses loopback addresses 127.0.0.2...
std::vector<std::string> FloodSources(int addresses, int perAddress) {
    std::vector<std::string> sources;
    for (int address = 0; address < addresses; ++address)
        sources.insert(sources.end(), static_cast<size_t>(perAddress), "127.0.0." + std::to_string(2 + address));
    return sources;
}

class LogonFloodTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cls.Open());
        // The console's own bounds, not the fixture's.
        server.Server().SetMaxPendingPerAddress(0);
        server.Server().SetMaxPending(kMaxPendingConnections);
        StormClass::RegisterHandlers(server.Table());
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        server.Stop();
        for (int fd : flood) close(fd);
        cls.Close();
    }

    // So many connections from source, each sending one Identify of a
    // computer no list knows, with the names given or without any (then
    // each is asked for names).
    void Flood(const std::string& source, int count, const std::string& name = "") {
        for (int i = 0; i < count; ++i) {
            const int fd = ConnectLoopbackFrom(server.Port(), source.c_str());
            if (fd < 0) continue;
            WireAttrs attrs{{"pc", "FLOOD-" + source + "-" + std::to_string(i)}, {"user", "x"}};
            if (!name.empty()) {
                attrs.push_back({"name", name + std::to_string(i)});
                attrs.push_back({"vorname", "Flut"});
            }
            const std::string identify = WriteWireElement("Identify", attrs);
            send(fd, identify.data(), identify.size(), MSG_NOSIGNAL);
            flood.push_back(fd);
        }
    }

    // The class logs on while the flood runs, each student dialling again
    // every kRetryEvery until he is in: true when all are in.
    bool WholeClassLogsOn() {
        std::vector<std::string> sources(kBehindOneAddress);
        for (int i = 0; i < kOnTheirOwn; ++i) sources.push_back("127.0.0." + std::to_string(2 + i));
        StormClients students(cls.Identities(), server.Port(), sources, kRetryEvery);
        students.Go();
        const bool allIn = students.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(kHangGuard));
        std::fprintf(stderr, "flood: %d of %d logged on, %d attempts, %d rows\n", students.Done(),
                     cls.Students(), students.Attempts(), cls.LoggedOnRows());
        return allIn && students.Done() == cls.Students() && cls.LoggedOnRows() == cls.Students();
    }

    void ManyAddressesDiallingAgainKeepOutNoOne() {
        std::vector<std::string> sources;
        for (int i = 0; i < static_cast<int>(kMaxPendingConnections); ++i)
            sources.push_back(RedialFlood::Address(i));
        RedialFlood hostile(server.Port(), sources);
        ASSERT_TRUE(server.PumpUntil([&] {
            return server.Server().ConnectionCount() >= static_cast<int>(kMaxPendingConnections);
        }));

        EXPECT_TRUE(WholeClassLogsOn());
        EXPECT_EQ(static_cast<int>(kMaxPendingConnections), hostile.Connected()) << "the flood kept its places";
    }

    StormClass cls{kBehindOneAddress + kOnTheirOwn};
    ServerFixture server;
    std::vector<int> flood;
};

// Connections from many addresses that say who they are without names are
// asked for names and may wait for them, but only in the places of those
// that wait to log on: a class member still gets in at once.
TEST_F(LogonFloodTest, ConnectionsThatNameNobodyHoldOnlyThePlacesOfThoseThatWaitAndKeepOutNoOne) {
    const Clock::time_point start = Clock::now();
    for (int address = 2; address <= 10; ++address) Flood("127.0.0." + std::to_string(address), 200);
    ASSERT_TRUE(server.PumpUntil([&] { return server.Server().ConnectionCount() >= 400; }));
    EXPECT_TRUE(server.PumpUntil(
        [&] { return server.Server().ConnectionCount() <= static_cast<int>(kMaxPendingConnections); }))
        << server.Server().ConnectionCount();

    // A member of the class from another address logs on while the flood
    // still holds every place but the one made for him. None of the flood
    // leaves on its own (those asked for names have no deadline), so a
    // member who waited for a place would never get in.
    const int held = server.Server().ConnectionCount();
    SimulatedStudent member(cls.Identity(0));
    ASSERT_TRUE(member.Connect(server.Port()));
    ASSERT_TRUE(server.PumpUntil([&] { return member.Count("SetBlock") > 0; }, 60s));
    EXPECT_GE(server.Server().ConnectionCount(), held);
    EXPECT_EQ(1, cls.LoggedOnRows());

    // Asked for names, they are not cut off by the log-on time; they still
    // hold no more than their places.
    std::this_thread::sleep_until(start + 45s);
    server.PumpUntil([] { return false; }, 200ms);
    EXPECT_LE(server.Server().ConnectionCount(), static_cast<int>(kMaxPendingConnections) + 1);
    EXPECT_GT(server.Server().ConnectionCount(), 1);
    EXPECT_FALSE(member.IsClosedByPeer());
}

// Five hundred and twelve addresses, each holding one idle connection and
// dialling again the moment it is closed: no count per address can tell
// them from a class, yet the class logs on, in the full mode and in the
// compact one.
TEST_F(LogonFloodTest, IdleConnectionsFromManyAddressesDiallingAgainAtOnceKeepOutNoOne) {
    ManyAddressesDiallingAgainKeepOutNoOne();
}

TEST_F(LogonFloodTest, InTheCompactModeIdleConnectionsFromManyAddressesKeepOutNoOne) {
    cls.SetKvMode(true);
    ManyAddressesDiallingAgainKeepOutNoOne();
}

// One PC behind the class's own address holds every place of that address
// for connections that wait to log on, and dials again each one that is
// closed: its classmates behind the same address still log on.
TEST_F(LogonFloodTest, APcBehindTheClassAddressHoldingItsPlacesKeepsOutNoClassmate) {
    const std::vector<std::string> sources(kMaxPendingPerAddress + 1, "127.0.0.1");
    RedialFlood hostile(server.Port(), sources);
    ASSERT_TRUE(server.PumpUntil([&] { return hostile.Redials() > 0; }));

    EXPECT_TRUE(WholeClassLogsOn());
}

// The teacher answers each question No, but that of the guest, whom he
// lets in.
class TeacherLetsInTheGuest : public MessageBoxPresenter {
public:
    explicit TeacherLetsInTheGuest(std::string guest) : m_guest(std::move(guest)) {
        m_previous = SetMessageBoxPresenter(this);
    }
    ~TeacherLetsInTheGuest() override { SetMessageBoxPresenter(m_previous); }
    TeacherLetsInTheGuest(const TeacherLetsInTheGuest&) = delete;
    TeacherLetsInTheGuest& operator=(const TeacherLetsInTheGuest&) = delete;

    int ShowMessageBox(const MessageBoxRequest& request) override {
        ++shown;
        if (request.text.find(m_guest) == std::string::npos) return kIdNo;
        ++guestAsked;
        return kIdYes;
    }

    int shown = 0;  // main thread only
    int guestAsked = 0;

private:
    std::string m_guest;
    MessageBoxPresenter* m_previous = nullptr;
};

// Log-ons with names on no list from five addresses, sixteen each, while
// the teacher has a box open: more than the queue of questions holds. A
// guest on no list from another address still gets his question asked,
// later floods push out the flood's questions, never his, and a member
// logs on at once meanwhile.
TEST_F(LogonFloodTest, QuestionsFromManyAddressesMakeRoomForAGuestsQuestion) {
    TeacherLetsInTheGuest teacher("Gina Gast");
    // Each question that goes to make room closes its connection: counting
    // them tells when the questions sent so far are all in.
    const auto closedToMakeRoom = [&](size_t count) {
        return ServerFixture::WaitUnpumped([&] { return ClosedByServerCount(flood) == count; }, kHangGuard);
    };
    // The main thread does not pump until the end: it is as good as inside
    // the teacher's box, the first question's. The box and the queue hold
    // one more than the queue's places; the rest of the flood goes.
    const int perAddress = static_cast<int>(kMaxQuestionsPerAddress);
    for (int address = 2; address <= 6; ++address) Flood("127.0.0." + std::to_string(address), perAddress, "Fremd");
    const size_t first = 5 * kMaxQuestionsPerAddress - (kMaxQuestionsWaiting + 1);
    ASSERT_TRUE(closedToMakeRoom(first));

    SimulatedStudent guest(Stranger("GAST-PC", "Gast", "Gina"));
    ASSERT_TRUE(guest.Connect(server.Port()));
    ASSERT_TRUE(closedToMakeRoom(first + 1));
    // The member logs on without the main thread, which is as good as in the
    // teacher's box: a log-on that waited for it would not come before the
    // pumping at the end.
    SimulatedStudent member(cls.Identity(1));
    ASSERT_TRUE(member.Connect(server.Port()));
    ASSERT_TRUE(member.WaitFor("SetBlock", 1, 60s));
    Flood("127.0.0.7", perAddress, "Spaet");
    ASSERT_TRUE(closedToMakeRoom(first + 1 + kMaxQuestionsPerAddress));
    EXPECT_FALSE(guest.IsClosedByPeer());

    EXPECT_TRUE(server.PumpUntil([&] { return guest.Count("SetBlock") > 0; }, 30s));
    EXPECT_EQ(1, teacher.guestAsked);
    // The one on screen and those that fit the queue, no more.
    EXPECT_LE(teacher.shown, static_cast<int>(kMaxQuestionsWaiting) + 1);
}

// Whether the guest asks before the flood's addresses or after them.
struct GuestOrder {
    const char* what;
    bool guestFirst;
};

void PrintTo(const GuestOrder& c, std::ostream* out) { *out << c.what; }

class GuestAmongAskingAddressesTest : public LogonFloodTest, public ::testing::WithParamInterface<GuestOrder> {};

// The teacher has a box open, and sixty-four addresses each hold one
// question in the queue and ask again each time theirs is dropped. A guest
// on no list asks once, from an address of his own, before them or after
// them: the flood's questions go, his stays, however often they ask; once
// the teacher gets to it, he lets him in.
TEST_P(GuestAmongAskingAddressesTest, AddressesAskingAgainEachTimeTheirQuestionIsDroppedCannotWearDownAGuestsQuestion) {
    LogCapture log;
    TeacherLetsInTheGuest teacher("Gina Gast");
    // The main thread does not pump until the end: the first question, not
    // the flood's, is the one on screen.
    SimulatedStudent first(Stranger("ERST-PC", "Erster", "Fritz"));
    ASSERT_TRUE(first.Connect(server.Port()));
    ASSERT_TRUE(ServerFixture::WaitUnpumped([&] { return log.Contains("Identify: from pc=ERST-PC"); }, kHangGuard));

    SimulatedStudent guest(Stranger("GAST-PC", "Gast", "Gina"));
    if (GetParam().guestFirst) {
        ASSERT_TRUE(guest.Connect(server.Port()));
        ASSERT_TRUE(ServerFixture::WaitUnpumped([&] { return server.QuestionsPending() == 2; }, 60s));
    }
    std::vector<std::string> sources;
    for (int i = 0; i < static_cast<int>(kMaxQuestionsWaiting); ++i) sources.push_back(RedialFlood::Address(i));
    RedialFlood hostile(server.Port(), sources,
                        WriteWireElement("Identify", {{"pc", "FREMD-PC"}, {"name", "Fremd"}, {"vorname", "Flut"}}));
    ASSERT_TRUE(ServerFixture::WaitUnpumped(
        [&] { return hostile.Connected() == static_cast<int>(kMaxQuestionsWaiting); }, kHangGuard));
    // Each of them has asked: every place of the queue is taken.
    ASSERT_TRUE(ServerFixture::WaitUnpumped(
        [&] { return server.QuestionsPending() == kMaxQuestionsWaiting + 1; }, 60s));

    if (!GetParam().guestFirst) {
        ASSERT_TRUE(guest.Connect(server.Port()));
    }
    // So many are dropped that, oldest first, the guest's would have gone.
    ASSERT_TRUE(ServerFixture::WaitUnpumped([&] { return hostile.Redials() > 2 * kMaxQuestionsWaiting; }, kHangGuard));
    EXPECT_FALSE(guest.IsClosedByPeer()) << hostile.Redials() << " questions of the flood dropped";

    EXPECT_TRUE(server.PumpUntil([&] { return guest.Count("SetBlock") > 0; }, 60s));
    EXPECT_EQ(1, teacher.guestAsked);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, GuestAmongAskingAddressesTest,
    ::testing::Values(GuestOrder{"GuestAfterThem", false}, GuestOrder{"GuestBeforeThem", true}),
    [](const ::testing::TestParamInfo<GuestOrder>& info) { return std::string(info.param.what); });

// A class behind an address of its own, and a flood from addresses of a
// hundred connections each that dial again at once when closed.
struct FloodCase {
    const char* what;
    int students;  // rows: twice as many (a room computer and a member each)
    int addresses;
    int perAddress;
    bool kvMode = false;
    std::string (*words)() = NamelessIdentify;
};

void PrintTo(const FloodCase& c, std::ostream* out) { *out << c.what; }

class FloodedClassTest : public ::testing::TestWithParam<FloodCase> {
protected:
    void SetUp() override {
        cls = std::make_unique<StormClass>(GetParam().students);
        ASSERT_TRUE(cls->Open());
        cls->SetKvMode(GetParam().kvMode);
        server.Server().SetMaxPendingPerAddress(0);
        server.Server().SetMaxPending(0);
        server.Server().SetFirstWordsMs(firstWordsMs);
        StormClass::RegisterHandlers(server.Table());
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        flood.reset();
        server.Stop();
        cls->Close();
    }

    // Until the flood fills the places in all and pushes out.
    void StartFlood() {
        const FloodCase& c = GetParam();
        flood = std::make_unique<RedialFlood>(server.Port(), FloodSources(c.addresses, c.perAddress), c.words());
        ASSERT_TRUE(server.PumpUntil(
            [&] {
                return server.Server().ConnectionCount() >= static_cast<int>(kMaxPendingConnections) &&
                       flood->Redials() > 0;
            },
            60s))
            << server.Server().ConnectionCount();
    }

    std::unique_ptr<StormClass> cls;
    ServerFixture server;
    std::unique_ptr<RedialFlood> flood;
    int64_t firstWordsMs = kFirstWordsMs;
};

class TypistTest : public FloodedClassTest {};

// The flood's connections are asked for names each and keep their places;
// so is a person at a PC of his own, who takes twenty seconds to type his
// names. Meanwhile the flood pushes out more than all the places hold, only
// its own: he logs on with the names he typed.
TEST_P(TypistTest, APersonAskedForNamesTypesThemWhileAFloodOfAskedConnectionsDialsAgain) {
    StartFlood();
    SimulatedStudent typist(Stranger("TIPP-PC", "", ""));
    typist.SetSilent(true);
    ASSERT_TRUE(typist.Connect(server.Port()));
    ASSERT_TRUE(typist.WaitFor("GetIdentify", 1, 30s));
    const uint64_t pushedBefore = flood->Redials();

    // While he types, the flood turns all places over, twice.
    ASSERT_TRUE(server.PumpUntil([&] { return flood->Redials() - pushedBefore > 2 * kMaxPendingConnections; },
                                 kHangGuard));
    EXPECT_FALSE(typist.IsClosedByPeer());
    const StudentIdentity member = cls->Identity(0);
    ASSERT_TRUE(typist.SendIdentifyAs(Stranger("TIPP-PC", member.name, member.vorname)));
    EXPECT_TRUE(typist.WaitFor("SetBlock", 1, 30s));
    EXPECT_FALSE(typist.IsClosedByPeer());
}

INSTANTIATE_TEST_SUITE_P(
    Floods, TypistTest,
    ::testing::Values(FloodCase{"NineAddressesAgainstAClassOfSixtyFourRows", 32, 9, 100},
                      FloodCase{"FiveAddressesOf103AgainstAClassOf128Rows", 64, 5, 103}),
    [](const ::testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.what); });

// Their first-words time outlasts their silence however loaded the
// machine: what is under test is that the flood does not shorten it.
class LateSpeakerTest : public FloodedClassTest {
protected:
    LateSpeakerTest() { firstWordsMs = 600000; }
};

// Members who connect during a flood and say nothing for a while (a slow
// PC, a busy student program) have their time to speak: the flood that
// speaks at once does not shorten it, and once they have spoken they log
// on, eight of eight at each delay.
TEST_P(LateSpeakerTest, MembersSilentForAWhileAfterConnectingLogOnDuringAFlood) {
    StartFlood();
    int next = 0;
    for (const std::chrono::milliseconds silence : {50ms, 200ms}) {
        std::vector<std::unique_ptr<SimulatedStudent>> members;
        for (int i = 0; i < 8; ++i) {
            members.push_back(std::make_unique<SimulatedStudent>(cls->Identity(next++)));
            ASSERT_TRUE(members.back()->Connect(server.Port(), false));
        }
        server.PumpUntil([] { return false; }, silence);
        for (auto& member : members) member->SendIdentify();
        int loggedOn = 0;
        for (auto& member : members) loggedOn += member->WaitFor("SetBlock", 1, 30s) ? 1 : 0;
        EXPECT_EQ(8, loggedOn) << "silent for " << silence.count() << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Floods, LateSpeakerTest,
    ::testing::Values(FloodCase{"SixAddressesAskedForNames", 64, 6, 100},
                      FloodCase{"SixAddressesPingingInTheCompactMode", 64, 6, 100, true, PingOnly}),
    [](const ::testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.what); });

}  // namespace
