/*
 * Runs the console's transfer handlers against simulated students that answer over the wire:
 * distributing, collecting and returning files, then comparing bytes on each student's home or in
 * the collect folder. The fixture supplies the student list, the server, the message-box recorder
 * and the folders under `root()`. A test writes files, starts transfers through `list` or the
 * exchange functions, and waits with `WaitEnded` before checking results. `ScriptedStudentTest`
 * makes its one student silent, so the test sends each `ReadFile` or `WriteFile` itself. `Say`
 * then waits until the console has handled that element, so every check sees its effect.
 */
#include "classroom/FileTransferHandlers.h"

#include "base/FileFunctions.h"
#include "classroom/FileExchange.h"
#include "classroom/KemCmd.h"
#include "classroom/KemUserList.h"
#include "classroom/TransferConstants.h"
#include "schooldata/KemXml.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TransferFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using orvtest::RandomBytes;
// Name of the exchange folder inside each student's home, joined into every path a student
// receives a file under.
constexpr const char* kExchange = orvtest::kExchangeFolder;

class FileTransferNetTest : public orvtest::TransferFixture {};

// Every file must arrive on every student's disk byte for byte, and every row must end at 100 %
// without an item error.
TEST_F(FileTransferNetTest, DistributesEveryFileByteForByteToEveryStudent) {
    struct File {
        std::string teacherName;  // UTF-8 on the teacher's disk
        std::string studentName;  // as the student writes it (Windows-1252)
        std::string bytes;
    };
    // Covers an empty file, one of exactly one full block, one of several blocks, and a name with
    // an umlaut whose bytes differ between the teacher's UTF-8 and the student's Windows-1252.
    const std::vector<File> files = {
        {"leer.txt", "leer.txt", ""},
        {"block.bin", "block.bin", RandomBytes(32768, 1)},
        {"gross.bin", "gross.bin", RandomBytes(100 * 1024, 2)},
        {"\xC3\x9C" "bung.txt", "\xDC" "bung.txt", RandomBytes(5000, 3)},
    };
    const std::vector<std::string> pcs = {"PC01", "PC02", "PC03"};
    AddStudent("Meier", "Anna", pcs[0]);
    AddStudent("Schulz", "Bert", pcs[1]);
    // `\xFC` is the Windows-1252 byte of the umlaut, as the student's side writes it.
    AddStudent("M\xFCller", "Jan", pcs[2]);
    WaitLoggedOn(3);

    // Starts from empty lists, so the counts below cover only these four files.
    list->ClearTransfersAll();
    for (const File& f : files) {
        root().WriteFile("teacher/" + f.teacherName, f.bytes);
        // Each call adds the file to all three logged-on students and returns that count.
        EXPECT_EQ(3, list->InitDistribution(root().Path("teacher/" + f.teacherName)));
    }
    // Three running transfers for four files: the count is per student, not per file.
    EXPECT_EQ(3, list->CountTransferRunning());
    list->StartTransfersAll();
    // Waits until every listed PC's transfer has ended.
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
        // Each item of each row is checked, so a silent per-file failure cannot pass as 100 %.
        for (int i = 0; i < entry->FileList->Count(); ++i) EXPECT_FALSE(entry->FileList->ItemInfo(i)->error);
        // Distributed files stay on the teacher's disk.
        EXPECT_TRUE(IsExistingFile(root().Path("teacher/gross.bin")));
    }
    // The elements the first student received, checked for block size in arrival order.
    const std::vector<WireElement> received = students[0]->Received();
    bool first = true;
    for (const WireElement& e : received) {
        if (e.name != "WriteFile") continue;
        // Only the very first `WriteFile` received, not the first of each file, is held to 1024
        // bytes; every later one may carry a full 32768-byte block.
        EXPECT_LE(e.body.size(), first ? 1024u : 32768u);
        first = false;
    }
}

// Records the slow steps, as a wait window would show them.
struct RecordingSteps : IExchangeSteps {
    std::vector<std::string> calls;
    // Appends in call order, so the test can check that begin and end pairs nest and come in
    // sequence.
    void BeginStep(TExchangeStep step) override { calls.push_back("begin " + Name(step)); }
    void EndStep(TExchangeStep step) override { calls.push_back("end " + Name(step)); }
    // Any step other than packing is named "init".
    static std::string Name(TExchangeStep step) { return step == TExchangeStep::Packing ? "packing" : "init"; }
};

// The students of a distribution share each block's text; a file saved anew
// while one of them lags behind must fail that student's item as soon as it
// needs a block built after the change, never serve it new blocks after old
// ones, and leave everything else alone. A lagging student whose blocks were
// all built before the change gets the one version the others got, or
// fails: never a mix reported as done.
TEST_F(FileTransferNetTest, FileChangedMidWayFailsItsItemNotTheOthers) {
    // Students 1 to 28 answer on their own; the last two are silent, so they stay mid-file while
    // the others finish: 28 + 2 = 30.
    constexpr int kStudents = 30;
    std::vector<std::string> early;
    for (int i = 1; i < kStudents - 1; ++i) {
        const std::string pc = "PC" + std::to_string(100 + i);
        AddStudent("Name" + std::to_string(i), "Vorname", pc);
        early.push_back(pc);
    }
    SimulatedStudent& late = AddStudent("Zuletzt", "Lena", "PC200");
    late.SetSilent(true);
    SimulatedStudent& lagging = AddStudent("Spaet", "Ulf", "PC201");
    lagging.SetSilent(true);
    WaitLoggedOn(kStudents);
    const std::string oldA = RandomBytes(200000, 21);
    const std::string b = RandomBytes(70000, 22);
    root().WriteFile("teacher/a.bin", oldA);
    root().WriteFile("teacher/b.bin", b);
    const std::string pathA = root().Path("teacher/a.bin");
    EXPECT_EQ(kStudents, list->InitDistribution(pathA));
    EXPECT_EQ(kStudents, list->InitDistribution(root().Path("teacher/b.bin")));
    list->StartTransfersAll();
    // By now every early student has both files, all built from the old a.bin.
    ASSERT_TRUE(WaitEnded(early));
    // Each silent student got only its first block, so the rest of a.bin is still owed to them.
    ASSERT_TRUE(late.WaitFor("WriteFile", 1));
    ASSERT_TRUE(lagging.WaitFor("WriteFile", 1));

    // The teacher saves a new a.bin while the last two are still on it.
    root().WriteFile("teacher/neu.bin", RandomBytes(200000, 23));
    // The rename swaps in a new a.bin of the same size at the path the transfer reads.
    std::filesystem::rename(root().Path("teacher/neu.bin"), pathA);
    // From now on they answer as the student program does; the first asks
    // for a block that nobody asked for before, so it is built now.
    late.SetSilent(false);
    // A count of 1000 at position 1024 asks for a block no early student asked for, so it must be
    // read from the changed file.
    ASSERT_TRUE(late.Send("ReadFile", {{"from", pathA}, {"pos", "1024"}, {"count", "1000"}}));
    lagging.SetSilent(false);
    // This block, position 1024 with a full count, is one the early students already asked for.
    ASSERT_TRUE(lagging.Send("ReadFile", {{"from", pathA}, {"pos", "1024"}, {"count", "32768"}}));
    ASSERT_TRUE(WaitEnded({"PC200", "PC201"}));

    CKemUser* lateEntry = Entry("PC200");
    EXPECT_TRUE(lateEntry->FileList->ItemInfo(0)->error);
    EXPECT_FALSE(lateEntry->FileList->ItemInfo(1)->error);
    for (const WireElement& e : late.Received())
        EXPECT_FALSE(e.name == "WriteFile" && e.Attr("from") == pathA && e.Attr("pos") != "0") << e.Attr("pos");
    std::string got;
    // Either a.bin is missing at `late` or it differs from the old version.
    EXPECT_FALSE(ReadWholeFile(Home("PC200") + "/" + kExchange + "/a.bin", got) && got == oldA);
    ASSERT_TRUE(ReadWholeFile(Home("PC200") + "/" + kExchange + "/b.bin", got));
    EXPECT_EQ(b, got);

    CKemUser* laggingEntry = Entry("PC201");
    // `lagging` may fail or finish; only a finish with the old bytes is accepted.
    if (!laggingEntry->FileList->ItemInfo(0)->error) {
        ASSERT_TRUE(ReadWholeFile(Home("PC201") + "/" + kExchange + "/a.bin", got));
        EXPECT_EQ(oldA, got) << "done, so it must be the version the others got";
    }
    EXPECT_FALSE(laggingEntry->FileList->ItemInfo(1)->error);
    ASSERT_TRUE(ReadWholeFile(Home("PC201") + "/" + kExchange + "/b.bin", got));
    EXPECT_EQ(b, got);

    // Students who finished before the change must still hold the old a.bin and report no error.
    for (const std::string& pc : early) {
        for (int i = 0; i < 2; ++i) EXPECT_FALSE(Entry(pc)->FileList->ItemInfo(i)->error) << pc;
        ASSERT_TRUE(ReadWholeFile(Home(pc) + "/" + kExchange + "/a.bin", got));
        EXPECT_EQ(oldA, got) << pc;
        ASSERT_TRUE(ReadWholeFile(Home(pc) + "/" + kExchange + "/b.bin", got));
        EXPECT_EQ(b, got) << pc;
    }
}

// Two entries, a file and a folder, marked by their "Datei: " and "Verz.: " prefixes, must be
// packed into one package sent to both students.
TEST_F(FileTransferNetTest, DistributeFilesPacksTheChoiceIntoOnePackageForEveryStudent) {
    AddStudent("Meier", "Anna", "PC01");
    AddStudent("Schulz", "Bert", "PC02");
    WaitLoggedOn(2);
    root().WriteFile("teacher/a.txt", "Aufgabe A");
    root().WriteFile("teacher/mappe/b.txt", RandomBytes(70000, 11));
    RecordingSteps steps;
    const TExchangeOutcome outcome = DistributeFiles(
        *list, {"Datei: " + root().Path("teacher/a.txt"), "Verz.: " + root().Path("teacher/mappe")}, &steps);
    ASSERT_EQ(TExchangeResult::Started, outcome.result);
    // The count is the number of receiving students, not the number of chosen entries.
    EXPECT_EQ(2, outcome.count);
    // Packing must be reported as done before the distribution's init begins.
    EXPECT_EQ((std::vector<std::string>{"begin packing", "end packing", "begin init", "end init"}), steps.calls);
    ASSERT_TRUE(WaitEnded({"PC01", "PC02"}));
    std::string package;
    // `outcome.path` names the package built on the teacher's side; each student's copy is
    // compared with it.
    ASSERT_TRUE(ReadWholeFile(outcome.path, package));
    for (const char* pc : {"PC01", "PC02"}) {
        std::string got;
        ASSERT_TRUE(ReadWholeFile(Home(pc) + "/" + kExchange + "/AusteilenKemPackTmp.zip", got)) << pc;
        EXPECT_EQ(package, got) << pc;
    }

    // One compressed file goes out as it is, under its own name.
    root().WriteFile("teacher/bilder.zip", RandomBytes(3000, 12));
    const TExchangeOutcome single = DistributeFiles(*list, {"Datei: " + root().Path("teacher/bilder.zip")});
    // A single compressed file is not packed again: the outcome names the teacher's own file.
    EXPECT_EQ(root().Path("teacher/bilder.zip"), single.path);
    ASSERT_TRUE(WaitEnded({"PC01", "PC02"}));
    EXPECT_EQ(root().ReadFile("teacher/bilder.zip"), root().ReadFile("pc/PC02/KEM-Dateiaustausch/bilder.zip"));

    // An empty choice is refused with `NoFiles`.
    EXPECT_EQ(TExchangeResult::NoFiles, DistributeFiles(*list, {}).result);
    // With no student selected, distributing and collecting both give `NoRecipient` and start
    // nothing.
    list->SetTransferSelectedAll(false);
    EXPECT_EQ(TExchangeResult::NoRecipient, DistributeFiles(*list, {"Datei: " + root().Path("teacher/a.txt")}).result);
    EXPECT_EQ(TExchangeResult::NoRecipient, CollectFiles(*list).result);
    EXPECT_EQ(0, list->CountTransferRunning());
}

// Collects one essay per student plus Anna's other files, tagging each name with its owner, while
// Anna's listing also offers hostile names.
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
    // Extra listing lines: a folder entry, the names "." and "..", paths that climb out of the
    // home, and a file inside a folder.
    anna.SetListExtraLines({"DIR|Fotos|0", "FILE|.|0", "FILE|..|0", "FILE|../../x|5", "FILE|a/b|11",
                            "FILE|\\..\\y|5", "DIR|a|0"});

    // Three students asked for their listings.
    EXPECT_EQ(3, CollectFiles(*list).count);
    ASSERT_TRUE(WaitEnded({"PC01", "PC02", "PC03"}));

    // The Windows-1252 umlauts in the student's name and in the file name appear as UTF-8 here. A
    // file listed inside a folder is kept under its last name part, "b", and no client.ini is
    // among the collected names.
    const std::vector<std::string> expected = {
        "Aufsatz_(Meier,Anna).txt", "Aufsatz_(M\xC3\xBCller,Jan).txt", "Aufsatz_(Schulz,Bert).txt",
        "b_(Meier,Anna)", "gross_(Meier,Anna).bin", "\xC3\x9C" "bung_(Meier,Anna).txt"};
    EXPECT_EQ(expected, CollectedNames());
    // `ReadFile` takes a path relative to `root()`, so the root and its separator are cut off the
    // collect folder's path.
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
    // One more pump shows that no second box was still queued.
    server->Invoker().Pump();
    EXPECT_EQ(1u, boxes().Shown().size());
    // Bert's own row ends at 100 %, untouched by Anna's refused names.
    EXPECT_EQ(100, Entry("PC02")->GetTransferProgress());
}

// Files in the return folder go back to the students named in their tags, and only those copies
// are deleted.
TEST_F(FileTransferNetTest, ReturnsCorrectedFilesToTheirOwnersAndDeletesTheTeachersCopy) {
    AddStudent("Meier", "Anna", "PC01");
    AddStudent("Schulz", "Bert", "PC02");
    AddStudent("Lang", "Cora", "PC03");
    WaitLoggedOn(3);
    const std::string back = glbKemXml->GetZurueckgebenDir();
    const std::string anna = back + "/Aufsatz_(Meier,Anna).txt";
    // A tag in lower case still finds Bert, so owners are matched without regard to case.
    const std::string bert = back + "/Aufsatz_(schulz,bert).txt";
    // This tag names nobody in the class, so the file is not sent and stays.
    const std::string other = back + "/Notiz_(Niemand,X).txt";
    const std::string annaBytes = RandomBytes(40000, 4);
    ASSERT_TRUE(WriteWholeFile(anna, annaBytes));
    ASSERT_TRUE(WriteWholeFile(bert, "korrigiert"));
    ASSERT_TRUE(WriteWholeFile(other, "bleibt"));

    const TExchangeOutcome outcome = ReturnFiles(*list, back);
    EXPECT_EQ(TExchangeResult::Started, outcome.result);
    // Two returns, Anna's and Bert's; Cora has no file.
    EXPECT_EQ(2, outcome.count);
    ASSERT_TRUE(WaitEnded({"PC01", "PC02", "PC03"}));

    std::string got;
    // The student gets the file without its owner tag.
    ASSERT_TRUE(ReadWholeFile(Home("PC01") + "/" + kExchange + "/Aufsatz.txt", got));
    EXPECT_EQ(annaBytes, got);
    ASSERT_TRUE(ReadWholeFile(Home("PC02") + "/" + kExchange + "/Aufsatz.txt", got));
    EXPECT_EQ("korrigiert", got);
    EXPECT_FALSE(IsExistingFile(Home("PC03") + "/" + kExchange + "/Notiz.txt"));
    // After a confirmed return, the teacher's tagged copy is deleted.
    EXPECT_FALSE(IsExistingFile(anna));
    EXPECT_FALSE(IsExistingFile(bert));
    EXPECT_TRUE(IsExistingFile(other));
}

// One silent student whose every answer the test writes itself.
class ScriptedStudentTest : public FileTransferNetTest {
protected:
    void SetUp() override {
        FileTransferNetTest::SetUp();
        student = &AddStudent("Meier", "Anna", "PC01");
        // Silent: the simulated student sends nothing on its own, so each position and block is
        // chosen by the test.
        student->SetSilent(true);
        WaitLoggedOn(1);
        // The shared reference keeps the entry readable after the student's connection ends.
        entry = CKemUserRef::Share(Entry("PC01"));
        ASSERT_TRUE(entry);
    }
    // Sends an element and waits until the console has handled it.
    void Say(std::string_view name, const WireAttrs& attrs, std::string_view body = {}) {
        ASSERT_TRUE(student->Send(name, attrs, body));
        // Without this barrier the checks that follow could run before the console saw the
        // element.
        Barrier(*student);
    }
    WireElement Nth(const char* name, size_t n) {
        // Waits for the n-th received element of that name and counts from 1. A missing one fails
        // the test but yields an empty element, so the test goes on.
        std::optional<WireElement> e = student->WaitFor(name, n);
        EXPECT_TRUE(e.has_value()) << name << " #" << n;
        return e.value_or(WireElement{});
    }
    // Returns a copy, or a default info if the index has no item.
    TFileItemInfo ItemCopy(int index) { return entry->FileList->ItemInfo(index).value_or(TFileItemInfo{}); }
    // The console asks for the listing, as the files tab does.
    void AskCollect() {
        // With the single student selected, exactly one collect starts.
        ASSERT_EQ(1, CollectFiles(*list).count);
        // The console's `ListFile` request must have gone out before the test answers it.
        Nth("ListFile", 1);
    }

    SimulatedStudent* student = nullptr;
    CKemUserRef entry;  // kept: a vanished student's entry may leave the list
};

// A 100000-byte file. After the first 1024-byte block, each confirmed position yields the next
// block, and progress is the confirmed bytes over the size.
TEST_F(ScriptedStudentTest, ProgressFollowsThePositionsTheStudentConfirms) {
    const std::string src = root().Path("teacher/gross.bin");
    root().WriteFile("teacher/gross.bin", RandomBytes(100000, 5));
    list->InitDistribution(src);
    list->StartTransfersAll();
    EXPECT_EQ(1024u, Nth("WriteFile", 1).body.size());
    // Before any answer nothing is confirmed, so 0 %.
    EXPECT_EQ(0, entry->GetTransferProgress());
    struct Step {
        int64_t pos;
        const char* count;
        size_t expectedBody;
        int progress;
    };
    // Positions 1024, 33792, 66560 and 99328 each add one 32768-byte block. A count of 0 and one
    // of 100000 both still get a full block, and the last gets the 672 bytes left. 1024 * 100 /
    // 100000 truncates to 1, 33792 to 33.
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
    // Confirming position 100000 ends the file with no further block: 1 + 4 = 5 `WriteFile`
    // elements.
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
    // An error answer carries no position or count, only the student's text.
    ASSERT_TRUE(student->Send("ReadFile", {{"from", root().Path("teacher/a.txt")}, {"errmsg", "Festplatte voll"}}));
    // Pumping lets the console show the box and then go on with b.txt.
    ASSERT_TRUE(server->PumpUntil([&] { return student->Count("WriteFile") == 2; }));
    const WireElement next = Nth("WriteFile", 2);
    EXPECT_EQ(root().Path("teacher/b.txt"), next.Attr("from"));
    EXPECT_EQ("0", next.Attr("pos"));
    EXPECT_EQ("BBBB", next.body);
    ASSERT_EQ(1u, boxes().Shown().size());
    EXPECT_EQ("Fehler von Anna Meier\r\nFestplatte voll\r\nDatei: a.txt", boxes().Shown()[0].text);
    // The box is shown with the top-most error flags.
    EXPECT_EQ(kErrorBoxTopMostFlags, boxes().Shown()[0].flags);
    EXPECT_TRUE(ItemCopy(0).error);
    // a.txt failed, but b.txt is still running, so the transfer has not ended.
    EXPECT_FALSE(entry->IsTransferEnded());
}

// A student's error waits for the teacher without stopping anybody else,
// and the errors of one transfer give one box, not one per file.
TEST_F(ScriptedStudentTest, ErrorsOfOneTransferGiveOneBoxAndOnlyTheirStudentWaits) {
    SimulatedStudent& other = AddStudent("Bauer", "Bert", "PC02");
    WaitLoggedOn(2);
    for (const char* name : {"a", "b", "c"}) root().WriteFile(std::string("teacher/") + name + ".txt", name);
    for (const char* name : {"a", "b", "c"}) list->InitDistribution(root().Path(std::string("teacher/") + name + ".txt"));
    list->StartTransfersAll();
    Nth("WriteFile", 1);
    ASSERT_TRUE(student->Send("ReadFile", {{"from", root().Path("teacher/a.txt")}, {"errmsg", "Festplatte voll"}}));
    // Not pumped: the teacher has the box in front of him.
    for (int i = 0; i < 10000 && !ItemCopy(0).error; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ItemCopy(0).error);
    const size_t pongs = other.Count("Pong");
    // The other student's ping is still answered, so the waiting box holds up only Anna's
    // transfer.
    ASSERT_TRUE(other.Send("Ping", {{"pingtime", "30"}}));
    EXPECT_TRUE(other.WaitFor("Pong", pongs + 1));
    EXPECT_EQ(1u, student->Count("WriteFile"));  // its transfer waits for the box
    // The box appears only when the console's invoker is pumped.
    EXPECT_TRUE(boxes().Shown().empty());

    ASSERT_TRUE(server->PumpUntil([&] { return student->Count("WriteFile") == 2; }));
    EXPECT_EQ(root().Path("teacher/b.txt"), Nth("WriteFile", 2).Attr("from"));
    // A second error in the same transfer is recorded on its item but adds no box.
    ASSERT_TRUE(student->Send("ReadFile", {{"from", root().Path("teacher/b.txt")}, {"errmsg", "Festplatte voll"}}));
    ASSERT_TRUE(server->PumpUntil([&] { return student->Count("WriteFile") == 3; }));
    EXPECT_EQ(root().Path("teacher/c.txt"), Nth("WriteFile", 3).Attr("from"));
    ASSERT_EQ(1u, boxes().Shown().size());
    // The one box names only the first failed file.
    EXPECT_EQ("Fehler von Anna Meier\r\nFestplatte voll\r\nDatei: a.txt", boxes().Shown()[0].text);
    EXPECT_TRUE(ItemCopy(0).error);
    EXPECT_TRUE(ItemCopy(1).error);
}

TEST_F(ScriptedStudentTest, ReturnPositionBeyondWhatWasSentIsRefusedAndKeepsTheTeachersFile) {
    LogCapture log;
    const std::string file = glbKemXml->GetZurueckgebenDir() + "/Aufsatz_(Meier,Anna).txt";
    ASSERT_TRUE(WriteWholeFile(file, RandomBytes(5000, 6)));
    EXPECT_EQ(1, list->InitReturn({file}));
    list->StartTransfersAll();
    Nth("WriteFile", 1);
    // Only the first 1024 bytes of the 5000 were sent, so a confirmed position of 5000 is invalid.
    Say("ReadFile", {{"from", file}, {"pos", "5000"}, {"count", "32768"}});
    EXPECT_TRUE(entry->IsTransferEnded());
    EXPECT_TRUE(ItemCopy(0).error);
    // A refused return keeps the teacher's file, and the log names the position as invalid.
    EXPECT_TRUE(IsExistingFile(file));
    EXPECT_TRUE(log.Contains("ungültig"));
}

// A corrected file that the teacher saved anew while it went back: the
// student got the version that was read, and the new one stays.
TEST_F(ScriptedStudentTest, AReturnedFileSavedAnewMeanwhileIsNotDeleted) {
    const std::string file = glbKemXml->GetZurueckgebenDir() + "/Aufsatz_(Meier,Anna).txt";
    ASSERT_TRUE(WriteWholeFile(file, RandomBytes(5000, 6)));
    EXPECT_EQ(1, list->InitReturn({file}));
    list->StartTransfersAll();
    Nth("WriteFile", 1);
    // The block at 1024 holds the remaining 3976 bytes, so everything has now been sent.
    Say("ReadFile", {{"from", file}, {"pos", "1024"}, {"count", "32768"}});
    EXPECT_EQ("1024", Nth("WriteFile", 2).Attr("pos"));
    const std::string saved = file + ".neu";
    ASSERT_TRUE(WriteWholeFile(saved, "die neue Fassung"));
    // A rename swaps in new contents at the same path while the return is still running.
    ASSERT_EQ(0, std::rename(saved.c_str(), file.c_str()));
    // The confirmation of the whole file ends the item without error, but the file now at that
    // path is the new one and must not be deleted.
    Say("ReadFile", {{"from", file}, {"pos", "5000"}, {"count", "32768"}});
    EXPECT_TRUE(entry->IsTransferEnded());
    EXPECT_FALSE(ItemCopy(0).error);
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(file, kept));
    EXPECT_EQ("die neue Fassung", kept);
}

// A source that shrank after it was measured ends its item instead of
// repeating an empty block for ever.
TEST_F(ScriptedStudentTest, ShrunkSourceEndsItsItemWithAnError) {
    const std::string src = root().Path("teacher/kurz.bin");
    root().WriteFile("teacher/kurz.bin", RandomBytes(50000, 8));
    list->InitDistribution(src);
    list->StartTransfersAll();
    Nth("WriteFile", 1);
    // The file now has 5 bytes, fewer than the 1024 already sent.
    ASSERT_TRUE(WriteWholeFile(src, "short"));
    // The requested position lies past the new end, so no block is sent and the item ends with an
    // error.
    Say("ReadFile", {{"from", src}, {"pos", "1024"}, {"count", "32768"}});
    EXPECT_TRUE(entry->IsTransferEnded());
    EXPECT_TRUE(ItemCopy(0).error);
    EXPECT_EQ(1u, student->Count("WriteFile"));
}

// Five listed files, each ended a different way: a out of order, b whole, c not Base64, d too
// large, e reported by the student.
TEST_F(ScriptedStudentTest, CollectRefusesBlocksOutOfOrderDamagedOrTooLarge) {
    LogCapture log;
    AskCollect();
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
    EXPECT_TRUE(ItemCopy(0).error);
    // b arrives whole.
    Say("WriteFile", {{"to", askB.Attr("to")}, {"pos", "0"}}, "0123456789");
    EXPECT_EQ("10", Nth("ReadFile", 4).Attr("pos"));
    // An empty block at b's end confirms b whole.
    Say("WriteFile", {{"to", askB.Attr("to")}, {"pos", "10"}});
    // c: a body that is no Base64.
    const std::string toC = Nth("ReadFile", 5).Attr("to");
    // Sent raw, because `Say` would encode the body properly; "!!!!" is not Base64.
    ASSERT_TRUE(student->SendRaw("<WriteFile to=\"" + WireBase64Encode(toC) + "\" pos=\"MA==\">!!!!</WriteFile>"));
    // `SendRaw` does not wait, so the barrier is needed before the next request is read.
    Barrier(*student);
    // d: a block larger than any the console asks for.
    const std::string toD = Nth("ReadFile", 6).Attr("to");
    // 40000 bytes exceeds the 32768 the console asks for per block.
    Say("WriteFile", {{"to", toD}, {"pos", "0"}}, std::string(40000, 'd'));
    // e: the student reports an error.
    const std::string toE = Nth("ReadFile", 7).Attr("to");
    Say("WriteFile", {{"to", toE}, {"errmsg", "gesperrt"}});
    ASSERT_TRUE(server->PumpUntil([&] { return entry->IsTransferEnded(); }));
    // a needs two requests, b two, and c, d and e one each: seven in all, none after e.
    EXPECT_EQ(7u, student->Count("ReadFile"));

    EXPECT_EQ(std::vector<std::string>{"b_(Meier,Anna).bin"}, CollectedNames());
    std::string got;
    ASSERT_TRUE(ReadWholeFile(Collect() + "/b_(Meier,Anna).bin", got));
    EXPECT_EQ("0123456789", got);
    // Items 0, 2, 3 and 4 fail; only b is kept.
    for (int i : {0, 2, 3, 4}) EXPECT_TRUE(ItemCopy(i).error) << i;
    EXPECT_FALSE(ItemCopy(1).error);
    EXPECT_TRUE(log.Contains("abgelehnt"));
    EXPECT_TRUE(log.Contains("ungültiger Block"));
    // The whole collect, with its refused blocks and e's error, shows a single box.
    EXPECT_EQ(1u, boxes().Shown().size());
}

TEST_F(ScriptedStudentTest, GrowingFileRaisesSizeAndTotal) {
    AskCollect();
    // Listed at 3 bytes.
    Say("ListFile", {{"mask", "{HOME}\\*.*"}}, "FILE|w.txt|3");
    const std::string to = Nth("ReadFile", 1).Attr("to");
    // Six bytes arrive, so the item's size and the list's total both rise from 3 to 6.
    Say("WriteFile", {{"to", to}, {"pos", "0"}}, "123456");
    EXPECT_EQ(6, ItemCopy(0).size);
    EXPECT_EQ(6, entry->FileList->Total());
    // An empty block at the new end completes the file, at 100 %.
    Say("WriteFile", {{"to", to}, {"pos", "6"}});
    EXPECT_TRUE(entry->IsTransferEnded());
    EXPECT_EQ(100, entry->GetTransferProgress());
}

TEST_F(ScriptedStudentTest, CancelStopsTheCollectionAtTheNextBlock) {
    AskCollect();
    Say("ListFile", {{"mask", "{HOME}\\*.*"}}, "FILE|a.bin|100000\r\nFILE|b.bin|10");
    const std::string to = Nth("ReadFile", 1).Attr("to");
    // The cancel takes effect on the list at once, before the student answers.
    list->CancelTransfersAll();
    EXPECT_TRUE(entry->IsTransferCancelled());
    // The block that arrives after the cancel ends the transfer without another request, so
    // `ReadFile` stays at 1.
    Say("WriteFile", {{"to", to}, {"pos", "0"}}, std::string(32768, 'x'));
    EXPECT_TRUE(entry->IsTransferEnded());
    EXPECT_EQ(1u, student->Count("ReadFile"));
}

TEST_F(ScriptedStudentTest, StudentVanishingMidCollectionLeavesNoHalfFile) {
    AskCollect();
    Say("ListFile", {{"mask", "{HOME}\\*.*"}}, "FILE|gross.bin|100000");
    const std::string to = Nth("ReadFile", 1).Attr("to");
    // One full block; the next request starts at 32768.
    Say("WriteFile", {{"to", to}, {"pos", "0"}}, std::string(32768, 'x'));
    EXPECT_EQ("32768", Nth("ReadFile", 2).Attr("pos"));
    // `Reset` drops the student's connection mid-file.
    student->Reset();
    ASSERT_TRUE(server->PumpUntil([&] { return list->CountLoggedOn() == 0; }));
    // The half-written target is removed, and `CollectedNames` shows no leftover file under any
    // name.
    EXPECT_FALSE(IsExistingFile(to));
    EXPECT_TRUE(CollectedNames().empty());  // no hidden partial file either
    EXPECT_TRUE(entry->IsTransferEnded());
    // The item the connection broke off is marked failed.
    EXPECT_TRUE(ItemCopy(0).error);
}

// The student PC went down half way: it did not get the file, and its row
// keeps saying so; nothing else ends and the teacher's file stays.
TEST_F(ScriptedStudentTest, StudentVanishingMidDistributionFailsItsFileAndNothingElse) {
    root().WriteFile("teacher/gross.bin", RandomBytes(100000, 9));
    root().WriteFile("teacher/klein.bin", RandomBytes(100, 10));
    list->InitDistribution(root().Path("teacher/gross.bin"));
    list->InitDistribution(root().Path("teacher/klein.bin"));
    list->StartTransfersAll();
    Nth("WriteFile", 1);
    Say("ReadFile", {{"from", root().Path("teacher/gross.bin")}, {"pos", "1024"}, {"count", "32768"}});
    student->Reset();
    ASSERT_TRUE(server->PumpUntil([&] { return list->CountLoggedOn() == 0; }));
    EXPECT_TRUE(entry->IsTransferEnded());
    EXPECT_EQ(0, list->CountTransferRunning());
    // klein.bin never started, yet it also fails with the lost connection.
    for (int i : {0, 1}) EXPECT_EQ(kFailConnectionLost, ItemCopy(i).failure) << i;
    const TTransferStatus status = entry->FileList->Status();
    EXPECT_EQ(2, status.failed);
    // 1024 confirmed of 100000 + 100 = 100100 bytes: 102400 / 100100 truncates to 1 %.
    EXPECT_EQ(1024 * 100 / 100100, status.progress);
    // Clearing the rows does not delete the distributed file on the teacher's side.
    list->ClearTransfersAll();
    EXPECT_TRUE(IsExistingFile(root().Path("teacher/gross.bin")));
}

// A cancelled collect takes away the file it was writing at once, not at the
// student's next answer, which may never come.
TEST_F(ScriptedStudentTest, CancelRemovesTheHalfReceivedFileAtOnce) {
    AskCollect();
    Say("ListFile", {{"mask", "{HOME}\\*.*"}}, "FILE|gross.bin|100000");
    const std::string to = Nth("ReadFile", 1).Attr("to");
    // A full block is written, so the collect folder holds a partial file before the cancel.
    Say("WriteFile", {{"to", to}, {"pos", "0"}}, std::string(32768, 'x'));
    ASSERT_FALSE(CollectedNames().empty());
    list->CancelTransfersAll();
    // The partial file is gone right after the cancel, with no further answer from the student.
    EXPECT_TRUE(CollectedNames().empty());
    EXPECT_TRUE(entry->IsTransferEnded());
}

}  // namespace
