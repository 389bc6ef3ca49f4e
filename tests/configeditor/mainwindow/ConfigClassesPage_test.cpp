// The classes page: adding, renaming and deleting classes and their folders.

#include "configeditor/mainwindow/ConfigController.h"

#include "configeditor/mainwindow/ConfigTexts.h"
#include "tests/configeditor/mainwindow/ConfigControllerFixture.h"

#include <gtest/gtest.h>

namespace {

using orvtest::ClassSpec;
using P = TConfigPage;
using F = TConfigField;

class ConfigClassesPageTest : public orvtest::ConfigControllerFixture {
protected:
    // A school "S" in the folder "s" with these classes, its classes page open.
    void OpenClasses(const std::vector<ClassSpec>& classes) {
        AddSchool("s", "S", classes);
        Start();
        OpenSchool("S");
    }
    std::string ClassDir(const std::string& folder) const { return SchulenDir() + "/s/" + folder; }
    void Rename(const std::string& klasse, const std::string& newName) {
        Click(P::Classes, klasse);
        Type(F::ClassName, newName);
        boxes().Answer(kIdYes);  // "Änderungen speichern ?"
        controller->btnKlasseSaveClick();
    }
    static std::string AlreadyThere(const std::string& name) { return kClassBegin + name + kExistsEnd; }
    std::vector<std::string> StoredClasses() {
        TKemXml reader;
        std::vector<std::string> names;
        if (reader.GetSchule("S"))
            for (int i = 0; i < reader.GetKlasseCount(); ++i)
                names.push_back(reader.GetKlasseName(i));
        return names;
    }
};

TEST_F(ConfigClassesPageTest, AddMakesTheClassWithItsFoldersAndSelectsIt) {
    OpenClasses({{"5a", {}, ""}});
    Type(F::ClassName, "7/8");
    Type(F::ClassMemo, "Kurs");
    controller->btnKlasseNewClick();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(items(P::Classes), (std::vector<std::string>{"5a", "7/8"}));
    EXPECT_EQ(selected(P::Classes), "7/8");
    EXPECT_EQ(field(F::ClassMemo), "Kurs");
    for (const char* sub : {"", "/Austeilen", "/Zurueckgeben", "/Einsammeln"})
        EXPECT_TRUE(std::filesystem::is_directory(ClassDir("7_8") + sub)) << sub;
    EXPECT_EQ(StoredClasses(), (std::vector<std::string>{"5a", "7/8"}));
}

TEST_F(ConfigClassesPageTest, AddIsRefusedForAnExistingNameOrFolder) {
    OpenClasses({{"5a/b", {}, ""}, {"6c", {}, ""}});
    for (const char* name : {"6C", "5a:b", "5a?b"}) {
        Type(F::ClassName, name);
        controller->btnKlasseNewClick();
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{AlreadyThere(name)});
        EXPECT_EQ(view.focus.back().first, F::ClassName);
    }
    EXPECT_EQ(StoredClasses(), (std::vector<std::string>{"5a/b", "6c"}));
}

TEST_F(ConfigClassesPageTest, RenameMovesTheFolderAndSelectsTheFirstClass) {
    OpenClasses({{"5a", {}, ""}, {"9z", {}, ""}});
    root().WriteFile("data/Schulen/s/9z/Austeilen/blatt.txt", "x");
    Rename("9z", "10a");
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSaveChangesQuestion});
    EXPECT_EQ(root().ReadFile("data/Schulen/s/10a/Austeilen/blatt.txt"), "x");
    EXPECT_FALSE(Exists(ClassDir("9z")));
    EXPECT_EQ(StoredClasses(), (std::vector<std::string>{"5a", "10a"}));
    EXPECT_EQ(items(P::Classes), (std::vector<std::string>{"10a", "5a"}));
    EXPECT_EQ(selected(P::Classes), "10a");  // the first, since the old name is gone
}

TEST_F(ConfigClassesPageTest, RenameKeepsEveryFileWhereThePartWouldDeleteAFolder) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        std::vector<std::string> boxes;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {"same folder", "5a/b", "5a:b", {kSaveChangesQuestion}, {"5a:b", "7c"}},
        {"other class's folder", "7c", "5a|b", {kSaveChangesQuestion, AlreadyThere("5a|b")}, {"5a/b", "7c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(SchulenDir());
        root().WriteFile("data/Schulen/s/5a_b/Austeilen/a.txt", "a");
        root().WriteFile("data/Schulen/s/7c/Austeilen/c.txt", "c");
        OpenClasses({{"5a/b", {}, ""}, {"7c", {}, ""}});
        Rename(c.from, c.to);
        EXPECT_EQ(TakeBoxes(), c.boxes);
        EXPECT_EQ(root().ReadFile("data/Schulen/s/5a_b/Austeilen/a.txt"), "a");
        EXPECT_EQ(root().ReadFile("data/Schulen/s/7c/Austeilen/c.txt"), "c");
        EXPECT_EQ(StoredClasses(), c.stored);
    }
}

TEST_F(ConfigClassesPageTest, OrphanFolderIsDeletedOnlyWhenTheTeacherAgrees) {
    struct Case {
        int answer;
        bool renamed;
    };
    for (const Case c : {Case{kIdNo, false}, Case{kIdYes, true}}) {
        SCOPED_TRACE(c.renamed);
        std::filesystem::remove_all(SchulenDir());
        root().WriteFile("data/Schulen/s/5a/Austeilen/a.txt", "a");
        root().WriteFile("data/Schulen/s/neu/verwaist.txt", "v");
        OpenClasses({{"5a", {}, ""}});
        Click(P::Classes, "5a");
        Type(F::ClassName, "neu");
        boxes().Answer(kIdYes);
        boxes().Answer(c.answer);
        controller->btnKlasseSaveClick();
        std::vector<std::string> expected = {kSaveChangesQuestion,
                                             kFolderBegin + ClassDir("neu") + kFolderExistsEnd};
        if (!c.renamed)
            expected.push_back(kRenameFailedBegin + ClassDir("5a") + kRenameFailedMiddle + ClassDir("neu") +
                               kRenameFailedEnd);
        EXPECT_EQ(TakeBoxes(), expected);
        EXPECT_EQ(Exists(ClassDir("neu/verwaist.txt")), !c.renamed);
        EXPECT_EQ(root().ReadFile(c.renamed ? "data/Schulen/s/neu/Austeilen/a.txt" : "data/Schulen/s/5a/Austeilen/a.txt"),
                  "a");
        EXPECT_EQ(StoredClasses(), std::vector<std::string>{c.renamed ? "neu" : "5a"});
    }
}

TEST_F(ConfigClassesPageTest, ClassWithoutAFolderIsRenamed) {
    OpenClasses({{"5a", {}, ""}});
    Rename("5a", "5b");
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSaveChangesQuestion});
    EXPECT_EQ(StoredClasses(), std::vector<std::string>{"5b"});
}

TEST_F(ConfigClassesPageTest, SameNameOnlyWritesTheInformation) {
    OpenClasses({{"5a", {}, ""}});
    Type(F::ClassMemo, "Raum 12");
    boxes().Answer(kIdYes);
    controller->btnKlasseSaveClick();
    EXPECT_FALSE(page(P::Classes).edited);
    TKemXml reader;
    ASSERT_TRUE(reader.GetSchule("S"));
    EXPECT_EQ(reader.FindKlasse("5a").GetInfo(), "Raum 12");
}

TEST_F(ConfigClassesPageTest, DeleteRemovesEveryClassOfTheNameAndItsFolder) {
    OpenClasses({{"5a", {}, ""}, {"5a", {}, ""}, {"6b", {}, ""}});
    root().WriteFile("data/Schulen/s/5a/Austeilen/a.txt", "a");
    Click(P::Classes, "5a");
    boxes().Answer(kIdYes);
    controller->btnKlasseDeleteClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kClassBegin + std::string("5a") + kDeleteQuestionEnd});
    EXPECT_FALSE(Exists(ClassDir("5a")));
    EXPECT_EQ(StoredClasses(), std::vector<std::string>{"6b"});
    EXPECT_EQ(items(P::Classes), std::vector<std::string>{"6b"});
}

TEST_F(ConfigClassesPageTest, ADeletionThatCannotBeWrittenKeepsTheClassAndItsFiles) {
    OpenClasses({{"5a", {}, ""}, {"6b", {}, ""}});
    root().WriteFile("data/Schulen/s/5a/Austeilen/a.txt", "a");
    const std::string file = SchulenDir() + "/s/Schule.xml";
    const std::string before = Read(file);
    Click(P::Classes, "5a");
    boxes().Answer(kIdYes);
    WithFullDisk([&] { controller->btnKlasseDeleteClick(); });
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kClassBegin + std::string("5a") + kDeleteQuestionEnd,
                                                     kClassBegin + std::string("5a") + kCouldNotDeleteEnd}));
    EXPECT_EQ(root().ReadFile("data/Schulen/s/5a/Austeilen/a.txt"), "a");
    EXPECT_EQ(Read(file), before);
    EXPECT_EQ(items(P::Classes), (std::vector<std::string>{"5a", "6b"}));
}

TEST_F(ConfigClassesPageTest, AChangeThatCannotBeWrittenIsReportedAndTheFolderKeepsItsName) {
    struct Case {
        const char* what;
        const char* newName;
    };
    for (const Case& c : {Case{"information", "5a"}, Case{"new name", "5b"}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(SchulenDir());
        root().WriteFile("data/Schulen/s/5a/Austeilen/a.txt", "a");
        OpenClasses({{"5a", {}, ""}});
        const std::string file = SchulenDir() + "/s/Schule.xml";
        const std::string before = Read(file);
        Click(P::Classes, "5a");
        Type(F::ClassName, c.newName);
        Type(F::ClassMemo, "neu");
        boxes().Answer(kIdYes);
        WithFullDisk([&] { controller->btnKlasseSaveClick(); });
        EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kSaveChangesQuestion,
                                                         kClassBegin + std::string("5a") + kCouldNotChangeEnd}));
        EXPECT_EQ(root().ReadFile("data/Schulen/s/5a/Austeilen/a.txt"), "a");
        EXPECT_FALSE(Exists(ClassDir("5b")));
        EXPECT_EQ(Read(file), before);
        EXPECT_EQ(items(P::Classes), std::vector<std::string>{"5a"});
        EXPECT_EQ(field(F::ClassMemo), "");
    }
}

TEST_F(ConfigClassesPageTest, DeleteKeepsAFolderThatAnotherClassStillUses) {
    OpenClasses({{"5a/b", {}, ""}, {"5a:b", {}, ""}});
    root().WriteFile("data/Schulen/s/5a_b/Austeilen/a.txt", "a");
    Click(P::Classes, "5a/b");
    boxes().Answer(kIdYes);
    controller->btnKlasseDeleteClick();
    EXPECT_EQ(root().ReadFile("data/Schulen/s/5a_b/Austeilen/a.txt"), "a");
    EXPECT_EQ(StoredClasses(), std::vector<std::string>{"5a:b"});
}

TEST_F(ConfigClassesPageTest, StoredNameWithStrayBlanksIsShownNormalisedAndStillFound) {
    OpenClasses({{"5a ", {}, ""}});
    EXPECT_EQ(items(P::Classes), std::vector<std::string>{"5a"});
    EXPECT_EQ(field(F::ClassName), "5a");
    Type(F::ClassMemo, "x");
    boxes().Answer(kIdYes);
    controller->btnKlasseSaveClick();
    EXPECT_EQ(StoredClasses(), std::vector<std::string>{"5a"});
}

}  // namespace
