// Students log on over loopback: class members, room computers, doubles,
// names on no list, the compact mode, lock commands and hostile names. The
// test thread is the main thread: it pumps the invoker while it waits, so
// the teacher's questions and the change notices are served.

#include "classroom/ClassroomSite.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemUserList.h"
#include "classroom/LockTypes.h"
#include "classroom/ScreenShots.h"
#include "classroom/ServerConstants.h"
#include "classroom/SrvCmdHandler.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingScreenshotSink.h"
#include "tests/support/SchoolFixture.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class FakeSite : public IClassroomSite {
public:
    std::string LocalComputerName() override { return "TEACHER"; }
    bool IsKvMode() override { return kv.load(); }
    bool GetRoomSelection() override { return selection.load(); }
    std::string GetComputerMac(const std::string& pc) override {
        std::lock_guard guard(mutex);
        auto it = macs.find(pc);
        return it == macs.end() ? std::string() : it->second;
    }
    void SetComputerMac(const std::string& pc, const std::string& macText) override {
        std::lock_guard guard(mutex);
        if (!macText.empty()) macs[pc] = macText;
    }
    std::atomic<bool> kv{false};
    std::atomic<bool> selection{false};
    std::mutex mutex;
    std::map<std::string, std::string> macs;
};

StudentIdentity Student(const std::string& pc, const std::string& name = "", const std::string& vorname = "") {
    StudentIdentity id;
    id.pc = pc;
    id.user = "schueler";
    id.name = name;
    id.vorname = vorname;
    return id;
}

// Identify elements the server has handled, so that a test knows it has
// taken one log-on before the next comes (the log cannot say: the lines of
// connections not logged on are rationed).
std::atomic<int> g_identifies{0};

void CountedIdentifyHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    SrvIdentifyHandler(conn, cmd, commands);
    ++g_identifies;
}

std::vector<std::string> Names(const std::vector<WireElement>& elements) {
    std::vector<std::string> names;
    for (const WireElement& e : elements) names.push_back(e.name);
    return names;
}

class LogonNetTest : public orvtest::SchoolFixture {
protected:
    void SetUp() override {
        SchoolFixture::SetUp();
        AddSchool("S", "Schule", {{"K", {}, ""}});
        WriteSettings("");
        WriteSystemConfig("");
        ASSERT_TRUE(LoadConfigs());
        glbKemXml = new TKemXml;
        ASSERT_TRUE(glbKemXml->GetSchule("Schule"));
        ASSERT_TRUE(glbKemXml->SelectKlasse("K"));
        glbKemXml->SetClassAutoAskName(false);

        previousSite = SetClassroomSite(&site);
        glbKemUserList = new CKemUserList;
        auto* all = new CKemUser("Alle", "", "", "Computer");
        all->IsAll = true;
        all->State = kUserLoggedOn;
        glbKemUserList->Add(all);
        for (const char* pc : {"PC01", "PC02", "PC03"}) {
            glbKemUserList->AddKnownComputer(pc);
            glbKemUserList->AddOrUpdate("", "", "", pc);
        }
        for (auto [name, vorname] : {std::pair{"Meyer", "Anna"}, std::pair{"Schulz", "Tom"}}) {
            glbKemUserList->AddKnownName(name, vorname);
            glbKemUserList->AddOrUpdate(name, vorname, "", "");
        }

        InitCommandHandler();
        server = std::make_unique<ServerFixture>();
        for (const char* name :
             {"Ping", "Pong", "ErrorMsg", "InfoMsg", "BlockStatus", "Identify", "ClearDataPartition"})
            server->Table().AddHandler(name, glbKemCmdHandler().FindHandler(name));
        g_identifies = 0;
        server->Table().AddHandler("Identify", CountedIdentifyHandler);
        ASSERT_TRUE(server->Start());
    }

    void TearDown() override {
        students.clear();
        server->Stop();
        server.reset();
        delete glbKemUserList;
        glbKemUserList = nullptr;
        SetClassroomSite(previousSite);
        SchoolFixture::TearDown();
    }

    // silent: records what arrives and answers nothing, from the start.
    SimulatedStudent& Connect(const StudentIdentity& id, bool silent = false) {
        students.push_back(std::make_unique<SimulatedStudent>(id));
        students.back()->SetSilent(silent);
        EXPECT_TRUE(students.back()->Connect(server->Port()));
        return *students.back();
    }

    bool Wait(const std::function<bool()>& done) { return server->PumpUntil(done, 10s); }
    static bool WaitUnpumped(const std::function<bool()>& done) { return ServerFixture::WaitUnpumped(done); }
    size_t QuestionsPending() { return server->QuestionsPending(); }
    bool WaitCount(SimulatedStudent& s, const char* name, size_t count = 1) {
        return Wait([&] { return s.Count(name) >= count; });
    }
    // Logs on and waits for the lock settings, the last element of a log-on.
    SimulatedStudent& LogOn(const StudentIdentity& id, bool silent = false) {
        SimulatedStudent& s = Connect(id, silent);
        EXPECT_TRUE(WaitCount(s, "SetBlock")) << id.pc;
        return s;
    }

    struct EntryView {
        bool found = false;
        std::string name, vorname, pc;
        int32_t state = 0;
        bool linked = false, accepted = false;
    };
    EntryView ByComputer(const std::string& pc) { return View(glbKemUserList->FindByComputer(pc)); }
    EntryView ByName(const std::string& name, const std::string& vorname) {
        return View(glbKemUserList->FindByName(name, vorname));
    }
    EntryView View(CKemUser* entry) {
        EntryView view;
        if (entry == nullptr) return view;
        view.found = true;
        view.name = entry->Name;
        view.vorname = entry->Vorname;
        view.pc = entry->Pc;
        view.state = entry->State;
        view.linked = entry->HasConn();
        view.accepted = entry->Accepted;
        return view;
    }
    // Under the list's lock, since the server thread changes the entries.
    template <typename F>
    auto Locked(F f) {
        CAutoCritSec guard(&glbKemUserList->LockSection());
        return f();
    }

    FakeSite site;
    IClassroomSite* previousSite = nullptr;
    std::unique_ptr<ServerFixture> server;
    std::vector<std::unique_ptr<SimulatedStudent>> students;
};

TEST_F(LogonNetTest, ClassMemberAtRoomComputerGetsGreetingShareStateAndLocksInOrder) {
    glbKemUserList->SetBlockMask("PC01", (1u << kLockPc) | (1u << kLockKlausur));
    SimulatedStudent& s = LogOn(Student("PC01", "Meyer", "Anna"));

    const std::vector<WireElement> got = s.Received();
    ASSERT_EQ((std::vector<std::string>{"Identify", "CloseShare", "SetBlock"}), Names(got));
    EXPECT_EQ("1", got[0].Attr("identified"));
    EXPECT_EQ("5", got[0].Attr("timeout"));
    EXPECT_EQ("Anmeldung von Anna Meyer erfolgreich.", got[0].body);
    const WireAttrs expectedLocks = {{"pc", "1"},  {"sound", "0"},   {"inet", "0"},   {"cd", "0"},
                                     {"usb", "0"}, {"printer", "0"}, {"klausur", "1"}};
    EXPECT_EQ(expectedLocks, got[2].attrs);

    const EntryView pc01 = Locked([&] { return ByComputer("PC01"); });
    EXPECT_EQ("Meyer", pc01.name);
    EXPECT_EQ(kUserLoggedOn, pc01.state);
    EXPECT_TRUE(pc01.linked);
    // The member's own row went: the name now finds the computer's row.
    EXPECT_EQ("PC01", Locked([&] { return ByName("Meyer", "Anna"); }).pc);
    EXPECT_TRUE(Wait([&] { return server->Changes() >= 1; }));
}

// Several students behind one address (a terminal server, NAT): the bound
// on connections per address holds only those that wait to log on, so all
// of them log on; connections that never log on are still held to it.
TEST_F(LogonNetTest, FiveStudentsBehindOneAddressAllLogOn) {
    constexpr size_t kBound = 4;
    server->Server().SetMaxPendingPerAddress(kBound);
    const std::vector<std::string> names = {"Adam", "Berg", "Cramer", "Dorn", "Ernst"};
    Locked([&] {
        for (const std::string& name : names) {
            glbKemUserList->AddKnownName(name, "Kim");
            glbKemUserList->AddOrUpdate(name, "Kim", "", "");
        }
        return 0;
    });
    for (size_t i = 0; i < names.size(); ++i) LogOn(Student("TS" + std::to_string(i), names[i], "Kim"));
    for (const std::string& name : names) {
        const EntryView entry = Locked([&] { return ByName(name, "Kim"); });
        EXPECT_EQ(kUserLoggedOn, entry.state) << name;
        EXPECT_TRUE(entry.linked) << name;
    }
    for (const auto& student : students) EXPECT_FALSE(student->IsClosedByPeer()) << student->Identity().pc;

    // Beside them, connections from the same address that never identify:
    // so many wait; one more makes room, and the oldest of them goes.
    std::vector<int> silent;
    for (size_t i = 0; i <= kBound; ++i) {
        silent.push_back(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server->Port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, connect(silent.back(), reinterpret_cast<sockaddr*>(&address), sizeof address));
    }
    pollfd oldest{silent.front(), POLLIN, 0};
    ASSERT_EQ(1, poll(&oldest, 1, 5000));
    char byte = 0;
    EXPECT_EQ(0, recv(silent.front(), &byte, 1, 0)) << "the oldest that waits is closed";
    pollfd newest{silent.back(), POLLIN, 0};
    EXPECT_EQ(0, poll(&newest, 1, 200)) << "the newcomer stays";
    EXPECT_TRUE(Wait([&] {
        return server->Server().ConnectionCount() == static_cast<int>(names.size() + kBound);
    }));
    for (int fd : silent) close(fd);
}

TEST_F(LogonNetTest, OpenShareIsSentWhenTheShareIsOpenForTheStudent) {
    glbKemUserList->SetShareState({true, "/srv/tausch", "\\\\TEACHER\\OrvVandelTausch", "OrvVandelTausch.lnk"});
    Locked([&] { return glbKemUserList->FindByComputer("PC02"); })->ShareOpen = true;
    SimulatedStudent& s = LogOn(Student("PC02"));
    const auto share = s.WaitFor("OpenShare", 1, 0ms);
    ASSERT_TRUE(share);
    EXPECT_EQ("\\\\TEACHER\\OrvVandelTausch", share->Attr("remote"));
    EXPECT_EQ("OrvVandelTausch.lnk", share->Attr("lnk"));
    EXPECT_EQ("Anmeldung von PC \"PC02\" erfolgreich.", s.WaitFor("Identify", 1, 0ms)->body);
}

TEST_F(LogonNetTest, AutoAskNameAsksRoomComputerForNamesThenAdmitsTheMember) {
    glbKemXml->SetClassAutoAskName(true);
    SimulatedStudent& s = Connect(Student("PC01"), true);
    ASSERT_TRUE(WaitCount(s, "GetIdentify"));
    EXPECT_EQ("1", s.WaitFor("GetIdentify", 1, 0ms)->Attr("force"));
    EXPECT_FALSE(Locked([&] { return ByComputer("PC01"); }).linked);

    s.SetSilent(false);
    s.SendIdentifyAs(Student("PC01", "Schulz", "Tom"));
    ASSERT_TRUE(WaitCount(s, "SetBlock"));
    EXPECT_TRUE(boxes().Shown().empty());
    EXPECT_EQ("Tom", Locked([&] { return ByComputer("PC01"); }).vorname);
}

TEST_F(LogonNetTest, AutoAskNameAsksTheTeacherAboutANameOnNoList) {
    glbKemXml->SetClassAutoAskName(true);
    boxes().Answer(kIdYes);
    LogOn(Student("PC02", "Fremd", "Fritz"));
    ASSERT_EQ(1u, boxes().Shown().size());
    EXPECT_EQ(
        "Achtung!\r\n\"Fritz Fremd\" nicht gefunden.\r\nWollen Sie die Anmeldung trotzdem zulassen?\r\n(PC=PC02 "
        "Benutzer=schueler)",
        boxes().Shown()[0].text);
    EXPECT_TRUE(Locked([&] { return ByComputer("PC02"); }).accepted);
}

TEST_F(LogonNetTest, DoubleLogOnAsksAndNoKeepsTheOldOne) {
    SimulatedStudent& first = LogOn(Student("PC01", "Meyer", "Anna"));
    boxes().Answer(kIdNo);
    SimulatedStudent& second = Connect(Student("PC02", "Meyer", "Anna"));
    ASSERT_TRUE(WaitCount(second, "Identify"));
    ASSERT_TRUE(Wait([&] { return second.IsClosedByPeer(); }));

    const auto answer = second.WaitFor("Identify", 1, 0ms);
    EXPECT_EQ("0", answer->Attr("identified"));
    EXPECT_EQ("0", answer->Attr("timeout"));
    EXPECT_EQ("Die Verbindung wurde auf Grund einer doppelten Anmeldung getrennt.\r\n", answer->body);
    ASSERT_EQ(1u, boxes().Shown().size());
    EXPECT_EQ(
        "Achtung!\r\nAnna Meyer möchte sich anmelden.\r\n(PC=PC02 Benutzer=schueler)\r\nEs besteht aber schon eine "
        "Anmeldung unter diesem Namen.\r\n(PC=PC01 Benutzer=schueler)\r\nWenn Sie die Anmeldung zulassen, wird die "
        "bisherige Verbindung geschlossen.\r\nWollen Sie die Anmeldung zulassen?\r\n",
        boxes().Shown()[0].text);
    EXPECT_FALSE(first.IsClosedByPeer());
    EXPECT_EQ("PC01", Locked([&] { return ByName("Meyer", "Anna"); }).pc);
    EXPECT_EQ(kUserLoggedOn, Locked([&] { return ByComputer("PC01"); }).state);
}

TEST_F(LogonNetTest, DoubleLogOnYesClosesTheOldConnection) {
    SimulatedStudent& first = LogOn(Student("PC01", "Meyer", "Anna"));
    boxes().Answer(kIdYes);
    SimulatedStudent& second = LogOn(Student("PC02", "Meyer", "Anna"));
    ASSERT_TRUE(Wait([&] { return first.IsClosedByPeer(); }));

    const auto notice = first.WaitFor("Identify", 2, 0ms);
    ASSERT_TRUE(notice);
    EXPECT_EQ("0", notice->Attr("identified"));
    EXPECT_EQ("Die Verbindung wurde auf Grund einer doppelten Anmeldung getrennt.\r\n", notice->body);
    EXPECT_EQ("1", second.WaitFor("Identify", 1, 0ms)->Attr("identified"));
    const EntryView pc01 = Locked([&] { return ByComputer("PC01"); });
    EXPECT_TRUE(pc01.found);  // a room computer stays in the list
    EXPECT_EQ("", pc01.name);
    EXPECT_EQ("PC02", Locked([&] { return ByName("Meyer", "Anna"); }).pc);
}

TEST_F(LogonNetTest, NameOnNoListFromUnknownComputer) {
    struct Case {
        int answer;
        bool admitted;
    };
    for (const Case c : {Case{kIdNo, false}, Case{kIdYes, true}}) {
        boxes().Clear();
        boxes().Answer(c.answer);
        SimulatedStudent& s = Connect(Student("FREMD-PC", "Fremd", "Fritz"));
        ASSERT_TRUE(WaitCount(s, "Identify"));
        const auto answer = s.WaitFor("Identify", 1, 0ms);
        EXPECT_EQ(c.admitted ? "1" : "0", answer->Attr("identified"));
        EXPECT_EQ(1u, boxes().Shown().size());
        if (!c.admitted) {
            EXPECT_EQ(
                "Die Anmeldung von \"Fritz Fremd\" wurde abgelehnt.\r\nEventuell wurde der Name falsch "
                "geschrieben.\r\nWiederholen Sie die Anmeldung mit den richtigen Daten\r\noder fragen Sie Ihren "
                "Lehrer.\r\n",
                answer->body);
            EXPECT_TRUE(Wait([&] { return s.IsClosedByPeer(); }));
            EXPECT_FALSE(Locked([&] { return ByComputer("FREMD-PC"); }).found);
            continue;
        }
        ASSERT_TRUE(WaitCount(s, "SetBlock"));
        EXPECT_TRUE(Locked([&] { return ByComputer("FREMD-PC"); }).accepted);
        // An accepted entry leaves the list with its connection.
        s.CloseGracefully();
        EXPECT_TRUE(Wait([&] { return !Locked([&] { return ByComputer("FREMD-PC"); }).found; }));
    }
}

// A connection that logs on again as a student of the class: the guest it
// was admitted as leaves the list, and that entry is let go of once the
// list's lock is left (the test programs end at a last release under it).
TEST_F(LogonNetTest, ASecondLogOnAsAClassMemberLetsTheAdmittedGuestGo) {
    boxes().Answer(kIdYes);
    SimulatedStudent& s = LogOn(Student("FREMD-PC", "Fremd", "Fritz"));
    ASSERT_TRUE(Locked([&] { return ByComputer("FREMD-PC"); }).accepted);
    // What the student answered to the log-on is handled (a round trip), and
    // the change notices that name the guest reach the window: the list's
    // reference is then his only one.
    ASSERT_TRUE(s.Send("Ping"));
    ASSERT_TRUE(WaitCount(s, "Pong"));
    const auto guestRefs = [&] {
        return Locked([&] { return glbKemUserList->FindByComputer("FREMD-PC")->RefCount(); });
    };
    ASSERT_TRUE(Wait([&] { return guestRefs() == 1; }));
    ASSERT_TRUE(s.SendIdentifyAs(Student("PC01", "Meyer", "Anna")));
    ASSERT_TRUE(WaitCount(s, "SetBlock", 2));
    EXPECT_EQ("1", s.WaitFor("Identify", 2, 0ms)->Attr("identified"));
    EXPECT_FALSE(Locked([&] { return ByComputer("FREMD-PC"); }).found);
    const EntryView pc01 = Locked([&] { return ByComputer("PC01"); });
    EXPECT_EQ("Meyer", pc01.name);
    EXPECT_EQ(kUserLoggedOn, pc01.state);
    EXPECT_TRUE(pc01.linked);
    EXPECT_EQ(1u, boxes().Shown().size());
}

TEST_F(LogonNetTest, WhileTheTeacherThinksTheOthersLogOnAndEachAnswerStillDecides) {
    boxes().Answer(kIdNo);
    boxes().Answer(kIdYes);
    SimulatedStudent& refused = Connect(Student("FREMD1", "Fremd", "Fritz"));
    // The main thread does not pump until the end: it is as good as inside
    // the teacher's box.
    for (int i = 0; i < 10000 && server->Invoker().Pending() == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(1u, server->Invoker().Pending());
    SimulatedStudent& admitted = Connect(Student("FREMD2", "Gast", "Gina"));
    ASSERT_TRUE(refused.Send("Ping"));
    ASSERT_TRUE(admitted.Send("Ping"));

    SimulatedStudent& member = Connect(Student("PC01", "Meyer", "Anna"));
    SimulatedStudent& computer = Connect(Student("PC02"));
    ASSERT_TRUE(member.WaitFor("SetBlock"));
    ASSERT_TRUE(computer.WaitFor("SetBlock"));
    ASSERT_TRUE(member.Send("Ping"));
    EXPECT_TRUE(member.WaitFor("Pong"));
    EXPECT_EQ(kUserLoggedOn, Locked([&] { return ByComputer("PC01"); }).state);
    // The two that wait for the teacher have heard nothing, their pings wait
    // their turn, and no box has been shown yet.
    EXPECT_EQ(0u, refused.Count("Identify") + refused.Count("Pong"));
    EXPECT_EQ(0u, admitted.Count("Identify") + admitted.Count("Pong"));
    EXPECT_TRUE(boxes().Shown().empty());

    ASSERT_TRUE(Wait([&] { return refused.IsClosedByPeer() && admitted.Count("Pong") > 0; }));
    ASSERT_EQ(2u, boxes().Shown().size());
    EXPECT_NE(std::string::npos, boxes().Shown()[0].text.find("Fritz Fremd"));
    EXPECT_NE(std::string::npos, boxes().Shown()[1].text.find("Gina Gast"));
    EXPECT_EQ("0", refused.WaitFor("Identify", 1, 0ms)->Attr("identified"));
    EXPECT_EQ(0u, refused.Count("Pong"));
    EXPECT_EQ("1", admitted.WaitFor("Identify", 1, 0ms)->Attr("identified"));
    // The ping that waited comes after the log-on it waited for.
    EXPECT_EQ((std::vector<std::string>{"Identify", "CloseShare", "SetBlock", "Pong"}), Names(admitted.Received()));
    EXPECT_TRUE(Locked([&] { return ByComputer("FREMD2"); }).accepted);
}

// While the teacher has a box open, log-ons with names on no list from one
// address queue their questions up to a bound; one more makes room: the
// oldest that waits (never the one on screen) goes with its connection,
// unasked, and the newcomer waits. A connection that goes away takes its
// question with it, so its place is free at once, box or no box.
TEST_F(LogonNetTest, QuestionsWaitingForTheTeacherAreBoundedAndTheOldestMakesRoom) {
    // The main thread does not pump until the end: it is as good as inside
    // the teacher's box. Each guest is connected once the server has taken
    // the one before, so the order is known.
    int next = 0;
    const auto ask = [&]() -> SimulatedStudent& {
        const std::string pc = "GAST" + std::to_string(next++);
        const int taken = g_identifies.load() + 1;
        SimulatedStudent& s = Connect(Student(pc, "Gast" + pc, "Gina"), true);
        for (int i = 0; i < 10000 && g_identifies.load() < taken; ++i) std::this_thread::sleep_for(1ms);
        EXPECT_EQ(taken, g_identifies.load()) << pc;
        return s;
    };
    // The first is the question on its way to the teacher; so many wait.
    std::vector<SimulatedStudent*> waiting;
    for (size_t i = 0; i <= kMaxQuestionsPerAddress; ++i) waiting.push_back(&ask());
    SimulatedStudent& newcomer = ask();
    EXPECT_TRUE(waiting[1]->WaitForClosed());
    EXPECT_EQ(0u, waiting[1]->Count("Identify"));
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(newcomer.IsClosedByPeer());
    EXPECT_FALSE(waiting[0]->IsClosedByPeer()) << "the one on screen stays";
    for (size_t i = 2; i < waiting.size(); ++i) EXPECT_FALSE(waiting[i]->IsClosedByPeer()) << i;

    // Ten of those that wait go away: ten others wait, and nobody is pushed
    // out for them.
    for (size_t i = 2; i < 12; ++i) waiting[i]->Reset();
    const int left = static_cast<int>(waiting.size() + 1 - 1 - 10);
    for (int i = 0; i < 10000 && server->Server().ConnectionCount() > left; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(left, server->Server().ConnectionCount());
    std::vector<SimulatedStudent*> later;
    for (int i = 0; i < 10; ++i) later.push_back(&ask());
    std::this_thread::sleep_for(200ms);
    for (size_t i = 12; i < waiting.size(); ++i) EXPECT_FALSE(waiting[i]->IsClosedByPeer()) << i;
    for (SimulatedStudent* s : later) EXPECT_FALSE(s->IsClosedByPeer());

    // The teacher answers every question that is still asked, one by one:
    // the one on screen and the sixteen that wait.
    const size_t asked = 1 + kMaxQuestionsPerAddress;
    EXPECT_TRUE(Wait([&] { return boxes().Shown().size() == asked && later.back()->IsClosedByPeer(); }));
    EXPECT_EQ(asked, boxes().Shown().size());
    EXPECT_NE(std::string::npos, boxes().Shown()[1].text.find("GastGAST12")) << boxes().Shown()[1].text;
}

// The log-on time is for connections that say nothing: one that never sends
// an Identify is closed when it is over; one asked for names waits for the
// person at that PC however long he types, and so does one that keeps
// sending Identify without names (it is asked again each time).
TEST_F(LogonNetTest, OnlyAConnectionThatSaysNothingIsClosedAtTheLogOnTime) {
    server->Server().SetLogonTimeoutMs(300);
    SimulatedStudent& member = LogOn(Student("PC01", "Meyer", "Anna"));
    SimulatedStudent& nameless = Connect(Student("FREMD-PC"), true);
    ASSERT_TRUE(WaitCount(nameless, "GetIdentify"));
    SimulatedStudent& repeating = Connect(Student("FREMD-PC2"), true);
    ASSERT_TRUE(WaitCount(repeating, "GetIdentify"));
    students.push_back(std::make_unique<SimulatedStudent>(Student("STUMM")));
    SimulatedStudent& silent = *students.back();
    ASSERT_TRUE(silent.Connect(server->Port(), false));

    for (int i = 0; i < 10 && !repeating.IsClosedByPeer(); ++i) {
        repeating.SendIdentify();
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(Wait([&] { return silent.IsClosedByPeer(); }));
    EXPECT_TRUE(WaitCount(repeating, "GetIdentify", 11));
    EXPECT_FALSE(nameless.IsClosedByPeer());
    EXPECT_FALSE(repeating.IsClosedByPeer());
    EXPECT_FALSE(member.IsClosedByPeer());
    ASSERT_TRUE(member.Send("Ping"));
    EXPECT_TRUE(WaitCount(member, "Pong"));
}

// A student asked for his names types them at his own pace. With the log-on
// time at 300 ms, names that come after 400 ms and after 3 s (40 s and five
// minutes at the real 30 s) still log him on, from a PC not in the room and
// from a room PC of a class that wants names; a connection that sends
// nothing is closed at the deadline all the same.
TEST_F(LogonNetTest, NamesTypedLongAfterTheLogOnTimeStillLogOn) {
    server->Server().SetLogonTimeoutMs(300);
    struct Case {
        const char* pc;
        bool classWantsNames;
        std::chrono::milliseconds typing;
        const char* name;
    };
    const Case cases[] = {
        {"FREMD-PC1", false, 400ms, "Adam"},
        {"FREMD-PC2", false, 3000ms, "Berg"},
        {"PC02", true, 400ms, "Cramer"},
        {"PC03", true, 3000ms, "Dorn"},
    };
    Locked([&] {
        for (const Case& c : cases) {
            glbKemUserList->AddKnownName(c.name, "Kim");
            glbKemUserList->AddOrUpdate(c.name, "Kim", "", "");
        }
        return 0;
    });
    for (const bool classWantsNames : {false, true}) {
        glbKemXml->SetClassAutoAskName(classWantsNames);
        students.push_back(std::make_unique<SimulatedStudent>(Student("STUMM")));
        SimulatedStudent& silent = *students.back();
        ASSERT_TRUE(silent.Connect(server->Port(), false));
        std::vector<std::pair<const Case*, SimulatedStudent*>> asked;
        for (const Case& c : cases) {
            if (c.classWantsNames != classWantsNames) continue;
            SimulatedStudent& s = Connect(Student(c.pc), true);
            ASSERT_TRUE(WaitCount(s, "GetIdentify")) << c.pc;
            asked.emplace_back(&c, &s);
        }
        const auto start = std::chrono::steady_clock::now();
        for (auto& [c, s] : asked) {
            const auto typing = std::chrono::duration_cast<std::chrono::milliseconds>(
                start + c->typing - std::chrono::steady_clock::now());
            if (typing > 0ms) server->PumpUntil([] { return false; }, typing);
            ASSERT_FALSE(s->IsClosedByPeer()) << c->pc;
            s->SendIdentifyAs(Student(c->pc, c->name, "Kim"));
            ASSERT_TRUE(WaitCount(*s, "SetBlock")) << c->pc;
            const EntryView entry = Locked([&] { return ByName(c->name, "Kim"); });
            EXPECT_EQ(kUserLoggedOn, entry.state) << c->pc;
            EXPECT_EQ(c->pc, entry.pc);
        }
        EXPECT_TRUE(Wait([&] { return silent.IsClosedByPeer(); }));
    }
    EXPECT_TRUE(boxes().Shown().empty());
}

// A name in capitals with umlauts is the class member's, as the accepted
// list says: no question, and no second row beside the member's.
TEST_F(LogonNetTest, ANameInCapitalsWithUmlautsTakesTheMembersRow) {
    glbKemUserList->AddKnownName("Müller", "Jürgen");
    glbKemUserList->AddOrUpdate("Müller", "Jürgen", "", "");
    const int rows = glbKemUserList->Count();
    SimulatedStudent& s = LogOn(Student("PC02", "M\xDCLLER", "J\xDCRGEN"));  // Windows-1252 on the wire
    EXPECT_EQ("1", s.WaitFor("Identify", 1, 0ms)->Attr("identified"));
    EXPECT_TRUE(boxes().Shown().empty());
    EXPECT_EQ(rows - 1, Locked([&] { return glbKemUserList->Count(); }));  // the member's own row went to PC02
    const EntryView pc02 = Locked([&] { return ByComputer("PC02"); });
    EXPECT_EQ(kUserLoggedOn, pc02.state);
    EXPECT_FALSE(pc02.accepted);
}

TEST_F(LogonNetTest, UnknownComputerWithoutNamesOrInSelectionMode) {
    SimulatedStudent& asked = Connect(Student("FREMD-PC"), true);
    ASSERT_TRUE(WaitCount(asked, "GetIdentify"));
    EXPECT_EQ("1", asked.WaitFor("GetIdentify", 1, 0ms)->Attr("force"));

    site.selection = true;
    SimulatedStudent& refused = Connect(Student("FREMD2", "Fremd", "Fritz"));
    ASSERT_TRUE(WaitCount(refused, "Identify"));
    ASSERT_TRUE(Wait([&] { return refused.IsClosedByPeer(); }));
    const auto answer = refused.WaitFor("Identify", 1, 0ms);
    EXPECT_EQ("0", answer->Attr("identified"));
    EXPECT_EQ("", answer->body);
    EXPECT_TRUE(boxes().Shown().empty());
}

TEST_F(LogonNetTest, StudentOnTheTeachersOwnComputerIsTurnedAway) {
    SimulatedStudent& s = Connect(Student("teacher"));
    ASSERT_TRUE(WaitCount(s, "Identify"));
    ASSERT_TRUE(Wait([&] { return s.IsClosedByPeer(); }));
    const auto answer = s.WaitFor("Identify", 1, 0ms);
    EXPECT_EQ("KV on same computer active", answer->body);
    EXPECT_EQ("5", answer->Attr("timeout"));
}

TEST_F(LogonNetTest, BlockStatusChangesOnlyTheReportedFlags) {
    // Silent, so that no answer of its own to SetBlock overtakes the report.
    SimulatedStudent& s = LogOn(Student("PC01"), true);
    // The log-on rebuilds the list; a report repaints the student's row only.
    ASSERT_TRUE(Wait([&] { return server->StructureChanges() >= 1; }));
    const int structure = server->StructureChanges();
    const int rows = server->RowChanges();
    ASSERT_TRUE(s.Send("BlockStatus", {{"sound", "1"}, {"protected", "1"}}));
    ASSERT_TRUE(Wait([&] {
        return Locked([&] { return glbKemUserList->FindByComputer("PC01")->IsBlocked(kLockSound); });
    }));
    CKemUser* pc01 = Locked([&] { return glbKemUserList->FindByComputer("PC01"); });
    for (int type = kLockTypeFirst; type <= kLockTypeLast; ++type)
        EXPECT_EQ(type == kLockSound, pc01->IsBlocked(type)) << type;
    EXPECT_TRUE(pc01->Protected);
    EXPECT_EQ(0u, glbKemUserList->GetBlockMask("PC01"));  // reports never change the mask
    EXPECT_TRUE(Wait([&] { return server->RowChanges() > rows; }));
    EXPECT_EQ(structure, server->StructureChanges());
}

TEST_F(LogonNetTest, PingIsAnsweredAndClearDataPartitionRefreshes) {
    SimulatedStudent& s = LogOn(Student("PC01"));
    ASSERT_TRUE(s.Send("Ping"));
    ASSERT_TRUE(WaitCount(s, "Pong"));
    EXPECT_EQ("<Pong />", s.WaitFor("Pong", 1, 0ms)->raw);
    ASSERT_TRUE(Wait([&] { return server->Changes() >= 1; }));
    const int before = server->Changes();
    ASSERT_TRUE(s.Send("ClearDataPartition"));
    EXPECT_TRUE(Wait([&] { return server->Changes() > before; }));
    ASSERT_TRUE(s.Send("InfoMsg", {}, "x"));
    ASSERT_TRUE(s.Send("Ping"));
    EXPECT_TRUE(WaitCount(s, "Pong", 2));
}

TEST_F(LogonNetTest, OldConnectionEndingLeavesTheNewLogOnInPlace) {
    SimulatedStudent& old = LogOn(Student("PC01", "Meyer", "Anna"));
    SimulatedStudent& fresh = LogOn(Student("PC01", "Meyer", "Anna"));
    EXPECT_TRUE(boxes().Shown().empty());
    // The console closes the stale connection itself; whenever it ends, the
    // entry stays with the new one.
    ASSERT_TRUE(Wait([&] { return old.IsClosedByPeer(); }));
    old.Reset();
    ASSERT_TRUE(Wait([&] { return server->Server().ConnectionCount() == 1; }));
    const EntryView pc01 = Locked([&] { return ByComputer("PC01"); });
    EXPECT_EQ(kUserLoggedOn, pc01.state);
    EXPECT_TRUE(pc01.linked);
    glbKemUserList->SetBlock(Locked([&] { return glbKemUserList->FindByComputer("PC01"); }), kLockPc, true);
    EXPECT_TRUE(WaitCount(fresh, "BlockPc"));
}

TEST_F(LogonNetTest, LockCommandsReachExactlyTheRightStudents) {
    SimulatedStudent& a = LogOn(Student("PC01"));
    SimulatedStudent& b = LogOn(Student("PC02"));
    SimulatedStudent& c = LogOn(Student("PC03", "Schulz", "Tom"));

    glbKemUserList->SetBlock(Locked([&] { return glbKemUserList->FindByComputer("PC02"); }), kLockUSB, true);
    ASSERT_TRUE(WaitCount(b, "BlockUSB"));
    glbKemUserList->SetBlockAll(kLockInternet, true);
    for (SimulatedStudent* s : {&a, &b, &c}) ASSERT_TRUE(WaitCount(*s, "BlockInternet"));
    // A round trip on each, so that anything sent before has arrived.
    for (SimulatedStudent* s : {&a, &b, &c}) {
        ASSERT_TRUE(s->Send("Ping"));
        ASSERT_TRUE(WaitCount(*s, "Pong"));
    }
    EXPECT_EQ(0u, a.Count("BlockUSB"));
    EXPECT_EQ(1u, b.Count("BlockUSB"));
    EXPECT_EQ(0u, c.Count("BlockUSB"));
    for (SimulatedStudent* s : {&a, &b, &c}) EXPECT_EQ(1u, s->Count("BlockInternet"));
    EXPECT_TRUE(b.Locks().usb);
    // Row 0 changed the default; the member's own row, not logged on, has its mask.
    EXPECT_EQ(1u << kLockInternet, glbKemUserList->GetDefaultBlockMask());
}

TEST_F(LogonNetTest, LockSetWhileAwayArrivesAtTheNextLogOn) {
    glbKemUserList->SetBlock(Locked([&] { return glbKemUserList->FindByComputer("PC03"); }), kLockPrinter, true);
    SimulatedStudent& s = LogOn(Student("PC03"));
    EXPECT_EQ("1", s.WaitFor("SetBlock", 1, 0ms)->Attr("printer"));
    EXPECT_EQ(0u, s.Count("BlockPrinter"));
}

TEST_F(LogonNetTest, CompactModeKnowsComputersOnly) {
    site.kv = true;
    CKemUser* all = Locked([&] { return glbKemUserList->GetUser(0); });
    all->SetBlockFlag(kLockSound, true);
    SimulatedStudent& known = Connect(Student("PC01", "Meyer", "Anna"));
    ASSERT_TRUE(WaitCount(known, "SetBlock"));
    const std::vector<WireElement> got = known.Received();
    ASSERT_EQ((std::vector<std::string>{"Identify", "SetBlock"}), Names(got));
    EXPECT_EQ("Anmeldung von PC \"PC01\" erfolgreich.", got[0].body);
    EXPECT_EQ((WireAttrs{{"pc", "0"}, {"sound", "1"}, {"inet", "0"}}), got[1].attrs);

    SimulatedStudent& unknown = Connect(Student("FREMD-PC"));
    ASSERT_TRUE(WaitCount(unknown, "Identify"));
    EXPECT_EQ("Die Anmeldung wurde abgelehnt, da der \r\nComputer \"FREMD-PC\" dem Raum nicht bekannt ist.",
              unknown.WaitFor("Identify", 1, 0ms)->body);
    EXPECT_TRUE(Wait([&] { return unknown.IsClosedByPeer(); }));
}

TEST_F(LogonNetTest, HostileNamesAreCleanedBeforeListAndLog) {
    LogCapture log;
    boxes().Answer(kIdYes);
    StudentIdentity id = Student("EVIL\r\nPC", "Name\r\n<30>forged record %s%n", std::string(5000, 'x'));
    SimulatedStudent& s = LogOn(id);
    EXPECT_EQ("1", s.WaitFor("Identify", 1, 0ms)->Attr("identified"));
    const EntryView entry = Locked([&] { return ByComputer("EVILPC"); });
    ASSERT_TRUE(entry.found);
    EXPECT_EQ("Name<30>forged record %s%n", entry.name);
    EXPECT_EQ(255u, entry.vorname.size());
    EXPECT_EQ(std::string::npos, log.Text().find("\n<30>forged"));
    EXPECT_EQ(std::string::npos, log.Text().find(std::string(300, 'x')));
}

TEST_F(LogonNetTest, ManyStudentsLogOnWhileTheTeacherLocksAll) {
    constexpr int kStudents = 8;
    for (int i = 0; i < kStudents; ++i) glbKemUserList->AddKnownComputer("LOAD" + std::to_string(i));
    std::vector<SimulatedStudent*> load;
    for (int i = 0; i < kStudents; ++i) load.push_back(&Connect(Student("LOAD" + std::to_string(i))));
    for (int round = 0; round < 20; ++round) glbKemUserList->SetBlockAll(kLockPc, round % 2 == 0);
    for (SimulatedStudent* s : load) ASSERT_TRUE(WaitCount(*s, "SetBlock"));
    EXPECT_TRUE(Wait([&] { return glbKemUserList->CountLoggedOn() == kStudents; }));
    load[0]->Reset();
    load[1]->CloseGracefully();
    EXPECT_TRUE(Wait([&] { return glbKemUserList->CountLoggedOn() == kStudents - 2; }));
}

// A guest whose question waits behind the one on the teacher's screen goes
// away: whether his program closes its socket (the console hears a FIN) or
// the connection is reset, his connection is gone at once and counts
// nowhere, and his question is never shown.
TEST_F(LogonNetTest, AQuestionWaitingForTheTeacherGoesWithAConnectionClosedOrReset) {
    struct Case {
        const char* how;
        bool reset;
    };
    for (const Case c : {Case{"closed", false}, Case{"reset", true}}) {
        SCOPED_TRACE(c.how);
        boxes().Clear();
        const std::string tag = c.reset ? "R" : "C";
        // The main thread does not pump until the end: the first question
        // stays on the teacher's screen, the second waits behind it.
        SimulatedStudent& onScreen = Connect(Student("GAST-A" + tag, "Gast", "Anna" + tag), true);
        ASSERT_TRUE(WaitUnpumped([&] { return QuestionsPending() == 1; }));
        SimulatedStudent& leaving = Connect(Student("GAST-B" + tag, "Gast", "Bernd" + tag), true);
        ASSERT_TRUE(WaitUnpumped([&] { return QuestionsPending() == 2; }));
        const int connections = server->Server().ConnectionCount();

        if (c.reset) {
            leaving.Reset();
        } else {
            leaving.Close();
        }
        EXPECT_TRUE(WaitUnpumped([&] { return server->Server().ConnectionCount() == connections - 1; }));
        EXPECT_EQ(1u, QuestionsPending());

        // The teacher turns the guest on screen away; nobody else is asked.
        boxes().Answer(kIdNo);
        EXPECT_TRUE(Wait([&] { return onScreen.IsClosedByPeer(); }));
        EXPECT_TRUE(Wait([&] { return QuestionsPending() == 0; }));
        ASSERT_EQ(1u, boxes().Shown().size());
        EXPECT_NE(std::string::npos, boxes().Shown()[0].text.find("Anna" + tag + " Gast"));
    }
}

// A task queued for the main thread may hold the last reference of a
// student's entry: here an admitted guest whose row left the list with his
// connection. Its end takes the student list's lock, which the server thread
// holds while it queues for the main thread (a view waits for the picture of
// a student whose connection ends). So the main thread runs and lets go of
// its tasks with the invoker's lock left; otherwise each thread could wait
// for the other for ever, which ThreadSanitizer reports on every run.
TEST_F(LogonNetTest, AQueuedTaskHoldingALeftGuestsLastReferenceNeverWaitsOnTheServerThread) {
    RecordingScreenshotSink sink;
    IScreenshotSink* previous = SetScreenshotSink(&sink);
    boxes().Answer(kIdYes);
    SimulatedStudent& guest = Connect(Student("FREMD-PC", "Fremd", "Fritz"));
    ASSERT_TRUE(WaitCount(guest, "SetBlock"));
    SimulatedStudent& member = LogOn(Student("PC01", "Meyer", "Anna"));
    CKemUserRef guestEntry = Locked([&] {
        glbKemUserList->FindByComputer("PC01")->ScreenShotBreak = false;  // a view waits for his picture
        return CKemUserRef::Share(glbKemUserList->FindByComputer("FREMD-PC"));
    });
    ASSERT_TRUE(guestEntry);
    std::atomic<bool> ran{false};
    server->Invoker().Post([keep = std::move(guestEntry), &ran] { ran = keep.Get() != nullptr; });

    // Nothing runs on the main thread until both have gone: the guest's row
    // leaves the list, so the task holds the last reference of his entry,
    // and the server thread ends the member's connection under the list's
    // lock, queueing the views' notice that his picture will not come.
    guest.CloseGracefully();
    ASSERT_TRUE(WaitUnpumped([&] { return !Locked([&] { return ByComputer("FREMD-PC"); }).found; }));
    member.CloseGracefully();
    ASSERT_TRUE(WaitUnpumped([&] { return !Locked([&] { return ByComputer("PC01"); }).linked; }));
    EXPECT_TRUE(Wait([&] { return ran.load() && sink.failures.size() == 1; }));
    SetScreenshotSink(previous);
}

}  // namespace
