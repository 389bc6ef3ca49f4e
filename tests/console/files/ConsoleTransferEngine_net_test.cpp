// The files tab's transfer engine over a class on a loopback server: names
// that the student PCs cannot receive (they take Windows-1252 only) refuse
// a transfer before anything is sent, while such names inside a package
// travel and a return holds back only the file with such a name; the
// collect goes to the selected students only.
#include "console/files/ConsoleTransferEngine.h"

#include "base/FileFunctions.h"
#include "base/ZipArchiv.h"
#include "classroom/DistributionPackage.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferReport.h"
#include "console/files/FilesTabTexts.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "schooldata/SettingsCatalogue.h"
#include "tests/support/ClassFixture.h"
#include "tests/support/SchoolFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

class NoSteps : public IExchangeSteps {
public:
    void BeginStep(TExchangeStep) override {}
    void EndStep(TExchangeStep) override {}
};

class ConsoleTransferEngineTest : public orvtest::SchoolFixture {
protected:
    void SetUp() override {
        SchoolFixture::SetUp();
        AddSchool("a", "Gym", {{"5a", {}, ""}});
        glbKemXml = new TKemXml();
        ASSERT_TRUE(glbKemXml->GetSchule("Gym"));
        ASSERT_TRUE(glbKemXml->SelectKlasse("5a"));
        room = std::make_unique<ClassFixture>();
    }
    void TearDown() override {
        room.reset();
        DeleteDistributionPackage();
        SchoolFixture::TearDown();
    }

    std::string Write(const std::string& folder, const std::string& name) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << "inhalt";
        return path;
    }

    std::unique_ptr<ClassFixture> room;
    ConsoleTransferEngine engine;
    NoSteps steps;
};

TEST_F(ConsoleTransferEngineTest, NamesInsideThePackageTravelButASingleFileWithSuchANameIsRefused) {
    ASSERT_TRUE(room->AddStudent("Berg", "Anna", "PC01"));
    const std::string folder = glbKemXml->GetAusteilenDir() + "/Projekt €";
    std::filesystem::create_directories(folder);
    Write(folder, "Übung-ş.txt");
    TransferOutcome outcome = engine.Distribute({"Verz.: " + folder}, steps);
    EXPECT_EQ(outcome.exchange.result, TExchangeResult::Started);
    EXPECT_EQ(outcome.exchange.path, GetPackagePath(kPackagePrefix));
    ASSERT_TRUE(room->Student(0).WaitFor("WriteFile", 1, 10s));

    const std::string single = Write(glbKemXml->GetAusteilenDir(), "Lösung-ş.zip");
    outcome = engine.Distribute({"Datei: " + single}, steps);
    EXPECT_TRUE(outcome.refused);
    EXPECT_EQ(outcome.path, single);
}

// The names in the package a student received, once it arrived whole. The
// student makes the file empty before its first block is in, and an empty
// file opens as an archive without entries; the limit only keeps a fault
// from hanging the run.
std::set<std::string> ReceivedPackage(const std::filesystem::path& home) {
    const std::string path = (home / "KEM-Dateiaustausch" / "AusteilenKemPackTmp.zip").string();
    for (int i = 0; i < 6000; ++i) {
        auto archive = MakeRef<CZipArchiv>();
        std::error_code error;
        if (std::filesystem::file_size(path, error) > 0 && !error && archive->Open(path)) {
            std::set<std::string> names;
            for (size_t e = 0; e < archive->GetEntryCount(); ++e) names.insert(archive->GetEntry(e)->name);
            return names;
        }
        std::this_thread::sleep_for(50ms);
    }
    return {};
}

// A link in the distribute folder is packed only under FollowLinks, and
// never one into the class's collected work, which the whole class would
// otherwise receive.
TEST_F(ConsoleTransferEngineTest, APackageFollowsLinksOnlyUnderTheSettingAndNeverIntoTheCollectedWork) {
    ASSERT_TRUE(room->AddStudent("Berg", "Anna", "PC01"));
    const std::string folder = glbKemXml->GetAusteilenDir() + "/Mappe";
    std::filesystem::create_directories(folder);
    Write(folder, "aufgabe.txt");
    const std::string collect = glbKemXml->GetEinsammelnDir();
    std::filesystem::create_directories(collect);
    Write(collect, "Arbeit(PC02,Test).txt");
    const std::string outside = Write(root().Path(""), "vorlage.txt");
    std::filesystem::create_symlink(collect, folder + "/abgabe");
    std::filesystem::create_symlink(outside, folder + "/vorlage.txt");
    ASSERT_TRUE(LoadConfig(true, true));  // FollowLinks is one of the program's settings
    for (const bool follow : {false, true}) {
        SCOPED_TRACE(follow);
        WriteSettingBool(settings::FollowLinks, follow);
        const std::filesystem::path home = root().Path(follow ? "home-on" : "home-off");
        room->Student(0).SetHomeDir(home);
        ASSERT_EQ(engine.Distribute({"Verz.: " + folder}, steps).exchange.result, TExchangeResult::Started);
        std::set<std::string> expected = {"Mappe/", "Mappe/aufgabe.txt"};
        if (follow) expected.insert("Mappe/vorlage.txt");
        EXPECT_EQ(ReceivedPackage(home), expected);
    }
    ReleaseConfigs();
}

TEST_F(ConsoleTransferEngineTest, CollectGoesToTheSelectedAndRefusesANameTheStudentsCannotReceive) {
    ASSERT_TRUE(room->AddStudent("Berg", "Anna", "PC01"));
    CKemUser* carl = room->AddStudent("Adler", "Carl", "PC02");
    ASSERT_TRUE(carl);
    carl->TransferSelected = false;
    TransferOutcome outcome = engine.Collect();
    EXPECT_EQ(outcome.exchange.result, TExchangeResult::Started);
    EXPECT_EQ(outcome.exchange.count, 1);
    ASSERT_TRUE(room->Student(0).WaitFor("ListFile", 1, 10s));
    EXPECT_EQ(room->Student(0).WaitFor("ListFile")->Attr("mask"), kCollectMask);
    EXPECT_EQ(room->Student(1).Count("ListFile"), 0u);

    // A member of the class whose name the student PCs cannot take: its
    // collected files would never match what the console expects back.
    ASSERT_TRUE(room->AddStudent("Şahin", "Ali", "PC03"));
    outcome = engine.Collect();
    EXPECT_TRUE(outcome.refused);
    EXPECT_EQ(outcome.student, "Ali Şahin");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(room->Student(2).Count("ListFile"), 0u);
    EXPECT_EQ(room->Student(0).Count("ListFile"), 1u);
}

// One file whose name cannot travel stays behind with its reason; the
// others still go back to their owners.
TEST_F(ConsoleTransferEngineTest, ReturnHoldsBackOnlyAFileWhoseNameTheStudentsCannotReceive) {
    ASSERT_TRUE(room->AddStudent("Berg", "Anna", "PC01"));
    const std::string folder = glbKemXml->GetZurueckgebenDir();
    EXPECT_EQ(engine.Return(folder, steps).exchange.result, TExchangeResult::NoReturnFiles);
    // Another student's file does not matter to Anna.
    Write(folder, "Blatt_(Şahin,Ali).txt");
    Write(folder, "Aufsatz_(Berg,Anna).txt");
    TransferOutcome outcome = engine.Return(folder, steps);
    EXPECT_EQ(outcome.exchange.result, TExchangeResult::Started);
    EXPECT_EQ(outcome.exchange.count, 1);

    const std::string bad = Write(folder, "Lösung-ş_(Berg,Anna).txt");
    const std::string good = Write(folder, "Brief_(Berg,Anna).txt");
    outcome = engine.Return(folder, steps);
    EXPECT_FALSE(outcome.refused);
    EXPECT_EQ(outcome.exchange.result, TExchangeResult::Started);
    ASSERT_TRUE(outcome.exchange.report);
    const std::vector<TTransferRefusal> refused = outcome.exchange.report->Refusals();
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].file, "Lösung-ş_(Berg,Anna).txt");
    EXPECT_EQ(refused[0].reason, kUnsendableReason);
    EXPECT_EQ(refused[0].student, "Anna Berg");
    EXPECT_TRUE(refused[0].problem);
    // The file of a student who is not in the class stays, and says so.
    EXPECT_EQ(refused[1].file, "Blatt_(Şahin,Ali).txt");
    EXPECT_EQ(refused[1].reason, kReturnNoStudent);
    EXPECT_FALSE(refused[1].problem);
    EXPECT_TRUE(outcome.exchange.report->HasProblems());
    // Aufsatz (not yet through) and Brief go; the other stays where it is.
    EXPECT_EQ(outcome.exchange.count, 2);
    CKemUser* anna = room->List().FindByComputer("PC01");
    ASSERT_TRUE(anna);
    std::vector<std::string> sources;
    for (int i = 0; i < anna->FileList->Count(); ++i) sources.push_back(anna->FileList->ItemInfo(i)->source);
    EXPECT_EQ(std::count(sources.begin(), sources.end(), good), 1);
    EXPECT_EQ(std::count(sources.begin(), sources.end(), bad), 0);
    EXPECT_TRUE(IsExistingFile(bad));
}

std::vector<std::string> Refusals(const CTransferReport& report) {
    std::vector<std::string> lines;
    for (const TTransferRefusal& r : report.Refusals())
        lines.push_back(r.student + "|" + r.file + "|" + r.reason + (r.problem ? "|!" : ""));
    return lines;
}

// Every file of the return folder that is not sent is listed with why: its
// student is not logged on, not selected, or there is no such student.
// Those are no failure; the files stay where they are.
TEST_F(ConsoleTransferEngineTest, AReturnListsEveryFileThatStaysAndWhy) {
    ASSERT_TRUE(room->AddStudent("Berg", "Anna", "PC01"));
    CKemUser* dora = room->AddStudent("Claus", "Dora", "PC03");
    ASSERT_TRUE(dora);
    dora->TransferSelected = false;
    ASSERT_TRUE(room->AddEntry("Adler", "Carl", "PC02"));
    const std::string folder = glbKemXml->GetZurueckgebenDir();
    std::filesystem::create_directories(folder);
    for (const char* name : {"Aufsatz_(Berg,Anna).txt", "Aufsatz_(Adler,Carl).txt", "Aufsatz_(Claus,Dora).txt",
                             "Notizen.txt"})
        Write(folder, name);
    const TransferOutcome outcome = engine.Return(folder, steps);
    EXPECT_EQ(outcome.exchange.result, TExchangeResult::Started);
    EXPECT_EQ(outcome.exchange.count, 1);
    ASSERT_TRUE(outcome.exchange.report);
    std::vector<std::string> refused = Refusals(*outcome.exchange.report);
    std::sort(refused.begin(), refused.end());
    EXPECT_EQ(refused, (std::vector<std::string>{"Carl Adler|Aufsatz_(Adler,Carl).txt|nicht angemeldet",
                                                 "Dora Claus|Aufsatz_(Claus,Dora).txt|nicht ausgewählt",
                                                 "|Notizen.txt|keinem Schüler zugeordnet"}));
    EXPECT_FALSE(outcome.exchange.report->HasProblems());
    EXPECT_TRUE(IsExistingFile(folder + "/Aufsatz_(Adler,Carl).txt"));
}

// Puts a link to target in place of path once the return folder was
// listed, before the first block is read.
class LinkAfterListing : public IExchangeSteps {
public:
    LinkAfterListing(std::string path, std::string target) : m_path(std::move(path)), m_target(std::move(target)) {}
    void BeginStep(TExchangeStep) override {}
    void EndStep(TExchangeStep step) override {
        if (step != TExchangeStep::Initialising) return;
        std::filesystem::remove(m_path);
        std::filesystem::create_symlink(m_target, m_path);
    }

private:
    std::string m_path, m_target;
};

// No file leaves through a link: one in the return folder is not listed
// (and named, its student's row failed), one put in a file's place after
// the listing is refused by the open itself. The private file stays where
// it is, and the student gets nothing of it.
TEST_F(ConsoleTransferEngineTest, AReturnSendsNothingThroughALinkNotEvenOnePutThereAfterTheListing) {
    CKemUser* anna = room->AddStudent("Berg", "Anna", "PC01");
    ASSERT_TRUE(anna);
    const std::string folder = glbKemXml->GetZurueckgebenDir();
    std::filesystem::create_directories(folder);
    const std::string secret = Write(root().Path(""), "privat.txt");
    std::filesystem::create_symlink(secret, folder + "/Notiz_(Berg,Anna).txt");
    const std::string swapped = Write(folder, "Brief_(Berg,Anna).txt");
    LinkAfterListing swap(swapped, secret);
    const TransferOutcome outcome = engine.Return(folder, swap);
    ASSERT_TRUE(outcome.exchange.report);
    EXPECT_EQ(Refusals(*outcome.exchange.report),
              std::vector<std::string>{"Anna Berg|Notiz_(Berg,Anna).txt|symbolische Verknüpfung|!"});
    ASSERT_EQ(outcome.exchange.report->Failures().size(), 1u);
    EXPECT_EQ(outcome.exchange.report->Failures()[0].file, "Brief.txt");
    EXPECT_EQ(outcome.exchange.report->Failures()[0].reason, kFailIsLink);
    EXPECT_EQ(anna->FileList->Status().failed, 2);
    EXPECT_TRUE(anna->FileList->IsEnded());
    // Nothing went out: the block would have been sent before Return came back.
    room->Server().PumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(room->Student(0).Count("WriteFile"), 0u);
    EXPECT_TRUE(std::filesystem::is_symlink(swapped));
    EXPECT_TRUE(IsExistingFile(secret));
}

TEST(CanSendToStudentsTest, WindowsCodePageCharactersOnly) {
    for (const char* good : {"Übung €.txt", "/home/lehrer/Schulen/Gym/5a", "Größe – „Zitat“"})
        EXPECT_TRUE(CanSendToStudents(good)) << good;
    for (const char* bad : {"ş.zip", "Łódź", "Ελληνικά", "日本"}) EXPECT_FALSE(CanSendToStudents(bad)) << bad;
}

}  // namespace
