/*
 * Tests the teacher console's user list: look-ups by name and computer, AddOrUpdate for room
 * computers and members, the rules of Delete, per-computer lock masks that follow a default until
 * set, and the text forms of a name. Each test installs a fake site and a fresh global list whose
 * row zero is the logged-on "Alle" entry, and TearDown restores both. FakeSite records the locks
 * held at each MAC-list call, so a test can check that the site is asked with no lock held.
 * PairedConn puts a real connection on one end of a socket pair, and a test decodes what the
 * console sent from the other end.
 */
#include "classroom/KemUserList.h"

#include "base/LockDiscipline.h"
#include "classroom/ClassroomSite.h"
#include "classroom/KemSrvConn.h"
#include "classroom/LockTypes.h"
#include "tests/support/StudentWire.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class FakeSite : public IClassroomSite {
public:
    std::string LocalComputerName() override { return "TEACHER"; }
    bool IsKvMode() override { return false; }
    bool GetRoomSelection() override { return false; }
    std::string GetComputerMac(const std::string& pc) override {
        // The held locks are recorded before the look-up; the tests expect 0 here, which means no
        // lock was held during the call.
        heldAtCalls.push_back(lockcheck::Held());
        auto it = macs.find(pc);
        return it == macs.end() ? std::string() : it->second;
    }
    void SetComputerMac(const std::string& pc, const std::string& macText) override {
        heldAtCalls.push_back(lockcheck::Held());
        // An empty MAC text leaves any stored list in place.
        if (!macText.empty()) macs[pc] = macText;
    }
    std::map<std::string, std::string> macs;
    // The locks the caller held at each call about a MAC list: the console's
    // site reads the school data, whose lock comes before the list's.
    std::vector<unsigned> heldAtCalls;
};

// A connection over one end of a socket pair; the test reads the other end.
struct PairedConn {
    PairedConn() {
        int fds[2];
        // Failure is only reported through EXPECT_EQ, so the constructor goes on to use fds even
        // when the pair was not made.
        EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
        conn = new TKemSrvConn(nullptr, fds[0], CSockAddrIn{});
        peer = fds[1];
        // The peer is non-blocking, so Read's loop ends as soon as nothing more is waiting,
        // instead of blocking the test.
        fcntl(peer, F_SETFL, O_NONBLOCK);
    }
    ~PairedConn() {
        // The connection is given back through Release rather than deleted, and the test closes
        // only its own end.
        conn->Release();
        close(peer);
    }
    // Every element received so far.
    std::vector<WireElement> Read() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
            // With O_NONBLOCK, -1 means nothing more is buffered just now and 0 means the
            // console's end closed; either one ends the draining.
            if (n <= 0) break;
            reader.Feed(buffer, static_cast<size_t>(n));
        }
        std::vector<WireElement> out;
        while (auto element = reader.Next()) out.push_back(*element);
        return out;
    }
    TKemSrvConn* conn;
    int peer;
    WireReader reader;
};

class KemUserListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetClassroomSite returns the site it replaces, and TearDown puts that one back.
        previousSite = SetClassroomSite(&site);
        // The previous global list is kept so that TearDown can point glbKemUserList back at it
        // after deleting this test's list.
        previousList = glbKemUserList;
        list = new CKemUserList;
        glbKemUserList = list;
        // Row zero: the tests rely on it staying first, counting as logged on, and never being
        // matched by a name or computer look-up.
        auto* all = new CKemUser("Alle", "", "", "Computer");
        all->IsAll = true;
        all->State = kUserLoggedOn;
        list->Add(all);
    }
    void TearDown() override {
        delete list;
        glbKemUserList = previousList;
        SetClassroomSite(previousSite);
    }
    // The name is accepted first, then added without a computer; the raw pointer stays valid while
    // the list holds the row.
    CKemUser* AddMember(const std::string& name, const std::string& vorname) {
        list->AddKnownName(name, vorname);
        return list->AddOrUpdate(name, vorname, "", "").Get();
    }
    // The computer is accepted first, then added with no names, so the row becomes a room computer
    // (ComputerOnly).
    CKemUser* AddComputer(const std::string& pc) {
        list->AddKnownComputer(pc);
        return list->AddOrUpdate("", "", "", pc).Get();
    }
    // The link is made in both directions, so OnDisconnect on the connection and Delete on the row
    // can each reach the other side.
    void Link(CKemUser* entry, TKemSrvConn* conn) {
        entry->ExchangeConn(conn);
        conn->SetUser(entry);
        entry->State = kUserLoggedOn;
    }

    FakeSite site;
    IClassroomSite* previousSite = nullptr;
    CKemUserList* previousList = nullptr;
    CKemUserList* list = nullptr;
};

TEST_F(KemUserListTest, LookUpsIgnoreCaseAndNeverMatchRowZero) {
    CKemUser* meyer = list->AddOrUpdate("MEYER", "anna", "", "PC01").Get();
    CKemUser* nameless = list->AddOrUpdate("", "", "", "X").Get();
    struct Case {
        std::string name, vorname;
        CKemUser* expected;
    };
    const Case cases[] = {
        {"Meyer", "Anna", meyer},   {"", "", nullptr},         {"PC \"X\"", "", nameless},
        {"Alle", "", nullptr},      {"Meyer", "", nullptr},    {"meyer", "ANNA", meyer},
    };
    // A nameless row is found by its display text PC "X". Empty names, row zero's "Alle", and a
    // surname given with the wrong first name all find nothing.
    for (const Case& c : cases) EXPECT_EQ(c.expected, list->FindByName(c.name, c.vorname)) << c.name;
    EXPECT_EQ(meyer, list->FindByComputer("pc01"));
    // "computer" is row zero's computer, so this look-up shows that row zero is skipped by
    // FindByComputer as well.
    EXPECT_EQ(nullptr, list->FindByComputer("computer"));
    EXPECT_EQ(nullptr, list->FindByComputer(""));
}

// One folding for every look-up: the umlauts as well as a-z, as the
// accepted lists fold them, so a name in capitals finds its row.
TEST_F(KemUserListTest, LookUpsFoldTheUmlautsAsTheAcceptedListsDo) {
    CKemUser* mueller = list->AddOrUpdate("Müller", "Jürgen", "", "Prüf-PC").Get();
    list->AddKnownName("Müller", "Jürgen");
    ASSERT_NE(nullptr, mueller);
    EXPECT_TRUE(list->IsKnownName("MÜLLER", "JÜRGEN"));
    EXPECT_EQ(mueller, list->FindByName("MÜLLER", "JÜRGEN"));
    EXPECT_EQ(mueller, list->FindByName("müller", "jürgen"));
    EXPECT_EQ(mueller, list->FindByComputer("PRÜF-PC"));
    // Folding maps Ü to ü, not to U, so the names without umlauts miss.
    EXPECT_EQ(nullptr, list->FindByName("Muller", "Jurgen"));
    const int rows = list->Count();
    // The same names in capitals find the existing row, so the row count stays the same.
    EXPECT_EQ(mueller, list->AddOrUpdate("MÜLLER", "JÜRGEN", "", "").Get());
    EXPECT_EQ(rows, list->Count());
}

TEST_F(KemUserListTest, AddOrUpdateKeepsLoggedOnEntryAndMarksNamelessAsRoomComputer) {
    CKemUser* pc01 = AddComputer("PC01");
    ASSERT_NE(nullptr, pc01);
    EXPECT_TRUE(pc01->ComputerOnly);
    pc01->State = kUserLoggedOn;
    // Once the computer row is logged on, other names given for its computer in any case return
    // that row and leave its name empty.
    EXPECT_EQ(pc01, list->AddOrUpdate("Neu", "Name", "u", "pc01").Get());
    EXPECT_EQ("", pc01->Name);

    // Blanks are trimmed from names and computer; this is the third row after "Alle" and PC01.
    CKemUser* named = list->AddOrUpdate(" Schulz ", " Tom ", "tom", " PC07 ").Get();
    ASSERT_NE(nullptr, named);
    EXPECT_FALSE(named->ComputerOnly);
    EXPECT_EQ("Schulz", named->Name);
    EXPECT_EQ("PC07", named->Pc);
    EXPECT_EQ(3, list->Count());
}

TEST_F(KemUserListTest, SetNamesTakesTheRoomsMacList) {
    site.macs["PC02"] = "00-11-22-33-44-55";
    CKemUser* entry = AddComputer("PC02");
    // The site held PC02's list before the row was made, so a new room computer takes its MAC list
    // from the site; SetMacList writes it back.
    EXPECT_EQ("00-11-22-33-44-55", entry->MacList);
    entry->SetMacList("AA-BB-CC-DD-EE-FF");
    EXPECT_EQ("AA-BB-CC-DD-EE-FF", site.macs["PC02"]);
}

TEST_F(KemUserListTest, TheSiteIsAskedAboutMacListsWithNoLockHeld) {
    site.macs["PC05"] = "00-11-22-33-44-55";
    site.macs["PC07"] = "77-77-77-77-77-77";
    CKemUser* member = AddMember("Meyer", "Anna");
    CKemUser* computer = nullptr;
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a new room computer", [&] { computer = AddComputer("PC05"); }},
        {"a new entry with names at a computer", [&] { list->AddOrUpdate("Neu", "Nina", "nina", "PC06"); }},
        {"the names of a log-on", [&] { member->SetNames("Meyer", "Anna", "anna", "PC07"); }},
        {"the MAC list a student reports", [&] { computer->SetMacList("AA-BB-CC-DD-EE-FF"); }},
    };
    // The cases run in order and share state: the last one uses the computer made by the first.
    // Each must call the site exactly once with no lock held.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site.heldAtCalls.clear();
        c.run();
        ASSERT_EQ(1u, site.heldAtCalls.size());
        EXPECT_EQ(0u, site.heldAtCalls[0]);
    }
    // SetNames for PC07 took that computer's list from the site.
    EXPECT_EQ("77-77-77-77-77-77", member->MacList);
    EXPECT_EQ("AA-BB-CC-DD-EE-FF", computer->MacList);
    EXPECT_EQ("AA-BB-CC-DD-EE-FF", site.macs["PC05"]);
}

TEST_F(KemUserListTest, EndOfRoomComputerWithMemberNamesBringsTheMemberBack) {
    CKemUser* member = AddMember("Meyer", "Anna");
    CKemUser* pc01 = AddComputer("PC01");
    // The member logged on at PC01: her own row went, the computer took the names.
    list->Delete(member, true);
    pc01->Name = "Meyer";
    pc01->Vorname = "Anna";

    PairedConn link;
    Link(pc01, link.conn);
    // After the end, the computer row is unlinked and nameless, and a new row for the member comes
    // back without a computer.
    link.conn->OnDisconnect();  // the server thread's notice of the end

    EXPECT_EQ(kUserNotConnected, pc01->State);
    EXPECT_FALSE(pc01->HasConn());
    EXPECT_EQ("", pc01->Name);
    CKemUser* back = list->FindByName("Meyer", "Anna");
    ASSERT_NE(nullptr, back);
    EXPECT_NE(pc01, back);
    EXPECT_EQ("", back->Pc);
}

TEST_F(KemUserListTest, DeleteOfLinkedRoomComputerResetsItWithoutBringingMemberBack) {
    AddMember("Meyer", "Anna");
    CKemUser* pc01 = AddComputer("PC01");
    list->Delete(list->FindByName("Meyer", "Anna"), true);
    pc01->Name = "Meyer";
    pc01->Vorname = "Anna";
    PairedConn link;
    Link(pc01, link.conn);

    // Even a forced Delete keeps the room computer row; it is unlinked on both sides, and its
    // connection is left closing.
    list->Delete(pc01, true);

    EXPECT_TRUE(list->Contains(pc01));
    EXPECT_FALSE(pc01->HasConn());
    EXPECT_EQ(nullptr, link.conn->GetUser());
    EXPECT_TRUE(link.conn->IsClosing());
    // Unlike the end of a connection, this Delete does not bring the member back.
    EXPECT_EQ(nullptr, list->FindByName("Meyer", "Anna"));
}

TEST_F(KemUserListTest, DeleteRemovesForcedMembersAndAcceptedEntriesOnly) {
    struct Case {
        const char* what;
        bool computerOnly;
        bool accepted;
        bool force;
        bool stays;
    };
    // Room computers stay even when forced, members go only when forced, and accepted entries go
    // even without force; every case is logged on.
    const Case cases[] = {
        {"room computer, forced", true, false, true, true},
        {"member, forced", false, false, true, false},
        {"member, not forced", false, false, false, true},
        {"accepted, not forced", false, true, false, false},
    };
    for (const Case& c : cases) {
        CKemUser* entry = c.computerOnly ? AddComputer("PCX") : AddMember("Name", "Vor");
        entry->Accepted = c.accepted;
        entry->State = kUserLoggedOn;
        list->Delete(entry, c.force);
        EXPECT_EQ(c.stays, list->Contains(entry)) << c.what;
        // Clear empties the list between cases, so each case adds its entry afresh.
        list->Clear();
    }
}

TEST_F(KemUserListTest, LockMasksFollowTheDefaultUntilSet) {
    struct Step {
        const char* what;
        std::function<void()> action;
        std::string pc;
        uint32_t expected;
    };
    // The steps share the list, so each expected value follows from the steps before it: PC01 was
    // never set, so it reads 0x8 and then 0x2; PC03 keeps 0x40 through the change to 0x4 until
    // ClearBlockMasks.
    const Step steps[] = {
        {"empty name gives the default", [this] { list->SetDefaultBlockMask(0x8); }, "", 0x8},
        {"a computer without a mask takes the default", [] {}, "PC01", 0x8},
        {"and follows a later default", [this] { list->SetDefaultBlockMask(0x2); }, "pc01", 0x2},
        {"a new computer takes the new default", [] {}, "PC02", 0x2},
        {"set mask, any case", [this] { list->SetBlockMask("pc03", 0x40); }, "PC03", 0x40},
        {"a set mask stays when the default changes", [this] { list->SetDefaultBlockMask(0x4); }, "PC03", 0x40},
        {"empty name stores nothing", [this] { list->SetBlockMask("", 0xFF); }, "", 0x4},
        {"clear forgets the computers", [this] { list->ClearBlockMasks(); }, "PC03", 0x4},
        {"umlauts fold as elsewhere", [this] { list->SetBlockMask("pc-ä1", 0x10); }, "PC-Ä1", 0x10},
    };
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(step.expected, list->GetBlockMask(step.pc)) << step.what;
    }
}

// Every log-on looks its computer up: a peer that reports ever new names
// must not make the table grow.
TEST_F(KemUserListTest, LookingUpComputersStoresNothing) {
    // A thousand distinct look-ups of unset computers must leave the table empty.
    for (int i = 0; i < 1000; ++i) list->GetBlockMask("GAST-" + std::to_string(i));
    EXPECT_EQ(0u, list->CountBlockMasks());
    list->SetBlockMask("PC01", 1u << kLockPc);
    // The second call names the same computer in other case, so it replaces the first mask instead
    // of adding a row.
    list->SetBlockMask("pc01", 1u << kLockSound);
    EXPECT_EQ(1u, list->CountBlockMasks());
}

TEST_F(KemUserListTest, SetBlockOnRowZeroChangesOnlyTheDefaultMask) {
    CKemUser* all = list->GetUser(0);
    // An explicit mask of 0 counts as set, so PC01 keeps it while row zero's lock changes the
    // default that the unset PC02 follows.
    list->SetBlockMask("PC01", 0);  // set before the change
    list->SetBlock(all, kLockSound, true);
    EXPECT_TRUE(all->IsBlocked(kLockSound));
    EXPECT_EQ(1u << kLockSound, list->GetDefaultBlockMask());
    EXPECT_EQ(0u, list->GetBlockMask("PC01"));
    EXPECT_EQ(1u << kLockSound, list->GetBlockMask("PC02"));
}

TEST_F(KemUserListTest, SetBlockUpdatesFlagAndMaskAndSendsOnlyToLinkedEntry) {
    CKemUser* linked = AddComputer("PC01");
    CKemUser* away = AddComputer("PC02");
    PairedConn link;
    Link(linked, link.conn);

    list->SetBlock(away, kLockUSB, true);
    list->SetBlock(linked, kLockPc, true);
    // Nothing goes to the unlinked PC02, and type 9 only sets the mask bit, so the linked peer
    // receives exactly one element.
    list->SetBlock(linked, 9, true);  // a type without element: mask only

    EXPECT_TRUE(away->IsBlocked(kLockUSB));
    EXPECT_EQ(1u << kLockUSB, list->GetBlockMask("PC02"));
    EXPECT_EQ((1u << kLockPc) | (1u << 9), list->GetBlockMask("PC01"));
    const std::vector<WireElement> got = link.Read();
    ASSERT_EQ(1u, got.size());
    // The raw text shows the attribute as written on the wire, while the SetBlockAll test reads it
    // through Attr.
    EXPECT_EQ("<BlockPc block=\"MQ==\"/>", got[0].raw);
}

TEST_F(KemUserListTest, SetBlockAllSendsEachLockedStudentItsElement) {
    PairedConn a, b;
    CKemUser* pc01 = AddComputer("PC01");
    CKemUser* pc02 = AddComputer("PC02");
    CKemUser* pc03 = AddComputer("PC03");
    Link(pc01, a.conn);
    Link(pc03, b.conn);

    // The flag is set on every row, including row zero and the unlinked PC02, and the default mask
    // is set too; each linked row receives one element.
    list->SetBlockAll(kLockInternet, true);

    for (CKemUser* entry : {list->GetUser(0), pc01, pc02, pc03}) EXPECT_TRUE(entry->IsBlocked(kLockInternet));
    EXPECT_EQ(1u << kLockInternet, list->GetDefaultBlockMask());
    for (PairedConn* link : {&a, &b}) {
        const std::vector<WireElement> got = link->Read();
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ("BlockInternet", got[0].name);
        EXPECT_EQ("1", got[0].Attr("block"));
    }
}

TEST_F(KemUserListTest, LoadBlockMaskTakesTheComputersMask) {
    CKemUser* entry = AddComputer("PC01");
    list->SetBlockMask("PC01", (1u << kLockPc) | (1u << kLockKlausur));
    entry->LoadBlockMask(list->GetBlockMask("PC01"));
    EXPECT_TRUE(entry->IsBlocked(kLockPc));
    // The kLockKlausur bit shows as exam mode; bits 16 and -1 are outside the mask and read as not
    // blocked.
    EXPECT_TRUE(entry->IsExamMode());
    EXPECT_FALSE(entry->IsBlocked(kLockSound));
    EXPECT_FALSE(entry->IsBlocked(16));
    EXPECT_FALSE(entry->IsBlocked(-1));
}

TEST_F(KemUserListTest, NameTextsFallBackToTheComputer) {
    struct Case {
        std::string name, vorname;
        std::string display, commaFirst, firstName, shortName, transfer;
    };
    // With no surname, the texts fall back to the computer as PC "PC9", except where a first name
    // alone can fill them. The short form keeps the whole first character Ü, not just its first
    // byte.
    const Case cases[] = {
        {"Meyer", "Anna", "Meyer", "Meyer, Anna", "Anna Meyer", "Meyer, A.", "Meyer,Anna"},
        {"Meyer", "", "Meyer", "Meyer", "Meyer", "Meyer", "Meyer"},
        {"", "Anna", "PC \"PC9\"", "Anna", "Anna", ", A.", "PC \"PC9\""},
        {"", "", "PC \"PC9\"", "PC \"PC9\"", "PC \"PC9\"", "PC \"PC9\"", "PC \"PC9\""},
        {"Öz", "Ülkü", "Öz", "Öz, Ülkü", "Ülkü Öz", "Öz, Ü.", "Öz,Ülkü"},
    };
    for (const Case& c : cases) {
        // The entry is held only by this reference and is never added to the list.
        CKemUserRef entry = CKemUserRef::Adopt(new CKemUser(c.name, c.vorname, "", "PC9"));
        EXPECT_EQ(c.display, entry->GetDisplayName());
        EXPECT_EQ(c.commaFirst, entry->GetNameCommaFirstName());
        EXPECT_EQ(c.firstName, entry->GetFirstNameName());
        EXPECT_EQ(c.shortName, entry->GetShortName());
        EXPECT_EQ(c.transfer, entry->GetTransferName());
    }
}

TEST_F(KemUserListTest, SortPutsRowZeroThenLoggedOnThenNamedThenGermanOrder) {
    list->Clear();
    struct Row {
        std::string name, vorname, pc;
        bool all;
        int32_t state;
    };
    const Row rows[] = {
        {"", "", "PC05", false, 0},         {"Zander", "Zoe", "PC04", false, 2}, {"becker", "Ben", "PC03", false, 0},
        {"Ärger", "Anna", "PC02", false, 0}, {"Alle", "", "Computer", true, 0}, {"Bauer", "", "PC06", false, 0},
        {"Adler", "Tim", "PC01", false, 0},
    };
    for (const Row& row : rows) {
        auto* entry = new CKemUser(row.name, row.vorname, "", row.pc);
        entry->IsAll = row.all;
        entry->State = row.state;
        list->Add(entry);
    }
    list->Sort();
    // Row zero comes first, then PC04, the only row with a nonzero state, then Adler, Ärger and
    // becker, with Ä sorted as A and case ignored. Bauer has no first name and follows becker, and
    // the nameless PC05 comes last.
    const std::vector<std::string> expected = {"Computer", "PC04", "PC01", "PC02", "PC03", "PC06", "PC05"};
    std::vector<std::string> got;
    for (int i = 0; i < list->Count(); ++i) got.push_back(list->GetComputerName(i));
    EXPECT_EQ(expected, got);
}

TEST_F(KemUserListTest, AcceptedListsIgnoreCaseAndBlanks) {
    list->AddKnownName(" Meyer ", "Anna");
    list->AddKnownComputer(" pc01 ");
    // A computer name of blanks only is not accepted, so the empty name stays unknown below.
    list->AddKnownComputer("  ");
    EXPECT_TRUE(list->IsKnownName("MEYER", " anna"));
    EXPECT_FALSE(list->IsKnownName("Meyer", ""));
    EXPECT_TRUE(list->IsKnownComputer("PC01"));
    EXPECT_FALSE(list->IsKnownComputer(""));
    list->RemoveKnownName("meyer", "ANNA");
    EXPECT_FALSE(list->IsKnownName("Meyer", "Anna"));
}

TEST_F(KemUserListTest, CountLoggedOnSkipsRowZero) {
    // Row zero is logged on but not counted. Out-of-range rows give state 0 and an empty computer
    // name.
    AddComputer("PC01")->State = kUserLoggedOn;
    AddComputer("PC02");
    EXPECT_EQ(1, list->CountLoggedOn());
    EXPECT_EQ(kUserLoggedOn, list->GetState(1));
    EXPECT_EQ(0, list->GetState(99));
    EXPECT_EQ("", list->GetComputerName(-1));
}

}  // namespace
