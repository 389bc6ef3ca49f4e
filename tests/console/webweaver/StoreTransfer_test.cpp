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

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kRoot = WebWeaverStoreAddress("ww.schule.de", "anna", "");

class StoreTransferTest : public testing::Test {
protected:
    void SetUp() override {
        store_.AddAccount(kRoot, "anna", "pw");
        store_.AddFolder(kRoot + "/Material");
        store_.AddFolder(kRoot + "/Abgabe");
        ASSERT_TRUE(store_.Open(kRoot, "anna", "pw", session_).Ok());
    }

    std::vector<std::string> BoxTexts() const { return orvtest::ErrorBoxTexts(boxes_); }

    bool Exists(const std::string& relative) const { return std::filesystem::exists(local_.Path(relative)); }

    orvtest::FakeStore store_;
    std::unique_ptr<IStoreSession> session_;
    orvtest::TempDir local_;
    orvtest::RecordingMessageBoxes boxes_;
};

TEST_F(StoreTransferTest, ImportCopiesEachFileOverwritingAndTellsEachFailure) {
    store_.AddFile(kRoot + "/Material/Blatt%201.txt", "neues Blatt");
    store_.AddFile(kRoot + "/Material/L%C3%B6sung.txt", "Lösung");
    local_.WriteFile("Austeilen/Blatt 1.txt", "altes Blatt");
    const std::vector<std::string> files = {"Material/Blatt 1.txt", "Material/fehlt.txt", "Material/Lösung.txt",
                                            "Material/weg.txt"};
    int inLine = 0;
    const int imported = ImportStoreFiles(*session_, files, local_.Path("Austeilen"),
                                          [&](const std::function<void()>& call) { ++inLine, call(); });
    EXPECT_EQ(imported, 2);
    EXPECT_EQ(inLine, 4);
    EXPECT_EQ(local_.ReadFile("Austeilen/Blatt 1.txt"), "neues Blatt");
    EXPECT_EQ(local_.ReadFile("Austeilen/Lösung.txt"), "Lösung");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Datei 'fehlt.txt' konnte nicht importiert werden.",
                                                    "Datei 'weg.txt' konnte nicht importiert werden."}));
}

TEST_F(StoreTransferTest, ImportNamesTheFileAsAFileNameOfTheFolder) {
    store_.AddFile(kRoot + "/Material/Blatt%3F%20%2A.txt", "x");  // "Blatt? *.txt"
    local_.MakeFolder("Austeilen");
    EXPECT_EQ(ImportStoreFiles(*session_, {"Material/Blatt? *.txt"}, local_.Path("Austeilen")), 1);
    EXPECT_EQ(local_.ReadFile("Austeilen/Blatt_ _.txt"), "x");
    EXPECT_EQ(LastPathPart("Material\\a/b.txt"), "b.txt");
    EXPECT_EQ(LastPathPart("/home/x/Einsammeln/c.txt"), "c.txt");
    EXPECT_EQ(LastPathPart("c.txt"), "c.txt");
}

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

TEST_F(StoreTransferTest, ExportIntoAMissingFolderKeepsEveryFile) {
    local_.WriteFile("Einsammeln/a.txt", "a");
    const ExportCounts counts = ExportFilesToStore(*session_, {local_.Path("Einsammeln/a.txt")}, "Fehlt");
    EXPECT_EQ(counts.exported, 0);
    EXPECT_TRUE(Exists("Einsammeln/a.txt"));
    EXPECT_EQ(BoxTexts().size(), 1u);
}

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
