// Transfers that do not go as planned, on a loopback class with simulated
// students: a student that stops answering fails within the (shortened)
// deadline while the others finish and its connection stays; a source that
// disappears fails every student that had not got it; a student's error
// names the file and says where it was cut; collected names that had to
// change are reported; and a cancelled collect leaves no half-received
// file. Each failure stays on the student's list and in the transfer's
// report.
#include "base/FileFunctions.h"
#include "classroom/FileExchange.h"
#include "classroom/KemUserList.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferReport.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TransferFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using orvtest::RandomBytes;

// The deadline once the students that answer are through: a test cannot
// tell a slow machine from a silent student, so it shortens the deadline
// only when the silent one is left.
constexpr int64_t kShortStallMs = 500;

// "student|file|reason" of each failure, sorted.
std::vector<std::string> Failures(const CTransferReport& report) {
    std::vector<std::string> lines;
    for (const TTransferFailure& f : report.Failures()) lines.push_back(f.student + "|" + f.file + "|" + f.reason);
    std::sort(lines.begin(), lines.end());
    return lines;
}

class TransferFailuresTest : public orvtest::TransferFixture {
protected:
    void ShortenDeadline() { server->Server().SetTransferStallMs(kShortStallMs); }
    bool WaitNoneRunning(std::chrono::milliseconds timeout = 20s) {
        return server->PumpUntil([&] { return list->CountTransferRunning() == 0; }, timeout);
    }
};

TEST_F(TransferFailuresTest, AStudentThatStopsAnsweringFailsWhileTheOthersFinishAndKeepsItsConnection) {
    AddStudent("Meier", "Anna", "PC01");
    AddStudent("Schulz", "Bert", "PC02");
    SimulatedStudent& hung = AddStudent("Lang", "Lena", "PC03");
    WaitLoggedOn(3);
    const std::string bytes = RandomBytes(300000, 41);
    root().WriteFile("teacher/gross.bin", bytes);
    const auto report = std::make_shared<CTransferReport>();
    ASSERT_EQ(3, list->InitDistribution(root().Path("teacher/gross.bin"), report));
    list->StartTransfersAll();
    // It takes two blocks, then stops as a PC that was halted does: nothing
    // is read, nothing answered.
    ASSERT_TRUE(hung.WaitFor("WriteFile", 2));
    hung.SetReading(false);
    ASSERT_TRUE(WaitEnded({"PC01", "PC02"}));
    EXPECT_EQ(1, list->CountTransferRunning());
    ShortenDeadline();

    ASSERT_TRUE(WaitNoneRunning()) << "the transfer did not end";
    for (const char* pc : {"PC01", "PC02"}) {
        std::string got;
        ASSERT_TRUE(ReadWholeFile(Home(pc) + "/KEM-Dateiaustausch/gross.bin", got)) << pc;
        EXPECT_TRUE(bytes == got) << pc;
        EXPECT_EQ(100, Entry(pc)->GetTransferProgress()) << pc;
    }
    CKemUser* lena = Entry("PC03");
    EXPECT_TRUE(lena->IsTransferEnded());
    EXPECT_EQ(kFailNoAnswer, lena->FileList->ItemInfo(0)->failure);
    const TTransferStatus status = lena->FileList->Status();
    EXPECT_EQ(1, status.failed);
    EXPECT_LT(status.progress, 100);
    EXPECT_EQ(Failures(*report), std::vector<std::string>{"Lena Lang|gross.bin|keine Antwort"});
    // Silence alone never drops a student.
    EXPECT_EQ(kUserLoggedOn, lena->State);
    EXPECT_FALSE(hung.IsClosedByPeer());

    // It wakes up: what it answers now finds its transfer ended.
    hung.SetReading(true);
    Barrier(hung);
    const size_t blocks = hung.Count("WriteFile");
    Barrier(hung);
    EXPECT_EQ(blocks, hung.Count("WriteFile"));
    EXPECT_EQ(kFailNoAnswer, lena->FileList->ItemInfo(0)->failure);
    EXPECT_EQ(1u, report->Failures().size());
    EXPECT_EQ(kUserLoggedOn, lena->State);
}

// The next transfer after a hang is not held up by the same student: a
// collect it never lists for fails it as a whole, and its late listing is
// not taken.
TEST_F(TransferFailuresTest, ACollectTheStudentNeverListsForFailsItAsAWhole) {
    SimulatedStudent& anna = AddStudent("Meier", "Anna", "PC01");
    SimulatedStudent& silent = AddStudent("Lang", "Lena", "PC02");
    WaitLoggedOn(2);
    root().WriteFile("pc/PC01/Aufsatz.txt", "Annas Aufsatz");
    root().WriteFile("pc/PC02/Aufsatz.txt", "Lenas Aufsatz");
    silent.SetSilent(true);
    const TExchangeOutcome outcome = CollectFiles(*list);
    ASSERT_EQ(TExchangeResult::Started, outcome.result);
    ASSERT_TRUE(WaitEnded({"PC01"}));
    ShortenDeadline();
    ASSERT_TRUE(WaitNoneRunning()) << "the collect did not end";
    EXPECT_EQ(Failures(*outcome.report), std::vector<std::string>{"Lena Lang||keine Antwort"});
    EXPECT_EQ(1, Entry("PC02")->FileList->Status().failed);
    EXPECT_EQ(std::vector<std::string>{"Aufsatz_(Meier,Anna).txt"}, CollectedNames());

    silent.SetSilent(false);
    ASSERT_TRUE(silent.Send("ListFile", {{"mask", "{HOME}\\*.*"}}, "FILE|Aufsatz.txt|13"));
    Barrier(silent);
    EXPECT_EQ(0u, silent.Count("ReadFile"));
    EXPECT_EQ(1u, anna.Count("ListFile"));
}

TEST_F(TransferFailuresTest, ACollectThatStallsMidFileLeavesNoHalfFile) {
    SimulatedStudent& anna = AddStudent("Meier", "Anna", "PC01");
    WaitLoggedOn(1);
    root().WriteFile("pc/PC01/gross.bin", RandomBytes(500000, 42));
    // Listed after it, not yet begun when the student stops.
    anna.SetListExtraLines({"FILE|danach.txt|5"});
    anna.SetReplyDelay(50ms);
    const TExchangeOutcome outcome = CollectFiles(*list);
    ASSERT_TRUE(anna.WaitFor("ReadFile", 3));
    anna.SetSilent(true);
    ShortenDeadline();
    ASSERT_TRUE(WaitNoneRunning()) << "the collect did not end";
    CKemUser* entry = Entry("PC01");
    for (int i = 0; i < entry->FileList->Count(); ++i)
        EXPECT_EQ(kFailNoAnswer, entry->FileList->ItemInfo(i)->failure) << i;
    EXPECT_EQ(2u, outcome.report->Failures().size());
    // Nothing, not even the hidden file that was being written.
    EXPECT_TRUE(CollectedNames().empty());
}

// The teacher's file disappears while the students are still reading it:
// each of them fails with the reason, and the bar shows what arrived.
TEST_F(TransferFailuresTest, ASourceThatDisappearsMidWayFailsEveryStudentStillOnIt) {
    SimulatedStudent& anna = AddStudent("Meier", "Anna", "PC01");
    SimulatedStudent& bert = AddStudent("Schulz", "Bert", "PC02");
    WaitLoggedOn(2);
    anna.SetReplyDelay(20ms);
    bert.SetReplyDelay(20ms);
    const std::string source = root().Path("teacher/gross.bin");
    root().WriteFile("teacher/gross.bin", RandomBytes(2000000, 43));
    const auto report = std::make_shared<CTransferReport>();
    ASSERT_EQ(2, list->InitDistribution(source, report));
    list->StartTransfersAll();
    ASSERT_TRUE(anna.WaitFor("WriteFile", 3));
    ASSERT_TRUE(bert.WaitFor("WriteFile", 3));
    std::filesystem::remove(source);
    ASSERT_TRUE(WaitNoneRunning());
    for (const char* pc : {"PC01", "PC02"}) {
        const TTransferStatus status = Entry(pc)->FileList->Status();
        EXPECT_EQ(1, status.failed) << pc;
        EXPECT_GT(status.progress, 0) << pc;
        EXPECT_LT(status.progress, 100) << pc;
        EXPECT_EQ("während der Übertragung geändert", Entry(pc)->FileList->ItemInfo(0)->failure) << pc;
    }
    EXPECT_EQ(Failures(*report),
              (std::vector<std::string>{"Anna Meier|gross.bin|während der Übertragung geändert",
                                        "Bert Schulz|gross.bin|während der Übertragung geändert"}));
}

// The student's own error names the file, in its box and in the report.
// One cut to its bytes (three hundred lines) says so at the end of the
// box's details, the log line and the report; one that fits is whole in
// each, unmarked.
TEST_F(TransferFailuresTest, AStudentsErrorInACollectNamesTheFileAndSaysWhereItWasCut) {
    LogCapture log;
    SimulatedStudent& anna = AddStudent("Meier", "Anna", "PC01");
    SimulatedStudent& bert = AddStudent("Schulz", "Bert", "PC02");
    WaitLoggedOn(2);
    root().WriteFile("pc/PC01/da.txt", "da");
    anna.SetListExtraLines({"FILE|fehlt.txt|10"});
    bert.SetListExtraLines({"FILE|fehlt.txt|10"});
    std::string lines;
    for (int i = 1; i <= 300; ++i) lines += "Zeile " + std::to_string(i) + "\r\n";
    bert.SetFileError(lines);
    const TExchangeOutcome outcome = CollectFiles(*list);
    ASSERT_TRUE(WaitNoneRunning());
    ASSERT_TRUE(server->PumpUntil([&] { return boxes().Shown().size() >= 2; }));
    const std::vector<MessageBoxRequest> shown = boxes().Shown();
    ASSERT_EQ(2u, shown.size());
    const auto boxOf = [&](const std::string& student) {
        const auto it = std::find_if(shown.begin(), shown.end(), [&](const MessageBoxRequest& box) {
            return box.text.starts_with("Fehler von " + student + "\r\n");
        });
        return it == shown.end() ? MessageBoxRequest{} : *it;
    };
    const MessageBoxRequest annasBox = boxOf("Anna Meier");
    EXPECT_EQ("Fehler von Anna Meier\r\nDatei nicht gefunden\r\nDatei: fehlt.txt", annasBox.text);
    EXPECT_EQ("", annasBox.details);
    const MessageBoxRequest bertsBox = boxOf("Bert Schulz");
    std::string twelve;
    for (int i = 1; i <= 12; ++i) twelve += "\r\nZeile " + std::to_string(i);
    EXPECT_EQ("Fehler von Bert Schulz" + twelve + " …\r\nDatei: fehlt.txt", bertsBox.text);
    EXPECT_TRUE(bertsBox.details.starts_with("Fehler von Bert Schulz\r\nZeile 1\r\n")) << bertsBox.details;
    EXPECT_TRUE(bertsBox.details.ends_with("\r\nZeile 101\r\nZeile 102 …\r\nDatei: fehlt.txt")) << bertsBox.details;

    const std::vector<std::string> failures = Failures(*outcome.report);
    ASSERT_EQ(2u, failures.size());
    EXPECT_EQ("Anna Meier|fehlt.txt|Meldung des Schülers: Datei nicht gefunden", failures[0]);
    EXPECT_TRUE(failures[1].starts_with("Bert Schulz|fehlt.txt|Meldung des Schülers: Zeile 1 | Zeile 2 | "))
        << failures[1];
    EXPECT_TRUE(failures[1].ends_with(" | Zeile 101 | Zeile 102 …")) << failures[1];
    EXPECT_TRUE(log.Contains("Fehler von Anna Meier | Datei nicht gefunden | Datei: fehlt.txt\r\n")) << log.Text();
    EXPECT_TRUE(log.Contains("Fehler von Bert Schulz | Zeile 1 | Zeile 2 | ")) << log.Text();
    EXPECT_TRUE(log.Contains(" | Zeile 101 | Zeile 102 … | Datei: fehlt.txt\r\n")) << log.Text();

    EXPECT_EQ(std::vector<std::string>{"da_(Meier,Anna).txt"}, CollectedNames());
    const TTransferStatus status = Entry("PC01")->FileList->Status();
    EXPECT_EQ(1, status.failed);
    EXPECT_LT(status.progress, 100);
}

// Names the student listed that could not be stored as they were: the
// teacher learns the old and the new name of each, and of no other.
TEST_F(TransferFailuresTest, CollectedNamesThatHadToChangeAreReportedOldAndNew) {
    AddStudent("Meier", "Anna", "PC01");
    WaitLoggedOn(1);
    // As the student program lists them: "?" for what Windows-1252 lacks,
    // the rest in Windows-1252.
    root().WriteFile("pc/PC01/\xC7" "al??ma ?.txt", "1");
    root().WriteFile("pc/PC01/x*.txt", "2");
    root().WriteFile("pc/PC01/x:.txt", "3");
    root().WriteFile("pc/PC01/\xDC" "bung.txt", "4");
    const TExchangeOutcome outcome = CollectFiles(*list);
    ASSERT_TRUE(WaitNoneRunning());
    EXPECT_TRUE(outcome.report->Failures().empty());
    std::vector<std::string> renames;
    for (const TTransferRename& r : outcome.report->Renames())
        renames.push_back(r.student + "|" + r.listed + "|" + r.stored);
    std::sort(renames.begin(), renames.end());
    const std::vector<std::string> collected = CollectedNames();
    ASSERT_EQ(4u, collected.size());
    EXPECT_TRUE(std::count(collected.begin(), collected.end(), "Übung_(Meier,Anna).txt"));
    // The two "x" files clean to one name: one of them is numbered.
    ASSERT_EQ(3u, renames.size());
    EXPECT_EQ("Anna Meier|x*.txt|", renames[0].substr(0, 18));
    EXPECT_EQ("Anna Meier|x:.txt|", renames[1].substr(0, 18));
    EXPECT_EQ("Anna Meier|Çal??ma ?.txt|Çal__ma __(Meier,Anna).txt", renames[2]);
    for (const TTransferRename& r : outcome.report->Renames())
        EXPECT_TRUE(std::count(collected.begin(), collected.end(), r.stored)) << r.stored;
}

}  // namespace
