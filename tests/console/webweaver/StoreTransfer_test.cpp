// Import into and export out of the class folders over a store session, with
// the in-memory store: what is copied, what is deleted, which boxes show.
#include "console/webweaver/StoreTransfer.h"

#include "schooldata/MessageBoxes.h"
#include "tests/console/webweaver/StoreErrorBoxes.h"
#include "tests/support/FakeStore.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/TempDir.h"
#include "webstore/WebWeaverAddress.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <thread>
#include <chrono>
#include <memory>
#include <algorithm>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

// The store's root for anna. The import and export paths are relative to it.
const std::string kRoot = WebWeaverStoreAddress("ww.schule.de", "anna", "");

// The store holds the folders Material and Abgabe, the session is opened at the root, local_ is
// the class's local folders, and boxes_ records every message box shown.
class StoreTransferTest : public testing::Test {
protected:
    void SetUp() override {
        store_.AddAccount(kRoot, "anna", "pw");
        store_.AddFolder(kRoot + "/Material");
        store_.AddFolder(kRoot + "/Abgabe");
        ASSERT_TRUE(store_.Open(kRoot, "anna", "pw", session_).Ok());
    }

    // Also checks that each recorded box is an error box captioned "Fehler".
    std::vector<std::string> BoxTexts() const { return orvtest::ErrorBoxTexts(boxes_); }

    bool Exists(const std::string& relative) const { return std::filesystem::exists(local_.Path(relative)); }

    orvtest::FakeStore store_;
    std::unique_ptr<IStoreSession> session_;
    orvtest::TempDir local_;
    orvtest::RecordingMessageBoxes boxes_;
};

// The runner is called once for each file, failures included, so inLine reaches 4. An existing
// local file is overwritten, and the encoded store name "L%C3%B6sung" arrives as "Lösung.txt".
// Each file that fails gets its own box, naming only the last part of its path.
TEST_F(StoreTransferTest, ImportCopiesEachFileOverwritingAndTellsEachFailure) {
    store_.AddFile(kRoot + "/Material/Blatt%201.txt", "neues Blatt");
    store_.AddFile(kRoot + "/Material/L%C3%B6sung.txt", "Lösung");
    local_.WriteFile("Austeilen/Blatt 1.txt", "altes Blatt");
    const std::vector<std::string> files = {"Material/Blatt 1.txt", "Material/fehlt.txt", "Material/Lösung.txt",
                                            "Material/weg.txt"};
    int inLine = 0;
    const ImportOutcome outcome = ImportStoreFiles(*session_, files, local_.Path("Austeilen"),
                                                   [&](const std::function<void()>& call) { ++inLine, call(); });
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(inLine, 4);
    EXPECT_EQ(local_.ReadFile("Austeilen/Blatt 1.txt"), "neues Blatt");
    EXPECT_EQ(local_.ReadFile("Austeilen/Lösung.txt"), "Lösung");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Datei 'fehlt.txt' konnte nicht importiert werden.",
                                                    "Datei 'weg.txt' konnte nicht importiert werden."}));
}

// In the local name each '?' and '*' becomes '_' and the space stays, so "Blatt? *.txt" becomes
// "Blatt_ _.txt". LastPathPart splits at the last slash or backslash.
TEST_F(StoreTransferTest, ImportNamesTheFileAsAFileNameOfTheFolder) {
    store_.AddFile(kRoot + "/Material/Blatt%3F%20%2A.txt", "x");  // "Blatt? *.txt"
    local_.MakeFolder("Austeilen");
    EXPECT_EQ(ImportStoreFiles(*session_, {"Material/Blatt? *.txt"}, local_.Path("Austeilen")).imported, 1);
    EXPECT_EQ(local_.ReadFile("Austeilen/Blatt_ _.txt"), "x");
    EXPECT_EQ(LastPathPart("Material\\a/b.txt"), "b.txt");
    EXPECT_EQ(LastPathPart("/home/x/Einsammeln/c.txt"), "c.txt");
    EXPECT_EQ(LastPathPart("c.txt"), "c.txt");
}

// A leading dot is refused. A name that differs only in case from another chosen name, or from a
// file already in the folder, is refused, umlauts included. The exact same name is allowed and
// replaces the file. Refusals follow the order of the chosen names, and each reason begins with
// the quoted name.
TEST(StoreTransfer, NamesTheStudentPcsCannotTakeAreRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> existing;
        std::vector<std::string> refused;  // "name: reason"
    };
    const std::string dot = "': Der Name beginnt mit einem Punkt.";
    const auto differs = [](const std::string& other) {
        return "': Der Name unterscheidet sich von '" + other + "' nur in der Groß- und Kleinschreibung.";
    };
    const Case cases[] = {
        {{"Blatt.txt", "Lösung.pdf"}, {"Blatt.txt", "alt.doc"}, {}},
        {{".bashrc", "a.txt", ".versteckt.pdf"}, {}, {"'.bashrc" + dot, "'.versteckt.pdf" + dot}},
        // Chosen together: both go, each naming the other.
        {{"Case.txt", "ok.txt", "case.txt"}, {}, {"'Case.txt" + differs("case.txt"), "'case.txt" + differs("Case.txt")}},
        // Beside a file already in the folder; the same name replaces it.
        {{"README.txt", "notes.txt"}, {"Readme.TXT", "notes.txt"}, {"'README.txt" + differs("Readme.TXT")}},
        // The umlauts fold as the other letters do.
        {{"ÜBUNG.txt"}, {"übung.txt"}, {"'ÜBUNG.txt" + differs("übung.txt")}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> refused;
        for (const RefusedImport& r : RefusedImportNames(c.names, c.existing)) {
            EXPECT_TRUE(r.reason.starts_with("'" + r.name + "'"));
            refused.push_back(r.reason);
        }
        EXPECT_EQ(refused, c.refused) << c.names.front();
    }
}

// Only ok.txt is imported. Notizen.txt clashes with the local notizen.TXT, which stays untouched.
// All refusals share one box, one line each after the heading, separated by \r\n.
TEST_F(StoreTransferTest, ImportLeavesRefusedNamesOutAndNamesThemInTheEndBox) {
    for (const char* name : {".bashrc", "Case.txt", "case.txt", "ok.txt", "Notizen.txt"})
        store_.AddFile(kRoot + "/Material/" + PercentEncodeSegment(name), name);
    local_.WriteFile("Austeilen/notizen.TXT", "schon da");
    const ImportOutcome outcome = ImportStoreFiles(
        *session_, {"Material/.bashrc", "Material/Case.txt", "Material/case.txt", "Material/ok.txt", "Material/Notizen.txt"},
        local_.Path("Austeilen"));
    EXPECT_EQ(outcome.imported, 1);
    EXPECT_EQ(local_.ReadFile("Austeilen/ok.txt"), "ok.txt");
    for (const char* name : {".bashrc", "Case.txt", "case.txt", "Notizen.txt"}) EXPECT_FALSE(Exists(std::string("Austeilen/") + name));
    EXPECT_EQ(local_.ReadFile("Austeilen/notizen.TXT"), "schon da");
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{
                  "Diese Dateien wurden nicht importiert:\r\n"
                  "'.bashrc': Der Name beginnt mit einem Punkt.\r\n"
                  "'Case.txt': Der Name unterscheidet sich von 'case.txt' nur in der Groß- und Kleinschreibung.\r\n"
                  "'case.txt': Der Name unterscheidet sich von 'Case.txt' nur in der Groß- und Kleinschreibung.\r\n"
                  "'Notizen.txt': Der Name unterscheidet sich von 'notizen.TXT' nur in der Groß- und Kleinschreibung."});
}

// The runner is called once per file. The second call starts a thread that cancels 50 ms later
// while b.txt hangs. The import then stops, so c.txt is never tried (calls stays 2), and one box
// reports 1 of 3.
TEST_F(StoreTransferTest, CancelledImportStopsAndSaysHowFarItCame) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) store_.AddFile(kRoot + "/Material/" + name, name);
    local_.MakeFolder("Austeilen");
    store_.Hang("b.txt");
    int calls = 0;
    // As the console's runner does: each call starts with the cancel reset;
    // the teacher clicks "Abbrechen" while b.txt hangs.
    const ImportOutcome outcome =
        ImportStoreFiles(*session_, {"Material/a.txt", "Material/b.txt", "Material/c.txt"}, local_.Path("Austeilen"),
                         [&](const std::function<void()>& call) {
                             store_.Cancellation().Reset();
                             // The thread is started only on the second call. It is joined after
                             // call() because destroying a joinable std::thread ends the program.
                             std::thread teacher;
                             if (++calls == 2) {
                                 teacher = std::thread([this] {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                     store_.Cancellation().Cancel();
                                 });
                             }
                             call();
                             if (teacher.joinable()) teacher.join();
                         });
    // Clears the cancel so the store is not left cancelled after the test.
    store_.Cancellation().Reset();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.imported, 1);
    EXPECT_TRUE(Exists("Austeilen/a.txt"));
    EXPECT_FALSE(Exists("Austeilen/b.txt"));
    EXPECT_FALSE(Exists("Austeilen/c.txt"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Der Import wurde abgebrochen: 1 von 3 Dateien importiert."});
}

// The hook for each file runs while that file is uploaded. Only the untouched file is deleted
// afterwards. A file replaced by a rename, one appended to, and one removed are not counted as
// exported, and each gets a box. The store holds the old content for all four.
TEST_F(StoreTransferTest, ExportKeepsAFileReplacedOrChangedWhileItWasSent) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> meanwhile;
        bool deleted;
    };
    const Case cases[] = {
        {"same.txt", [](const std::string&) {}, true},
        {"renamed.txt",
         [](const std::string& path) {
             std::ofstream(path + ".neu") << "neue Abgabe";
             std::filesystem::rename(path + ".neu", path);
         },
         false},
        {"appended.txt", [](const std::string& path) { std::ofstream(path, std::ios::app) << " mehr"; }, false},
        {"gone.txt", [](const std::string& path) { std::filesystem::remove(path); }, false},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) {
        const std::string path = local_.Path(std::string("Einsammeln/") + c.name);
        local_.WriteFile(std::string("Einsammeln/") + c.name, "alte Abgabe");
        // c is captured by reference; the cases array lives until the export has returned.
        store_.DuringUpload(c.name, [path, &c] { c.meanwhile(path); });
        files.push_back(path);
    }
    const ExportCounts counts = ExportFilesToStore(*session_, files, "Abgabe");
    EXPECT_EQ(counts.exported, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sent is what was opened, whatever came after.
        EXPECT_EQ(store_.FileContent(kRoot + "/Abgabe/" + c.name), "alte Abgabe");
        // gone.txt is removed by its own hook, so it is missing whether or not the export deleted
        // it.
        EXPECT_EQ(Exists(std::string("Einsammeln/") + c.name), !c.deleted && std::string(c.name) != "gone.txt");
    }
    EXPECT_EQ(local_.ReadFile("Einsammeln/renamed.txt"), "neue Abgabe");
    EXPECT_EQ(local_.ReadFile("Einsammeln/appended.txt"), "alte Abgabe mehr");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Datei 'renamed.txt' konnte nicht exportiert werden.",
                                                    "Datei 'appended.txt' konnte nicht exportiert werden.",
                                                    "Datei 'gone.txt' konnte nicht exportiert werden."}));
}

// A collect may rename a newer delivery over the exported file while the
// export deletes it. Each round a second thread renames one newer delivery
// after another over the path, from the end of the upload until the export
// has returned. Its start is put off by a delay that follows the edge
// between "the export found its file and deleted it" and "the export found
// a newer one", so that most rounds meet the deletion itself. The newest
// delivery is always still there: under its name, or, when a still newer one
// took the name while it was set aside, under a name of its own that begins
// with its name.
TEST_F(StoreTransferTest, ExportNeverDeletesANewerDeliveryRenamedOverTheFile) {
    // kRounds caps the rounds, kMaxStep caps one change of the delay, and kMaxRenamesPerRound caps
    // the renames in one round.
    constexpr int kRounds = 2000;
    constexpr int kMaxStep = 400;
    constexpr int kMaxRenamesPerRound = 100;
    const std::string folder = local_.Path("Einsammeln");
    const std::string path = folder + "/a.txt";
    // Positive: the renames wait this many spins after the upload; negative:
    // the export waits, in the upload, while the renames begin.
    int delay = 0;
    // Busy-waits for `count` steps on an atomic counter. A count of zero or less returns after the
    // first check.
    const auto spin = [](int count) {
        std::atomic<int> spun{0};
        while (spun.fetch_add(1, std::memory_order_relaxed) < count) {
        }
    };
    std::atomic<bool> uploaded{false};
    // Marks the upload as started. With a negative delay it holds the export inside the upload for
    // −delay spins while the renames begin.
    store_.DuringUpload("a.txt", [&] {
        uploaded = true;
        spin(-delay);
    });
    // A fixed seed, so the steps of the delay repeat from run to run.
    std::mt19937 random(35);
    int lost = 0, keptAside = 0;
    // Stops at the first round that loses the newest delivery.
    for (int round = 0; round < kRounds && lost == 0; ++round) {
        std::filesystem::remove_all(folder);
        local_.WriteFile("Einsammeln/a.txt", "alte Abgabe");
        uploaded = false;
        std::atomic<bool> exported{false}, ready{false};
        int newest = 0;
        // Writes a.txt.neu, signals ready, and waits for the upload or the end of the export.
        // After `delay` spins it renames the prepared file over a.txt and prepares the next one,
        // at least once and until the export returns or 100 renames are done. newest counts the
        // renames, so it is at least 1.
        std::thread collect([&] {
            const auto prepare = [&](int n) { std::ofstream(path + ".neu") << "neue Abgabe " << n; };
            prepare(1);
            ready = true;
            while (!uploaded && !exported) {
            }
            spin(delay);
            do {
                std::filesystem::rename(path + ".neu", path);
                ++newest;
                prepare(newest + 1);
            } while (!exported && newest < kMaxRenamesPerRound);
            std::filesystem::remove(path + ".neu");
        });
        // Waits until the first a.txt.neu exists, so the first rename always has a source.
        while (!ready) {
        }
        const ExportCounts counts = ExportFilesToStore(*session_, {path}, "Abgabe");
        exported = true;
        collect.join();
        boxes_.Clear();
        // Deleted: the renames began too late to meet the deletion; refused:
        // too early.
        const int step = 1 + static_cast<int>(random() % kMaxStep);
        // A deletion means the renames came too late, so the delay shrinks; a refusal means they
        // came too early, so it grows. For example, delay 0 with step 37 after a deletion gives
        // −37: next round the upload hook spins 37 times while the renames start at once.
        delay += counts.exported == 1 ? -step : step;
        // The newest delivery's content must be in some file of the folder. If that file is not
        // a.txt, its name must begin with "a.txt".
        const std::string wanted = "neue Abgabe " + std::to_string(newest);
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (local_.ReadFile("Einsammeln/" + name) != wanted)
                continue;
            found = true;
            if (name != "a.txt") {
                ++keptAside;
                EXPECT_EQ(name.rfind("a.txt", 0), 0u) << name;
            }
        }
        if (!found)
            ++lost;
    }
    EXPECT_EQ(lost, 0) << "a newer delivery was deleted";
    // Writes the number of rounds whose newest delivery was found under another name as a property
    // in the test's result output.
    RecordProperty("kept_aside", keptAside);
}

// An upload that ends in an exception on the call's own thread has no
// result: the file was not sent and stays.
TEST_F(StoreTransferTest, ExportKeepsAFileWhoseUploadEndedInAnException) {
    // argv ends in nullptr, and the program name sits in a writable array, as QCoreApplication's
    // arguments need.
    int argc = 1;
    char name[] = "store_transfer_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);  // so the runner uses a thread of its own
    local_.WriteFile("Einsammeln/a.txt", "Abgabe");
    store_.DuringUpload("a.txt", [] { throw std::bad_alloc(); });
    ExportSteps steps;
    steps.run = OffGuiThreadRunner();
    // The exception is passed on to the caller of the export. The local file is kept and nothing
    // is stored under Abgabe.
    EXPECT_THROW(ExportFilesToStore(*session_, {local_.Path("Einsammeln/a.txt")}, "Abgabe", steps), std::bad_alloc);
    EXPECT_EQ(local_.ReadFile("Einsammeln/a.txt"), "Abgabe");
    EXPECT_FALSE(store_.HasFile(kRoot + "/Abgabe/a.txt"));
}

// b's upload is refused and c is stored short, so only a and d are deleted. The stored name
// percent-encodes the parentheses and the comma. beforeFile gets the 1-based number, the count and
// the name, and afterFile runs after every file, failures included. One box is shown per file that
// was not confirmed.
TEST_F(StoreTransferTest, ExportDeletesOnlyConfirmedFiles) {
    local_.WriteFile("Einsammeln/a_(Muster,Max).txt", "Abgabe a");
    local_.WriteFile("Einsammeln/b_(Muster,Eva).txt", "Abgabe b");
    local_.WriteFile("Einsammeln/c_(Muster,Tim).txt", "Abgabe c");
    local_.WriteFile("Einsammeln/d_(Muster,Ina).txt", "Abgabe d");
    store_.RefuseUpload("b_(Muster,Eva).txt", StoreError::Other);  // quota
    store_.StoreShort("c_(Muster,Tim).txt");                        // cut short
    const std::vector<std::string> files = {
        local_.Path("Einsammeln/a_(Muster,Max).txt"), local_.Path("Einsammeln/b_(Muster,Eva).txt"),
        local_.Path("Einsammeln/c_(Muster,Tim).txt"), local_.Path("Einsammeln/d_(Muster,Ina).txt")};
    std::vector<std::string> steps;
    ExportSteps pacing;
    pacing.beforeFile = [&](int number, int count, const std::string& name) {
        steps.push_back(std::to_string(number) + "/" + std::to_string(count) + " " + name);
    };
    pacing.afterFile = [&] { steps.push_back("-"); };
    const ExportCounts counts = ExportFilesToStore(*session_, files, "Abgabe", pacing);

    EXPECT_EQ(counts.exported, 2);
    EXPECT_EQ(counts.total, 4);
    EXPECT_FALSE(Exists("Einsammeln/a_(Muster,Max).txt"));
    EXPECT_TRUE(Exists("Einsammeln/b_(Muster,Eva).txt"));
    EXPECT_TRUE(Exists("Einsammeln/c_(Muster,Tim).txt"));
    EXPECT_FALSE(Exists("Einsammeln/d_(Muster,Ina).txt"));
    EXPECT_EQ(store_.FileContent(kRoot + "/Abgabe/a_%28Muster%2CMax%29.txt"), "Abgabe a");
    EXPECT_EQ(steps, (std::vector<std::string>{"1/4 a_(Muster,Max).txt", "-", "2/4 b_(Muster,Eva).txt", "-",
                                               "3/4 c_(Muster,Tim).txt", "-", "4/4 d_(Muster,Ina).txt", "-"}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Datei 'b_(Muster,Eva).txt' konnte nicht exportiert werden.",
                                                    "Datei 'c_(Muster,Tim).txt' konnte nicht exportiert werden."}));
}

// Uploading into a folder the store lacks fails, the file stays, and one error box is shown.
TEST_F(StoreTransferTest, ExportIntoAMissingFolderKeepsEveryFile) {
    local_.WriteFile("Einsammeln/a.txt", "a");
    const ExportCounts counts = ExportFilesToStore(*session_, {local_.Path("Einsammeln/a.txt")}, "Fehlt");
    EXPECT_EQ(counts.exported, 0);
    EXPECT_TRUE(Exists("Einsammeln/a.txt"));
    EXPECT_EQ(BoxTexts().size(), 1u);
}

// ExportCounts is {exported, total}. The box is captioned "Info". If all files went, it has one
// line and kMbOk. Otherwise it adds the count not exported and uses the error icon: {2, 3} gives
// "1 Dateien nicht exportiert."
TEST_F(StoreTransferTest, SummaryBoxSaysHowManyWent) {
    struct Case {
        ExportCounts counts;
        const char* text;
        unsigned flags;
    };
    const Case cases[] = {
        {{3, 3}, "3 von 3 Dateien erfolgreich exportiert.", kMbOk},
        {{2, 3}, "2 von 3 Dateien erfolgreich exportiert.\r\n1 Dateien nicht exportiert.", kMbIconError},
        {{0, 2}, "0 von 2 Dateien erfolgreich exportiert.\r\n2 Dateien nicht exportiert.", kMbIconError},
    };
    for (const Case& c : cases) {
        boxes_.Clear();
        ShowExportSummary(c.counts);
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_EQ(boxes_.Shown()[0].caption, "Info");
        EXPECT_EQ(boxes_.Shown()[0].text, c.text);
        EXPECT_EQ(boxes_.Shown()[0].flags, c.flags);
    }
}

}  // namespace
