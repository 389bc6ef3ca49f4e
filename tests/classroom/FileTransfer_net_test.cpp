#include "classroom/FileTransferHandlers.h"

#include "base/FileFunctions.h"
#include "classroom/FileTransfer.h"
#include "classroom/KemCmd.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemUserList.h"
#include "classroom/TransferConstants.h"
#include "schooldata/KemXml.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SchoolFixture.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/SimulatedStudent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kExchange = "KEM-Dateiaustausch";

// Links a student's connection to its entry, as the log-on does.
void LinkStudent(TTcpConn* conn, TKemCmd* cmd, TKemCmdList*) {
    auto* srv = dynamic_cast<TKemSrvConn*>(conn);
    if (srv == nullptr || glbKemUserList == nullptr) return;
    CAutoCritSec guard(&glbKemUserList->LockSection());
    CKemUser* entry = glbKemUserList->AddOrUpdate(cmd->GetAttr("name"), cmd->GetAttr("vorname"), cmd->GetAttr("user"),
                                                  cmd->GetAttr("pc"));
    if (entry == nullptr) return;
    entry->ExchangeConn(srv);
    srv->SetUser(entry);
    entry->State = kUserLoggedOn;
}

// Answers in order with the connection's other elements: once its Pong is
// back, everything the student sent before has been handled.
void PongBack(TTcpConn* conn, TKemCmd*, TKemCmdList*) { conn->SendText(BuildPongCmd(), 2000); }

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

class FileTransferNetTest : public orvtest::SchoolFixture {
protected:
    void SetUp() override {
        SchoolFixture::SetUp();
        AddSchool("S", "Schule", {{"5a", {}, ""}});
        glbKemXml = new TKemXml;
        ASSERT_TRUE(glbKemXml->GetSchule("Schule"));
        ASSERT_TRUE(glbKemXml->SelectKlasse("5a"));
        previousList = glbKemUserList;
        list = new CKemUserList;
        glbKemUserList = list;
        auto* all = new CKemUser("Alle", "", "", "Computer");
        all->IsAll = true;
        all->State = kUserLoggedOn;
        list->Add(all);
        server = std::make_unique<ServerFixture>();
        RegisterFileTransferHandlers(server->Table());
        server->Table().AddHandler("Identify", LinkStudent);
        server->Table().AddHandler("Ping", PongBack);
        ASSERT_TRUE(server->Start());
    }
    void TearDown() override {
        students.clear();
        if (server) server->Stop();
        server.reset();
        delete list;
        glbKemUserList = previousList;
        SchoolFixture::TearDown();
    }

    // A student PC whose home is <root>/pc/<pc>. Names as they travel.
    SimulatedStudent& AddStudent(const std::string& name, const std::string& vorname, const std::string& pc) {
        StudentIdentity identity;
        identity.name = name;
        identity.vorname = vorname;
        identity.pc = pc;
        auto student = std::make_unique<SimulatedStudent>(identity);
        root().MakeFolder("pc/" + pc);
        student->SetHomeDir(Home(pc));
        EXPECT_TRUE(student->Connect(server->Port()));
        students.push_back(std::move(student));
        return *students.back();
    }
    void WaitLoggedOn(int count) {
        ASSERT_TRUE(server->PumpUntil([&] { return list->CountLoggedOn() == count; }));
    }
    std::string Home(const std::string& pc) const { return root().Path("pc/" + pc); }
    CKemUser* Entry(const std::string& pc) {
        CAutoCritSec guard(&list->LockSection());
        return list->FindByComputer(pc);
    }
    bool WaitEnded(const std::vector<std::string>& pcs) {
        return server->PumpUntil([&] {
            for (const std::string& pc : pcs)
                if (!Entry(pc)->IsTransferEnded()) return false;
            return true;
        });
    }
    // Pumps until the student's Pong shows that the console has handled
    // everything the student sent before.
    void Barrier(SimulatedStudent& student) {
        const size_t pongs = student.Count("Pong");
        ASSERT_TRUE(student.Send("Ping", {{"pingtime", "30"}}));
        ASSERT_TRUE(server->PumpUntil([&] { return student.Count("Pong") > pongs; }));
    }
    std::string Collect() const { return glbKemXml->GetEinsammelnDir(); }
    void StartCollect(const std::string& pc) {
        Entry(pc)->SendText(BuildListFileCmd(kCollectMask, ""), 1000);
    }
    // Every file below root() whose name is one of names.
    std::vector<std::string> FindNamed(const std::vector<std::string>& names) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root().path())) {
            const std::string name = entry.path().filename().string();
            for (const std::string& n : names)
                if (name == n || name.rfind(n + "_(", 0) == 0) found.push_back(entry.path().string());
        }
        return found;
    }
    std::vector<std::string> CollectedNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Collect())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    CKemUserList* previousList = nullptr;
    CKemUserList* list = nullptr;
    std::unique_ptr<ServerFixture> server;
    std::vector<std::unique_ptr<SimulatedStudent>> students;
};

TEST_F(FileTransferNetTest, DistributesEveryFileByteForByteToEveryStudent) {
    struct File {
        std::string teacherName;  // UTF-8 on the teacher's disk
        std::string studentName;  // as the student writes it (Windows-1252)
        std::string bytes;
    };
    const std::vector<File> files = {
        {"leer.txt", "leer.txt", ""},
        {"block.bin", "block.bin", RandomBytes(32768, 1)},
        {"gross.bin", "gross.bin", RandomBytes(100 * 1024, 2)},
        {"\xC3\x9C" "bung.txt", "\xDC" "bung.txt", RandomBytes(5000, 3)},
    };
    const std::vector<std::string> pcs = {"PC01", "PC02", "PC03"};
    AddStudent("Meier", "Anna", pcs[0]);
    AddStudent("Schulz", "Bert", pcs[1]);
    AddStudent("M\xFCller", "Jan", pcs[2]);
    WaitLoggedOn(3);

    list->ClearTransfersAll();
    for (const File& f : files) {
        root().WriteFile("teacher/" + f.teacherName, f.bytes);
        EXPECT_EQ(3, list->InitDistribution(root().Path("teacher/" + f.teacherName)));
    }
    EXPECT_EQ(3, list->CountTransferRunning());
    list->StartTransfersAll();
    ASSERT_TRUE(WaitEnded(pcs));
    EXPECT_EQ(0, list->CountTransferRunning());

    for (size_t s = 0; s < pcs.size(); ++s) {
        for (const File& f : files) {
            std::string got;
            ASSERT_TRUE(ReadWholeFile(Home(pcs[s]) + "/" + kExchange + "/" + f.studentName, got)) << f.teacherName;
            EXPECT_EQ(f.bytes, got) << pcs[s] << " " << f.teacherName;
        }
        CKemUser* entry = Entry(pcs[s]);
        EXPECT_EQ(100, entry->GetTransferProgress());
        CAutoCritSec guard(&entry->FileList->Lock);
        for (int i = 0; i < entry->FileList->Count(); ++i) EXPECT_FALSE(entry->FileList->Item(i)->Error);
        // Distributed files stay on the teacher's disk.
        EXPECT_TRUE(IsExistingFile(root().Path("teacher/gross.bin")));
    }
    const std::vector<WireElement> received = students[0]->Received();
    bool first = true;
    for (const WireElement& e : received) {
        if (e.name != "WriteFile") continue;
        EXPECT_LE(e.body.size(), first ? 1024u : 32768u);
        first = false;
    }
}

TEST_F(FileTransferNetTest, CollectsOnlyFilesUnderOwnerTaggedNamesInsideTheCollectFolder) {
    SimulatedStudent& anna = AddStudent("Meier", "Anna", "PC01");
    AddStudent("Schulz", "Bert", "PC02");
    AddStudent("M\xFCller", "Jan", "PC03");
    WaitLoggedOn(3);
    const std::string big = RandomBytes(100 * 1024, 7);
    root().WriteFile("pc/PC01/Aufsatz.txt", "Anna schreibt");
    root().WriteFile("pc/PC02/Aufsatz.txt", "Bert schreibt");
    root().WriteFile("pc/PC03/Aufsatz.txt", "Jan schreibt");
    root().WriteFile("pc/PC01/gross.bin", big);
    root().WriteFile("pc/PC01/client.ini", "[x]\r\n");
    root().WriteFile("pc/PC01/\xDC" "bung.txt", "umlaut");
    root().WriteFile("pc/PC01/a/b", "in a folder");
    anna.SetListExtraLines({"DIR|Fotos|0", "FILE|.|0", "FILE|..|0", "FILE|../../x|5", "FILE|a/b|11",
                            "FILE|\\..\\y|5", "DIR|a|0"});

    for (const char* pc : {"PC01", "PC02", "PC03"}) StartCollect(pc);
    ASSERT_TRUE(WaitEnded({"PC01", "PC02", "PC03"}));

    const std::vector<std::string> expected = {
        "Aufsatz_(Meier,Anna).txt", "Aufsatz_(M\xC3\xBCller,Jan).txt", "Aufsatz_(Schulz,Bert).txt",
        "b_(Meier,Anna)", "gross_(Meier,Anna).bin", "\xC3\x9C" "bung_(Meier,Anna).txt"};
    EXPECT_EQ(expected, CollectedNames());
    EXPECT_EQ("Anna schreibt", root().ReadFile(Collect().substr(root().path().size() + 1) + "/Aufsatz_(Meier,Anna).txt"));
    std::string got;
    ASSERT_TRUE(ReadWholeFile(Collect() + "/gross_(Meier,Anna).bin", got));
    EXPECT_EQ(big, got);
    ASSERT_TRUE(ReadWholeFile(Collect() + "/b_(Meier,Anna)", got));
    EXPECT_EQ("in a folder", got);
    // Nothing landed outside the folder, and the student kept its client.ini.
    EXPECT_TRUE(FindNamed({"x", "y", "client.ini"}) == std::vector<std::string>{root().Path("pc/PC01/client.ini")});
    // The two hostile names the student could not serve were reported, in
    // one box for the transfer (it may still be on its way when the list has
    // ended).
    EXPECT_TRUE(server->PumpUntil([&] { return boxes().Shown().size() == 1; }));
    server->Invoker().Pump();
    EXPECT_EQ(1u, boxes().Shown().size());
    EXPECT_EQ(100, Entry("PC02")->GetTransferProgress());
}

TEST_F(FileTransferNetTest, ReturnsCorrectedFilesToTheirOwnersAndDeletesTheTeachersCopy) {
    AddStudent("Meier", "Anna", "PC01");
    AddStudent("Schulz", "Bert", "PC02");
    AddStudent("Lang", "Cora", "PC03");
    WaitLoggedOn(3);
    const std::string back = glbKemXml->GetZurueckgebenDir();
    const std::string anna = back + "/Aufsatz_(Meier,Anna).txt";
    const std::string bert = back + "/Aufsatz_(schulz,bert).txt";
    const std::string other = back + "/Notiz_(Niemand,X).txt";
    const std::string annaBytes = RandomBytes(40000, 4);
    ASSERT_TRUE(WriteWholeFile(anna, annaBytes));
    ASSERT_TRUE(WriteWholeFile(bert, "korrigiert"));
    ASSERT_TRUE(WriteWholeFile(other, "bleibt"));

    list->ClearTransfersAll();
    EXPECT_EQ(2, list->InitReturn({anna, bert, other}));
    list->StartTransfersAll();
    ASSERT_TRUE(WaitEnded({"PC01", "PC02", "PC03"}));

    std::string got;
    ASSERT_TRUE(ReadWholeFile(Home("PC01") + "/" + kExchange + "/Aufsatz.txt", got));
    EXPECT_EQ(annaBytes, got);
    ASSERT_TRUE(ReadWholeFile(Home("PC02") + "/" + kExchange + "/Aufsatz.txt", got));
    EXPECT_EQ("korrigiert", got);
    EXPECT_FALSE(IsExistingFile(Home("PC03") + "/" + kExchange + "/Notiz.txt"));
    EXPECT_FALSE(IsExistingFile(anna));
    EXPECT_FALSE(IsExistingFile(bert));
    EXPECT_TRUE(IsExistingFile(other));
}

class ScriptedStudentTest : public FileTransferNetTest {
protected:
    void SetUp() override {
        FileTransferNetTest::SetUp();
        student = &AddStudent("Meier", "Anna", "PC01");
        student->SetSilent(true);
        WaitLoggedOn(1);
        entry = CKemUserRef::Share(Entry("PC01"));
        ASSERT_TRUE(entry);
    }
    // Sends an element and waits until the console has handled it.
    void Say(std::string_view name, const WireAttrs& attrs, std::string_view body = {}) {
        ASSERT_TRUE(student->Send(name, attrs, body));
        Barrier(*student);
    }
    WireElement Nth(const char* name, size_t n) {
        std::optional<WireElement> e = student->WaitFor(name, n);
        EXPECT_TRUE(e.has_value()) << name << " #" << n;
        return e.value_or(WireElement{});
    }
    TFileItem ItemCopy(int index) {
        CAutoCritSec guard(&entry->FileList->Lock);
        TFileItem* item = entry->FileList->Item(index);
        return item ? *item : TFileItem{};
    }

    SimulatedStudent* student = nullptr;
    CKemUserRef entry;  // kept: a vanished student's entry may leave the list
};

TEST_F(ScriptedStudentTest, ProgressFollowsThePositionsTheStudentConfirms) {
    const std::string src = root().Path("teacher/gross.bin");
    root().WriteFile("teacher/gross.bin", RandomBytes(100000, 5));
    list->InitDistribution(src);
    list->StartTransfersAll();
    EXPECT_EQ(1024u, Nth("WriteFile", 1).body.size());
    EXPECT_EQ(0, entry->GetTransferProgress());
    struct Step {
        int64_t pos;
        const char* count;
        size_t expectedBody;
        int progress;
    };
    const Step steps[] = {{1024, "0", 32768, 1}, {33792, "100000", 32768, 33}, {66560, "32768", 32768, 66},
                          {99328, "32768", 672, 99}};
    size_t n = 2;
    for (const Step& s : steps) {
        Say("ReadFile", {{"from", src}, {"pos", std::to_string(s.pos)}, {"count", s.count}});
        const WireElement block = Nth("WriteFile", n++);
        EXPECT_EQ(std::to_string(s.pos), block.Attr("pos"));
        EXPECT_EQ(s.expectedBody, block.body.size());
        EXPECT_EQ(s.progress, entry->GetTransferProgress());
    }
    Say("ReadFile", {{"from", src}, {"pos", "100000"}, {"count", "32768"}});
    EXPECT_TRUE(entry->IsTransferEnded());
    EXPECT_EQ(100, entry->GetTransferProgress());
    EXPECT_EQ(5u, student->Count("WriteFile"));
}

TEST_F(ScriptedStudentTest, StudentErrorShowsOneBoxAndTheNextFileStarts) {
    root().WriteFile("teacher/a.txt", "AAAA");
    root().WriteFile("teacher/b.txt", "BBBB");
    list->InitDistribution(root().Path("teacher/a.txt"));
    list->InitDistribution(root().Path("teacher/b.txt"));
    list->StartTransfersAll();
    Nth("WriteFile", 1);
    ASSERT_TRUE(student->Send("ReadFile", {{"from", root().Path("teacher/a.txt")}, {"errmsg", "Festplatte voll"}}));
    ASSERT_TRUE(server->PumpUntil([&] { return student->Count("WriteFile") == 2; }));
    const WireElement next = Nth("WriteFile", 2);
    EXPECT_EQ(root().Path("teacher/b.txt"), next.Attr("from"));
    EXPECT_EQ("0", next.Attr("pos"));
    EXPECT_EQ("BBBB", next.body);
    ASSERT_EQ(1u, boxes().Shown().size());
    EXPECT_EQ("Fehler von Anna Meier\r\nFestplatte voll", boxes().Shown()[0].text);
    EXPECT_EQ(kErrorBoxTopMostFlags, boxes().Shown()[0].flags);
    EXPECT_TRUE(ItemCopy(0).Error);
    EXPECT_FALSE(entry->IsTransferEnded());
}

// A student's error waits for the teacher without stopping anybody else,
// and the errors of one transfer give one box, not one per file.
TEST_F(ScriptedStudentTest, ErrorsOfOneTransferGiveOneBoxAndOnlyTheirStudentWaits) {
    SimulatedStudent& other = AddStudent("Bauer", "Bert", "PC02");
    WaitLoggedOn(2);
    for (const char* name : {"a", "b", "c"}) root().WriteFile(std::string("teacher/") + name + ".txt", name);
    for (const char* name : {"a", "b", "c"}) list->InitDistribution(root().Path(std::string("teacher/") + name + ".txt"));
    entry->StartTransfer();
    Nth("WriteFile", 1);
    ASSERT_TRUE(student->Send("ReadFile", {{"from", root().Path("teacher/a.txt")}, {"errmsg", "Festplatte voll"}}));
    // Not pumped: the teacher has the box in front of him.
    for (int i = 0; i < 10000 && server->Invoker().Pending() == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_GT(server->Invoker().Pending(), 0u);
    ASSERT_TRUE(other.Send("Ping", {{"pingtime", "30"}}));
    EXPECT_TRUE(other.WaitFor("Pong"));
    EXPECT_EQ(1u, student->Count("WriteFile"));  // its transfer waits for the box
    EXPECT_TRUE(boxes().Shown().empty());

    ASSERT_TRUE(server->PumpUntil([&] { return student->Count("WriteFile") == 2; }));
    EXPECT_EQ(root().Path("teacher/b.txt"), Nth("WriteFile", 2).Attr("from"));
    ASSERT_TRUE(student->Send("ReadFile", {{"from", root().Path("teacher/b.txt")}, {"errmsg", "Festplatte voll"}}));
    ASSERT_TRUE(server->PumpUntil([&] { return student->Count("WriteFile") == 3; }));
    EXPECT_EQ(root().Path("teacher/c.txt"), Nth("WriteFile", 3).Attr("from"));
    ASSERT_EQ(1u, boxes().Shown().size());
    EXPECT_EQ("Fehler von Anna Meier\r\nFestplatte voll", boxes().Shown()[0].text);
    EXPECT_TRUE(ItemCopy(0).Error);
    EXPECT_TRUE(ItemCopy(1).Error);
}

TEST_F(ScriptedStudentTest, ReturnPositionBeyondWhatWasSentIsRefusedAndKeepsTheTeachersFile) {
    LogCapture log;
    const std::string file = glbKemXml->GetZurueckgebenDir() + "/Aufsatz_(Meier,Anna).txt";
    ASSERT_TRUE(WriteWholeFile(file, RandomBytes(5000, 6)));
    EXPECT_EQ(1, list->InitReturn({file}));
    list->StartTransfersAll();
    Nth("WriteFile", 1);
    Say("ReadFile", {{"from", file}, {"pos", "5000"}, {"count", "32768"}});
    EXPECT_TRUE(entry->IsTransferEnded());
    EXPECT_TRUE(ItemCopy(0).Error);
    EXPECT_TRUE(IsExistingFile(file));
    EXPECT_TRUE(log.Contains("ungültig"));
}

// A source that shrank after it was measured ends its item instead of
// repeating an empty block for ever.
TEST_F(ScriptedStudentTest, ShrunkSourceEndsItsItemWithAnError) {
    const std::string src = root().Path("teacher/kurz.bin");
    root().WriteFile("teacher/kurz.bin", RandomBytes(50000, 8));
    list->InitDistribution(src);
    list->StartTransfersAll();
    Nth("WriteFile", 1);
    ASSERT_TRUE(WriteWholeFile(src, "short"));
    Say("ReadFile", {{"from", src}, {"pos", "1024"}, {"count", "32768"}});
    EXPECT_TRUE(entry->IsTransferEnded());
    EXPECT_TRUE(ItemCopy(0).Error);
    EXPECT_EQ(1u, student->Count("WriteFile"));
}

TEST_F(ScriptedStudentTest, CollectRefusesBlocksOutOfOrderDamagedOrTooLarge) {
    LogCapture log;
    Say("ListFile", {{"mask", "{HOME}\\*.*"}},
        "FILE|a.bin|70000\r\nFILE|b.bin|10\r\nFILE|c.bin|10\r\nFILE|d.bin|10\r\nFILE|e.bin|3");
    const std::string toA = Nth("ReadFile", 1).Attr("to");
    EXPECT_EQ(Collect() + "/a_(Meier,Anna).bin", toA);
    // A short block is fine: the next one is asked for where it ended.
    Say("WriteFile", {{"to", toA}, {"pos", "0"}}, std::string(100, 'a'));
    EXPECT_EQ("100", Nth("ReadFile", 2).Attr("pos"));
    // A block at a position the console did not ask for ends the item.
    Say("WriteFile", {{"to", toA}, {"pos", "5000"}}, std::string(10, 'a'));
    const WireElement askB = Nth("ReadFile", 3);
    EXPECT_EQ("{HOME}\\b.bin", askB.Attr("from"));
    EXPECT_EQ("0", askB.Attr("pos"));
    EXPECT_TRUE(ItemCopy(0).Error);
    // b arrives whole.
    Say("WriteFile", {{"to", askB.Attr("to")}, {"pos", "0"}}, "0123456789");
    EXPECT_EQ("10", Nth("ReadFile", 4).Attr("pos"));
    Say("WriteFile", {{"to", askB.Attr("to")}, {"pos", "10"}});
    // c: a body that is no Base64.
    const std::string toC = Nth("ReadFile", 5).Attr("to");
    ASSERT_TRUE(student->SendRaw("<WriteFile to=\"" + WireBase64Encode(toC) + "\" pos=\"MA==\">!!!!</WriteFile>"));
    Barrier(*student);
    // d: a block larger than any the console asks for.
    const std::string toD = Nth("ReadFile", 6).Attr("to");
    Say("WriteFile", {{"to", toD}, {"pos", "0"}}, std::string(40000, 'd'));
    // e: the student reports an error.
    const std::string toE = Nth("ReadFile", 7).Attr("to");
    Say("WriteFile", {{"to", toE}, {"errmsg", "gesperrt"}});
    ASSERT_TRUE(server->PumpUntil([&] { return entry->IsTransferEnded(); }));
    EXPECT_EQ(7u, student->Count("ReadFile"));

    EXPECT_EQ(std::vector<std::string>{"b_(Meier,Anna).bin"}, CollectedNames());
    std::string got;
    ASSERT_TRUE(ReadWholeFile(Collect() + "/b_(Meier,Anna).bin", got));
    EXPECT_EQ("0123456789", got);
    for (int i : {0, 2, 3, 4}) EXPECT_TRUE(ItemCopy(i).Error) << i;
    EXPECT_FALSE(ItemCopy(1).Error);
    EXPECT_TRUE(log.Contains("abgelehnt"));
    EXPECT_TRUE(log.Contains("ungültiger Block"));
    EXPECT_EQ(1u, boxes().Shown().size());
}

TEST_F(ScriptedStudentTest, GrowingFileRaisesSizeAndTotal) {
    Say("ListFile", {{"mask", "{HOME}\\*.*"}}, "FILE|w.txt|3");
    const std::string to = Nth("ReadFile", 1).Attr("to");
    Say("WriteFile", {{"to", to}, {"pos", "0"}}, "123456");
    EXPECT_EQ(6, ItemCopy(0).Size);
    {
        CAutoCritSec guard(&entry->FileList->Lock);
        EXPECT_EQ(6, entry->FileList->Total);
    }
    Say("WriteFile", {{"to", to}, {"pos", "6"}});
    EXPECT_TRUE(entry->IsTransferEnded());
    EXPECT_EQ(100, entry->GetTransferProgress());
}

TEST_F(ScriptedStudentTest, CancelStopsTheCollectionAtTheNextBlock) {
    Say("ListFile", {{"mask", "{HOME}\\*.*"}}, "FILE|a.bin|100000\r\nFILE|b.bin|10");
    const std::string to = Nth("ReadFile", 1).Attr("to");
    list->CancelTransfersAll();
    EXPECT_TRUE(entry->IsTransferCancelled());
    Say("WriteFile", {{"to", to}, {"pos", "0"}}, std::string(32768, 'x'));
    EXPECT_TRUE(entry->IsTransferEnded());
    EXPECT_EQ(1u, student->Count("ReadFile"));
}

TEST_F(ScriptedStudentTest, StudentVanishingMidCollectionLeavesNoHalfFile) {
    Say("ListFile", {{"mask", "{HOME}\\*.*"}}, "FILE|gross.bin|100000");
    const std::string to = Nth("ReadFile", 1).Attr("to");
    Say("WriteFile", {{"to", to}, {"pos", "0"}}, std::string(32768, 'x'));
    EXPECT_EQ("32768", Nth("ReadFile", 2).Attr("pos"));
    student->Reset();
    ASSERT_TRUE(server->PumpUntil([&] { return list->CountLoggedOn() == 0; }));
    EXPECT_FALSE(IsExistingFile(to));
    EXPECT_EQ(1u, CollectedNames().size());  // the hidden partial file only
    list->ClearTransfersAll();
    EXPECT_TRUE(CollectedNames().empty());
}

TEST_F(ScriptedStudentTest, StudentVanishingMidDistributionEndsNothingElse) {
    root().WriteFile("teacher/gross.bin", RandomBytes(100000, 9));
    list->InitDistribution(root().Path("teacher/gross.bin"));
    list->StartTransfersAll();
    Nth("WriteFile", 1);
    student->Reset();
    ASSERT_TRUE(server->PumpUntil([&] { return list->CountLoggedOn() == 0; }));
    EXPECT_FALSE(entry->IsTransferEnded());
    EXPECT_EQ(0, list->CountTransferRunning());
    list->ClearTransfersAll();
    EXPECT_TRUE(IsExistingFile(root().Path("teacher/gross.bin")));
}

}  // namespace
