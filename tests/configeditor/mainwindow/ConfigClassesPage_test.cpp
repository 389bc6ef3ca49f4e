// The classes page: adding, renaming and deleting classes and their folders.

#include "configeditor/mainwindow/ConfigController.h"

#include "configeditor/mainwindow/ConfigTexts.h"
#include "configeditor/mainwindow/FolderMessages.h"
#include "tests/configeditor/mainwindow/ConfigControllerFixture.h"
#include "tests/support/BoxHook.h"

#include <gtest/gtest.h>

namespace {

using orvtest::ClassSpec;
using orvtest::SchoolSpec;
using P = TConfigPage;
using F = TConfigField;

// Drives the controller's classes page against the school folder "s" and reads back what was
// stored in the school file and what is on disk.
class ConfigClassesPageTest : public orvtest::ConfigControllerFixture {
protected:
    // A school "S" in the folder "s" with these classes, its classes page open.
    void OpenClasses(const std::vector<ClassSpec>& classes) {
        AddSchool("s", "S", classes);
        Start();
        OpenSchool("S");
    }
    std::string ClassDir(const std::string& folder) const { return SchulenDir() + "/s/" + folder; }
    // Pre-answers the save question with Yes before clicking save; answers are queued and used by
    // the message boxes in the order they appear.
    void Rename(const std::string& klasse, const std::string& newName) {
        Click(P::Classes, klasse);
        Type(F::ClassName, newName);
        boxes().Answer(kIdYes);  // "Änderungen speichern ?"
        controller->btnKlasseSaveClick();
    }
    static std::string AlreadyThere(const std::string& name) { return kClassBegin + name + kExistsEnd; }
    // The message shown when a class folder is already taken, for a folder name as it appears on
    // disk.
    std::string FolderThere(const std::string& folder) const { return FolderTakenMessage(ClassDir(folder)); }
    std::vector<std::string> StoredClasses() {
        // A new reader for each call, so the names come from the school file as last written and
        // not from the controller's state.
        TKemXml reader;
        std::vector<std::string> names;
        // If school "S" is not found, the result is empty.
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
    // "7/8" becomes the folder "7_8" with its three sub-folders, the new class is selected, and
    // the memo typed before adding is shown for it.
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
    struct Case {
        const char* name;
        std::string box;
    };
    // "6C" clashes with "6c" regardless of case and is reported with the typed spelling; "5a:b"
    // and "5a?b" both map to the folder "5a_b" of "5a/b" and are reported as a taken folder.
    const Case cases[] = {{"6C", AlreadyThere("6C")}, {"5a:b", FolderThere("5a_b")}, {"5a?b", FolderThere("5a_b")}};
    for (const Case& c : cases) {
        Type(F::ClassName, c.name);
        controller->btnKlasseNewClick();
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.box});
        // After each refusal the focus goes back to the name field so the teacher can correct it.
        EXPECT_EQ(view.focus.back().first, F::ClassName);
    }
    EXPECT_EQ(StoredClasses(), (std::vector<std::string>{"5a/b", "6c"}));
}

TEST_F(ConfigClassesPageTest, RenameMovesTheFolderAndSelectsTheFirstClass) {
    OpenClasses({{"5a", {}, ""}, {"9z", {}, ""}});
    root().WriteFile("data/Schulen/s/9z/Austeilen/blatt.txt", "x");
    // The folder moves with its contents; the stored order keeps the renamed class in its old
    // position, while the list shows it sorted first and selects it.
    Rename("9z", "10a");
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSaveChangesQuestion});
    EXPECT_EQ(root().ReadFile("data/Schulen/s/10a/Austeilen/blatt.txt"), "x");
    EXPECT_FALSE(Exists(ClassDir("9z")));
    EXPECT_EQ(StoredClasses(), (std::vector<std::string>{"5a", "10a"}));
    EXPECT_EQ(items(P::Classes), (std::vector<std::string>{"10a", "5a"}));
    EXPECT_EQ(selected(P::Classes), "10a");  // the first, since the old name is gone
}

TEST_F(ConfigClassesPageTest, RenameKeepsEveryFileWhenTheNewNameMeetsAnExistingFolder) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        std::vector<std::string> boxes;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {"same folder", "5a/b", "5a:b", {kSaveChangesQuestion}, {"5a:b", "7c"}},
        {"other class's folder", "7c", "5a|b", {kSaveChangesQuestion, FolderThere("5a_b")}, {"5a/b", "7c"}},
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
    // The orphan folder "neu" belongs to no class. Answering No keeps it and makes the rename fail
    // with a message naming both folders; answering Yes deletes it and then moves "5a" there.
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
        // Whether the orphan's file survives tells which answer was given.
        EXPECT_EQ(Exists(ClassDir("neu/verwaist.txt")), !c.renamed);
        EXPECT_EQ(root().ReadFile(c.renamed ? "data/Schulen/s/neu/Austeilen/a.txt" : "data/Schulen/s/5a/Austeilen/a.txt"),
                  "a");
        EXPECT_EQ(StoredClasses(), std::vector<std::string>{c.renamed ? "neu" : "5a"});
    }
}

// The console saves the school file while the question about an orphan
// folder is open (a student taken into another class): the rename is made
// to the file as it is then, and the console's change stays.
TEST_F(ConfigClassesPageTest, RenameKeepsWhatAnotherProgramSavedWhileTheFolderQuestionWasOpen) {
    root().WriteFile("data/Schulen/s/5a/Austeilen/a.txt", "a");
    root().WriteFile("data/Schulen/s/neu/verwaist.txt", "v");
    OpenClasses({{"5a", {}, ""}, {"6b", {}, ""}});
    // When the folder question appears, the callback rewrites the school file with a member in
    // "6b", as another program would; the rename must then be written on top of that file, so the
    // member is still found afterwards.
    orvtest::BoxHook console(kFolderBegin + ClassDir("neu") + kFolderExistsEnd,
                             [&] { AddSchool("s", "S", {{"5a", {}, ""}, {"6b", {{"Anna", "Meier"}}, ""}}); });
    // Both questions, save and orphan folder, are answered Yes.
    boxes().Answer(kIdYes);
    boxes().Answer(kIdYes);
    Rename("5a", "neu");
    EXPECT_TRUE(console.Ran());
    EXPECT_EQ(root().ReadFile("data/Schulen/s/neu/Austeilen/a.txt"), "a");
    EXPECT_EQ(StoredClasses(), (std::vector<std::string>{"neu", "6b"}));
    TKemXml reader;
    ASSERT_TRUE(reader.GetSchule("S"));
    ASSERT_TRUE(reader.SelectKlasse("6b"));
    EXPECT_TRUE(reader.FindMember("AnnaMeier"));
}

// A name whose folder cannot be made is refused, saying why, instead of a
// class without a folder.
TEST_F(ConfigClassesPageTest, ANameTooLongForAFolderIsRefusedWithTheReason) {
    OpenClasses({{"5a", {}, ""}});
    root().WriteFile("data/Schulen/s/5a/a.txt", "a");
    const std::string longName(300, 'k');
    // A 300-byte name exceeds the folder-name limit; both adding and renaming must show this
    // reason and store nothing.
    const std::string why = FolderProblemMessage(ClassDir(longName), {TFolderProblem::NameTooLong, 0});
    Type(F::ClassName, longName);
    controller->btnKlasseNewClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{why});
    EXPECT_EQ(view.focus.back().first, F::ClassName);
    Rename("5a", longName);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kSaveChangesQuestion, why}));
    // The refused rename leaves the old folder and its file in place.
    EXPECT_EQ(root().ReadFile("data/Schulen/s/5a/a.txt"), "a");
    EXPECT_EQ(StoredClasses(), std::vector<std::string>{"5a"});
}

TEST_F(ConfigClassesPageTest, ClassWithoutAFolderIsRenamed) {
    OpenClasses({{"5a", {}, ""}});
    // A class with no folder on disk is renamed without any folder message.
    Rename("5a", "5b");
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSaveChangesQuestion});
    EXPECT_EQ(StoredClasses(), std::vector<std::string>{"5b"});
}

TEST_F(ConfigClassesPageTest, SameNameOnlyWritesTheInformation) {
    OpenClasses({{"5a", {}, ""}});
    Type(F::ClassMemo, "Raum 12");
    boxes().Answer(kIdYes);
    controller->btnKlasseSaveClick();
    // Saving with the same name writes only the information and clears the page's edited state.
    EXPECT_FALSE(page(P::Classes).edited);
    TKemXml reader;
    ASSERT_TRUE(reader.GetSchule("S"));
    EXPECT_EQ(reader.FindKlasse("5a").GetInfo(), "Raum 12");
}

// Of two classes of one name each entry is its own class: deleting one
// keeps the other and the folder they share; deleting the last takes the
// folder, and the question says how many files go with it.
TEST_F(ConfigClassesPageTest, DeleteRemovesTheChosenClassAndItsFolderOnceNoClassUsesIt) {
    // Two entries named "5a" share one folder; the second carries its own Info element, so the
    // memo tells them apart.
    OpenClasses({{"5a", {}, ""}, {"5a", {}, "            <Info>zweite</Info>\r\n"}, {"6b", {}, ""}});
    root().WriteFile("data/Schulen/s/5a/Austeilen/a.txt", "a");
    root().WriteFile("data/Schulen/s/5a/Einsammeln/Anna/b.txt", "b");
    Click(P::Classes, "5a");
    boxes().Answer(kIdYes);
    controller->btnKlasseDeleteClick();
    // While the second "5a" still uses the folder, the question has no part about files and the
    // folder stays.
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kClassBegin + std::string("5a") + kDeleteQuestionEnd});
    EXPECT_EQ(root().ReadFile("data/Schulen/s/5a/Austeilen/a.txt"), "a");
    EXPECT_EQ(StoredClasses(), (std::vector<std::string>{"5a", "6b"}));
    EXPECT_EQ(items(P::Classes), (std::vector<std::string>{"5a", "6b"}));
    Click(P::Classes, "5a");
    EXPECT_EQ(field(F::ClassMemo), "zweite");
    boxes().Answer(kIdYes);
    controller->btnKlasseDeleteClick();
    // For the last user of the folder, the question adds the number of files to be deleted, here 2
    // (a.txt and b.txt), and the folder path.
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kClassBegin + std::string("5a") + kDeleteQuestionEnd + "\r\n" +
                                                    kDeletesFilesBegin + "2" + kDeletesFilesMiddle + ClassDir("5a") +
                                                    kDeletesFilesEnd});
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
    // The school file cannot be written, so after the question, which counts the one file, comes a
    // message that the class could not be deleted; the file, the folder and the list stay as
    // before.
    WithFullDisk([&] { controller->btnKlasseDeleteClick(); });
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{DeleteClassQuestion("5a", ClassDir("5a"), 1),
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
    // Both a change of information only and a rename fail the same way when the file cannot be
    // written: the folder is not moved and the memo shows the stored, empty value again.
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
    // "5a/b" and "5a:b" both map to "5a_b", so deleting one keeps the folder for the other.
    OpenClasses({{"5a/b", {}, ""}, {"5a:b", {}, ""}});
    root().WriteFile("data/Schulen/s/5a_b/Austeilen/a.txt", "a");
    Click(P::Classes, "5a/b");
    boxes().Answer(kIdYes);
    controller->btnKlasseDeleteClick();
    EXPECT_EQ(root().ReadFile("data/Schulen/s/5a_b/Austeilen/a.txt"), "a");
    EXPECT_EQ(StoredClasses(), std::vector<std::string>{"5a:b"});
}

TEST_F(ConfigClassesPageTest, StoredNameWithStrayBlanksIsShownNormalisedAndStillFound) {
    // The stored name "5a " is shown trimmed, and saving the page writes the trimmed name.
    OpenClasses({{"5a ", {}, ""}});
    EXPECT_EQ(items(P::Classes), std::vector<std::string>{"5a"});
    EXPECT_EQ(field(F::ClassName), "5a");
    Type(F::ClassMemo, "x");
    boxes().Answer(kIdYes);
    controller->btnKlasseSaveClick();
    EXPECT_EQ(StoredClasses(), std::vector<std::string>{"5a"});
}

// What becomes of the files and folders on disk when classes are added,
// renamed, changed or deleted in school files that an administrator may
// have: two schools in one file, a school without a name, names that differ
// only in case or by stray blanks, a school folder or a class folder that is
// a link. No class but the one chosen loses, moves or is parted from its
// folder, and nothing is made, moved or deleted through a link.
TEST_F(ConfigClassesPageTest, FoldersOfOtherClassesStayWhateverTheSchoolFileHolds) {
    enum class Act { Add, Rename, Memo, Delete };
    enum class Layout { Plain, LinkedSchool, LinkedClass };
    const std::string s = "data/Schulen/s/";
    const std::string out = "draussen/";
    // Expected message texts, built from the class folder of the typed or chosen name.
    const auto taken = [&](const std::string& folder) { return FolderTakenMessage(ClassDir(folder)); };
    const auto throughLink = [&](const std::string& folder) {
        return FolderProblemMessage(ClassDir(folder), {TFolderProblem::ThroughLink, 0});
    };
    const auto question = [&](const std::string& name, int files) {
        return DeleteClassQuestion(name, ClassDir(name), files);
    };
    const std::string save = kSaveChangesQuestion;
    struct Case {
        const char* what;
        Layout layout;
        std::vector<SchoolSpec> file;
        std::vector<std::string> files;  // below the root, made first
        const char* school;
        Act act;
        int entry;         // the class chosen, as the list shows it
        const char* name;  // typed for Add and Rename
        std::vector<int> answers;
        std::vector<std::string> boxes;
        std::vector<std::string> kept;  // files below the root
        std::vector<std::string> gone;  // paths below the root
        std::vector<std::string> stored;
    };
    // Two schools in one file, each with a "5a"; they share the folder "5a" because both sit in
    // "s".
    const std::vector<SchoolSpec> shared = {{"Nord", {"5a", "7b"}}, {"Ost", {"5a", "6c"}}};
    // A school without a name still claims the folder of its "5a".
    const std::vector<SchoolSpec> nameless = {{"Nord", {"7b"}}, {nullptr, {"5a"}}};
    // The entry index follows the list order, not the file order: with "5a" and "5A", entry 0 is
    // "5A", so deleting it takes the folder "5A" with its one file and keeps "5a". In the linked
    // cases the folder work is refused; the linked-school deletion still removes the class from
    // the file, while its files stay.
    const Case cases[] = {
        {"shared file: another school's class is not added", Layout::Plain, shared, {s + "6c/Einsammeln/ost.txt"},
         "Nord", Act::Add, 0, "6c", {}, {taken("6c")}, {s + "6c/Einsammeln/ost.txt"}, {}, {"5a", "7b"}},
        {"shared file: no rename onto another school's class", Layout::Plain, shared,
         {s + "6c/Einsammeln/ost.txt", s + "7b/nord.txt"}, "Nord", Act::Rename, 1, "6c", {kIdYes},
         {save, taken("6c")}, {s + "6c/Einsammeln/ost.txt", s + "7b/nord.txt"}, {}, {"5a", "7b"}},
        {"shared file: a shared folder stays on a rename", Layout::Plain, shared, {s + "5a/Einsammeln/ost.txt"},
         "Nord", Act::Rename, 0, "5b", {kIdYes}, {save}, {s + "5a/Einsammeln/ost.txt"}, {s + "5b"}, {"5b", "7b"}},
        {"shared file: a shared folder stays on a deletion", Layout::Plain, shared, {s + "5a/Einsammeln/ost.txt"},
         "Nord", Act::Delete, 0, "", {kIdYes}, {question("5a", 0)}, {s + "5a/Einsammeln/ost.txt"}, {}, {"7b"}},
        {"nameless school: its class is not added", Layout::Plain, nameless, {s + "5a/x.txt"}, "Nord", Act::Add, 0,
         "5a", {}, {taken("5a")}, {s + "5a/x.txt"}, {}, {"7b"}},
        {"nameless school: no rename onto its class", Layout::Plain, nameless, {s + "5a/x.txt", s + "7b/y.txt"},
         "Nord", Act::Rename, 0, "5a", {kIdYes}, {save, taken("5a")}, {s + "5a/x.txt", s + "7b/y.txt"}, {}, {"7b"}},
        {"case only: each entry deletes its own class", Layout::Plain, {{"S", {"5a", "5A"}}},
         {s + "5A/a.txt", s + "5a/b.txt"}, "S", Act::Delete, 0, "", {kIdYes}, {question("5A", 1)}, {s + "5a/b.txt"},
         {s + "5A"}, {"5a"}},
        {"case only: no rename onto the other", Layout::Plain, {{"S", {"5a", "5A"}}}, {s + "5A/a.txt", s + "5a/b.txt"},
         "S", Act::Rename, 0, "5a", {kIdYes}, {save, AlreadyThere("5a")}, {s + "5A/a.txt", s + "5a/b.txt"}, {},
         {"5a", "5A"}},
        {"case only: a rename to the own name in other case", Layout::Plain, {{"S", {"5A", "6b"}}}, {s + "5A/a.txt"},
         "S", Act::Rename, 0, "5a", {kIdYes}, {save}, {s + "5a/a.txt"}, {s + "5A"}, {"5a", "6b"}},
        {"stray blanks: the folder follows the normalised name", Layout::Plain, {{"S", {"5a ", "6b"}}},
         {s + "5a /a.txt"}, "S", Act::Memo, 0, "", {kIdYes}, {save}, {s + "5a/a.txt"}, {s + "5a "}, {"5a", "6b"}},
        {"stray blanks beside the normalised name: the name stays", Layout::Plain, {{"S", {"5a ", "5a"}}},
         {s + "5a /a.txt", s + "5a/b.txt"}, "S", Act::Memo, 0, "", {kIdYes}, {save}, {s + "5a /a.txt", s + "5a/b.txt"},
         {}, {"5a ", "5a"}},
        {"stray blanks: a rename takes the folder along", Layout::Plain, {{"S", {" 5a"}}}, {s + " 5a/a.txt"}, "S",
         Act::Rename, 0, "5b", {kIdYes}, {save}, {s + "5b/a.txt"}, {s + " 5a"}, {"5b"}},
        {"linked school folder: no folder made through it", Layout::LinkedSchool, {{"S", {"5a"}}}, {out + "5a/x.txt"},
         "S", Act::Add, 0, "6b", {}, {throughLink("6b")}, {out + "5a/x.txt"}, {out + "6b"}, {"5a"}},
        {"linked school folder: nothing renamed through it", Layout::LinkedSchool, {{"S", {"5a"}}}, {out + "5a/x.txt"},
         "S", Act::Rename, 0, "5b", {kIdYes}, {save, throughLink("5b")}, {out + "5a/x.txt"}, {out + "5b"}, {"5a"}},
        {"linked school folder: nothing deleted through it", Layout::LinkedSchool, {{"S", {"5a"}}}, {out + "5a/x.txt"},
         "S", Act::Delete, 0, "", {kIdYes},
         {question("5a", 0), kFolderBegin + ClassDir("5a") + kCouldNotDeleteEnd + "\r\n" + kWhyThroughLink},
         {out + "5a/x.txt"}, {}, {}},
        {"linked class folder: its target stays", Layout::LinkedClass, {{"S", {"5a", "6b"}}}, {out + "x.txt"}, "S",
         Act::Delete, 0, "", {kIdYes},
         {question("5a", 0), kFolderBegin + ClassDir("5a") + kCouldNotDeleteEnd + "\r\n" + kWhyThroughLink},
         {out + "x.txt"}, {}, {"6b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from empty schools and outside folders, so no file or link of an
        // earlier case remains.
        std::filesystem::remove_all(SchulenDir());
        std::filesystem::remove_all(root().Path("draussen"));
        root().MakeFolder("data/Schulen");
        root().MakeFolder("draussen");
        // Each file holds the case's own description, which the kept-file checks read back.
        for (const std::string& file : c.files)
            root().WriteFile(file, c.what);
        // For a linked school, the school file lies in the outside folder and "s" is a link to it.
        if (c.layout == Layout::LinkedSchool) {
            root().WriteFile(out + "Schule.xml", SchoolsFile(c.file));
            std::filesystem::create_directory_symlink(root().Path("draussen"), SchulenDir() + "/s");
        } else {
            AddSchoolFile("s", SchoolsFile(c.file));
        }
        // For a linked class, "s/5a" is a link to the outside folder, so deleting "5a" must not
        // reach that folder's files.
        if (c.layout == Layout::LinkedClass)
            std::filesystem::create_directory_symlink(root().Path("draussen"), SchulenDir() + "/s/5a");
        Start();
        OpenSchool(c.school);
        controller->ListClicked(P::Classes, c.entry);
        // Answers are queued before the action, in the order its questions appear.
        for (int answer : c.answers)
            boxes().Answer(answer);
        switch (c.act) {
        case Act::Add:
            Type(F::ClassName, c.name);
            controller->btnKlasseNewClick();
            break;
        case Act::Rename:
            Type(F::ClassName, c.name);
            controller->btnKlasseSaveClick();
            break;
        case Act::Memo:
            Type(F::ClassMemo, "neu");
            controller->btnKlasseSaveClick();
            break;
        case Act::Delete:
            controller->btnKlasseDeleteClick();
            break;
        }
        EXPECT_EQ(TakeBoxes(), c.boxes);
        for (const std::string& file : c.kept)
            EXPECT_EQ(Read(root().Path(file)), c.what) << file;
        for (const std::string& path : c.gone)
            EXPECT_FALSE(Exists(root().Path(path))) << path;
        EXPECT_EQ(StoredClassesOf(c.school), c.stored);
        // Whatever was done, the school folder link stays a link, and no link is made in the plain
        // layouts.
        EXPECT_EQ(std::filesystem::is_symlink(SchulenDir() + "/s"), c.layout == Layout::LinkedSchool);
    }
}

}  // namespace
