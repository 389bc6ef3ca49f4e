// The schools page: adding, renaming and deleting schools and their folders.

#include "configeditor/mainwindow/ConfigController.h"

#include "configeditor/mainwindow/ConfigTexts.h"
#include "tests/configeditor/mainwindow/ConfigControllerFixture.h"

#include <gtest/gtest.h>

namespace {

using P = TConfigPage;
using F = TConfigField;

class ConfigSchoolsPageTest : public orvtest::ConfigControllerFixture {
protected:
    void Rename(const std::string& school, const std::string& newName) {
        Click(P::Schools, school);
        Type(F::SchoolName, newName);
        boxes().Answer(kIdYes);  // "Änderungen speichern ?"
        controller->btnSchuleSaveClick();
    }
    static std::string AlreadyThere(const std::string& name) { return kSchoolBegin + name + kExistsEnd; }
};

TEST_F(ConfigSchoolsPageTest, AddMakesFolderAndFileAndShowsTheNewSchool) {
    AddSchool("a", "Alte Schule", {});
    Start();
    Type(F::SchoolName, "Neue Schule");
    Type(F::SchoolMemo, "Zeile 1\nZeile 2");
    controller->btnSchuleNewClick();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(items(P::Schools), (std::vector<std::string>{"Alte Schule", "Neue Schule"}));
    EXPECT_EQ(selected(P::Schools), "Neue Schule");
    EXPECT_FALSE(page(P::Schools).edited);
    const std::string file = SchulenDir() + "/Neue Schule/Schule.xml";
    ASSERT_TRUE(Exists(file));
    TKemXml reader;
    IXMLSchuleType school = reader.GetSchule("Neue Schule");
    ASSERT_TRUE(school);
    EXPECT_EQ(school.GetInfo(), "Zeile 1\nZeile 2");
}

TEST_F(ConfigSchoolsPageTest, NamesDifferingOnlyInCaseAreRefused) {
    AddSchool("a", "Schule A", {});
    AddSchool("b", "Schule B", {});
    Start();
    Type(F::SchoolName, "SCHULE a");
    controller->btnSchuleNewClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{AlreadyThere("SCHULE a")});
    EXPECT_EQ(view.focus.back().first, F::SchoolName);
    Rename("Schule B", "schule b");
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kSaveChangesQuestion, AlreadyThere("schule b")}));
    EXPECT_EQ(field(F::SchoolName), "schule b");  // the edit keeps what was typed
    EXPECT_EQ(items(P::Schools), (std::vector<std::string>{"Schule A", "Schule B"}));
}

TEST_F(ConfigSchoolsPageTest, SchoolWhoseFolderHoldsAnotherSchoolsFileIsNotCreated) {
    const std::string first = AddSchool("Schule A_B", "Schule A/B", {{"5a", {{"Anna", "Meier"}}, ""}});
    const std::string before = Read(first);
    Start();
    Type(F::SchoolName, "Schule A:B");
    controller->btnSchuleNewClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSchoolBegin + std::string("Schule A:B") + kCouldNotCreateEnd});
    EXPECT_EQ(Read(first), before);
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Schule A/B"});
}

TEST_F(ConfigSchoolsPageTest, ChangeAsksFirstAndNoKeepsEverything) {
    const std::string file = AddSchool("alt", "Alt", {});
    const std::string before = Read(file);
    Start();
    Type(F::SchoolName, "Neu");
    controller->btnSchuleSaveClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSaveChangesQuestion});
    EXPECT_EQ(Read(file), before);
    EXPECT_TRUE(page(P::Schools).edited);
}

TEST_F(ConfigSchoolsPageTest, RenameMovesTheFolderWithItsFiles) {
    AddSchool("Alt", "Alt", {{"5a", {}, ""}});
    root().WriteFile("data/Schulen/Alt/5a/Austeilen/blatt.txt", "x");
    Start();
    Rename("Alt", "Neu");
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSaveChangesQuestion});
    EXPECT_FALSE(Exists(SchulenDir() + "/Alt"));
    EXPECT_EQ(root().ReadFile("data/Schulen/Neu/5a/Austeilen/blatt.txt"), "x");
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Neu"});
    EXPECT_EQ(selected(P::Schools), "Neu");
}

TEST_F(ConfigSchoolsPageTest, RenameToANameOfTheSameFolderOnlyWritesTheName) {
    AddSchool("Schule A_B", "Schule A/B", {{"5a", {}, ""}});
    root().WriteFile("data/Schulen/Schule A_B/5a/Austeilen/blatt.txt", "x");
    Start();
    Rename("Schule A/B", "Schule A:B");
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSaveChangesQuestion});
    EXPECT_EQ(root().ReadFile("data/Schulen/Schule A_B/5a/Austeilen/blatt.txt"), "x");
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Schule A:B"});
}

TEST_F(ConfigSchoolsPageTest, RenameOntoAnotherSchoolsFolderIsRefused) {
    AddSchool("X_Y", "Andere", {{"7b", {}, ""}});
    AddSchool("Alt", "Alt", {});
    root().WriteFile("data/Schulen/X_Y/7b/Austeilen/blatt.txt", "x");
    Start();
    Rename("Alt", "X/Y");
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kSaveChangesQuestion, AlreadyThere("X/Y")}));
    EXPECT_EQ(root().ReadFile("data/Schulen/X_Y/7b/Austeilen/blatt.txt"), "x");
    EXPECT_TRUE(Exists(SchulenDir() + "/Alt/Schule.xml"));
    EXPECT_EQ(items(P::Schools), (std::vector<std::string>{"Alt", "Andere"}));
}

TEST_F(ConfigSchoolsPageTest, RenameOntoAnOrphanFolderAsksBeforeDeletingIt) {
    struct Case {
        int answer;
        bool renamed;
    };
    for (const Case c : {Case{kIdNo, false}, Case{kIdYes, true}}) {
        std::filesystem::remove_all(SchulenDir());
        AddSchool("Alt", "Alt", {});
        root().WriteFile("data/Schulen/Neu/alt.txt", "verwaist");
        Start();
        Click(P::Schools, "Alt");
        Type(F::SchoolName, "Neu");
        boxes().Answer(kIdYes);
        boxes().Answer(c.answer);
        controller->btnSchuleSaveClick();
        std::vector<std::string> expected = {kSaveChangesQuestion,
                                             kFolderBegin + SchulenDir() + "/Neu" + kFolderExistsEnd};
        if (!c.renamed)
            expected.push_back(kSchoolBegin + std::string("Alt") + kCouldNotChangeEnd);
        EXPECT_EQ(TakeBoxes(), expected);
        EXPECT_EQ(Exists(SchulenDir() + "/Neu/alt.txt"), !c.renamed);
        EXPECT_EQ(Exists(SchulenDir() + "/Alt"), !c.renamed);
        EXPECT_EQ(items(P::Schools), std::vector<std::string>{c.renamed ? "Neu" : "Alt"});
    }
}

TEST_F(ConfigSchoolsPageTest, AChangeThatCannotBeWrittenIsReportedAndNotKept) {
    struct Case {
        const char* what;
        const char* newName;
    };
    for (const Case& c : {Case{"information", "Alt"}, Case{"new name", "Neu"}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(SchulenDir());
        const std::string file = AddSchool("Alt", "Alt", {{"5a", {}, ""}});
        const std::string before = Read(file);
        Start();
        Click(P::Schools, "Alt");
        Type(F::SchoolName, c.newName);
        Type(F::SchoolMemo, "neu");
        boxes().Answer(kIdYes);
        WithFullDisk([&] { controller->btnSchuleSaveClick(); });
        EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kSaveChangesQuestion,
                                                         kSchoolBegin + std::string("Alt") + kCouldNotChangeEnd}));
        EXPECT_EQ(Read(file), before);
        EXPECT_FALSE(Exists(SchulenDir() + "/Neu"));
        EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Alt"});
        EXPECT_EQ(field(F::SchoolName), "Alt");
        EXPECT_EQ(field(F::SchoolMemo), "");
    }
}

TEST_F(ConfigSchoolsPageTest, AFolderThatCannotBeRenamedIsReported) {
    AddSchool("Alt", "Alt", {});
    Start();
    // Longer than a folder name may be.
    const std::string longName(300, 'n');
    Rename("Alt", longName);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kSaveChangesQuestion,
                                                     RenameFailedMessage(SchulenDir() + "/Alt",
                                                                         SchulenDir() + "/" + longName)}));
    // The school keeps its new name in its old folder.
    TKemXml reader;
    EXPECT_TRUE(reader.GetSchule(longName));
    EXPECT_EQ(reader.GetSchuleDirByName(longName), SchulenDir() + "/Alt");
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{longName});
}

TEST_F(ConfigSchoolsPageTest, DeleteAsksThenRemovesTheSchoolAndItsFolder) {
    AddSchool("a", "A", {{"5a", {}, ""}});
    AddSchool("b", "B", {});
    Start();
    Click(P::Schools, "A");
    controller->btnSchuleDeleteClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSchoolBegin + std::string("A") + kDeleteQuestionEnd});
    EXPECT_TRUE(Exists(SchulenDir() + "/a"));
    boxes().Answer(kIdYes);
    controller->btnSchuleDeleteClick();
    EXPECT_FALSE(Exists(SchulenDir() + "/a"));
    EXPECT_TRUE(Exists(SchulenDir() + "/b/Schule.xml"));
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"B"});
}

TEST_F(ConfigSchoolsPageTest, DeletingASchoolThatIsGoneAlreadyRefreshesTheList) {
    AddSchool("a", "A", {});
    AddSchool("b", "B", {});
    Start();
    // Another program deleted it; the school list has been read again since,
    // the page not.
    std::filesystem::remove_all(SchulenDir() + "/a");
    glbKemXml->ScanSchulen();
    Click(P::Schools, "A");
    boxes().Answer(kIdYes);
    controller->btnSchuleDeleteClick();
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"B"});
}

TEST_F(ConfigSchoolsPageTest, ASchoolThatCannotBeRemovedFromASharedFileStays) {
    const std::string file = AddSchoolFile("zwei", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root><Data><Schulen>"
                                                   "<Schule name=\"Nord\"/><Schule name=\"Ost\"/>"
                                                   "</Schulen></Data></Root>\r\n");
    const std::string before = Read(file);
    Start();
    Click(P::Schools, "Nord");
    boxes().Answer(kIdYes);
    WithFullDisk([&] { controller->btnSchuleDeleteClick(); });
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kSchoolBegin + std::string("Nord") + kDeleteQuestionEnd,
                                                     kSchoolBegin + std::string("Nord") + kCouldNotDeleteEnd}));
    EXPECT_EQ(Read(file), before);
    EXPECT_EQ(items(P::Schools), (std::vector<std::string>{"Nord", "Ost"}));
}

TEST_F(ConfigSchoolsPageTest, DeletingASchoolThatSharesItsFileKeepsTheOthers) {
    AddSchoolFile("zwei", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root><Data><Schulen>"
                          "<Schule name=\"Nord\"><Klassen><Klasse name=\"5a\"/></Klassen></Schule>"
                          "<Schule name=\"Ost\"><Klassen><Klasse name=\"6b\"/></Klassen></Schule>"
                          "</Schulen></Data></Root>\r\n");
    root().WriteFile("data/Schulen/zwei/6b/Austeilen/blatt.txt", "x");
    Start();
    Click(P::Schools, "Nord");
    boxes().Answer(kIdYes);
    controller->btnSchuleDeleteClick();
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Ost"});
    EXPECT_EQ(root().ReadFile("data/Schulen/zwei/6b/Austeilen/blatt.txt"), "x");
    EXPECT_EQ(Read(SchulenDir() + "/zwei/Schule.xml").find("Nord"), std::string::npos);
}

TEST_F(ConfigSchoolsPageTest, DeleteNeverFollowsALinkedSchoolFolder) {
    root().WriteFile("draussen/Schule.xml", orvtest::MakeSchoolFileBytes("Verlinkt", {}));
    root().WriteFile("draussen/wichtig.txt", "x");
    std::filesystem::create_directory_symlink(root().Path("draussen"), SchulenDir() + "/link");
    Start();
    ASSERT_EQ(items(P::Schools), std::vector<std::string>{"Verlinkt"});
    boxes().Answer(kIdYes);
    controller->btnSchuleDeleteClick();
    EXPECT_EQ(root().ReadFile("draussen/wichtig.txt"), "x");
}

TEST_F(ConfigSchoolsPageTest, DotNamesStayInsideTheSchoolsFolder) {
    Start();
    Type(F::SchoolName, "..");
    controller->btnSchuleNewClick();
    EXPECT_TRUE(Exists(SchulenDir() + "/__/Schule.xml"));
    boxes().Answer(kIdYes);
    controller->btnSchuleDeleteClick();
    EXPECT_FALSE(Exists(SchulenDir() + "/__"));
    EXPECT_TRUE(Exists(SchulenDir()));
    EXPECT_TRUE(Exists(EditorSettingsPath()));
}

}  // namespace
