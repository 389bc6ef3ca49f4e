// The schools page: adding, renaming and deleting schools and their folders.

#include "configeditor/mainwindow/ConfigController.h"

#include "configeditor/mainwindow/ConfigTexts.h"
#include "configeditor/mainwindow/FolderMessages.h"
#include "tests/configeditor/mainwindow/ConfigControllerFixture.h"
#include "tests/support/BoxHook.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using orvtest::SchoolSpec;
using P = TConfigPage;
using F = TConfigField;

// The tests drive the controller as a user would: they pick a list entry, type into fields, queue
// answers to message boxes and click a button, then compare the boxes that were shown, the page
// state and the files on disk.
class ConfigSchoolsPageTest : public orvtest::ConfigControllerFixture {
protected:
    // Queues "Ja" for the save question before clicking Save, so the rename goes ahead unless the
    // controller refuses it. Any answer queued before the call is used first, and this "Ja" comes
    // after it. Tests whose second answer differs from "Ja" spell the steps out instead.
    void Rename(const std::string& school, const std::string& newName) {
        Click(P::Schools, school);
        Type(F::SchoolName, newName);
        boxes().Answer(kIdYes);  // "Änderungen speichern ?"
        controller->btnSchuleSaveClick();
    }
    // The refusal text carries the name as it was typed, not as the existing school spells it:
    // "SCHULE a" yields kSchoolBegin + "SCHULE a" + kExistsEnd, although the list holds "Schule
    // A".
    static std::string AlreadyThere(const std::string& name) { return kSchoolBegin + name + kExistsEnd; }
};

TEST_F(ConfigSchoolsPageTest, AddMakesFolderAndFileAndShowsTheNewSchool) {
    AddSchool("a", "Alte Schule", {});
    Start();
    Type(F::SchoolName, "Neue Schule");
    Type(F::SchoolMemo, "Zeile 1\nZeile 2");
    // No answer is queued because the test expects an add to show no box at all, neither a
    // question nor a refusal.
    controller->btnSchuleNewClick();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(items(P::Schools), (std::vector<std::string>{"Alte Schule", "Neue Schule"}));
    EXPECT_EQ(selected(P::Schools), "Neue Schule");
    // After a successful add the page counts as saved, so leaving it would not ask about unsaved
    // changes.
    EXPECT_FALSE(page(P::Schools).edited);
    const std::string file = SchulenDir() + "/Neue Schule/Schule.xml";
    ASSERT_TRUE(Exists(file));
    // A new reader reads the files again, so the memo check shows that both lines and the newline
    // between them reached Schule.xml, not only the page.
    TKemXml reader;
    IXMLSchuleType school = reader.GetSchule("Neue Schule");
    ASSERT_TRUE(school);
    EXPECT_EQ(school.GetInfo(), "Zeile 1\nZeile 2");
}

// Another school's name in other case is refused; the school's own name in
// other case is its rename.
TEST_F(ConfigSchoolsPageTest, NamesDifferingOnlyInCaseAreRefusedUnlessItIsTheSchoolsOwn) {
    AddSchool("a", "Schule A", {});
    AddSchool("b", "Schule B", {});
    Start();
    // "SCHULE a" matches "Schule A" only when case is ignored, so it is refused as a duplicate.
    // Focus goes back to the name field, as the next check shows.
    Type(F::SchoolName, "SCHULE a");
    controller->btnSchuleNewClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{AlreadyThere("SCHULE a")});
    EXPECT_EQ(view.focus.back().first, F::SchoolName);
    // Renaming B to A's name in another case is refused after the save question has been answered.
    Rename("Schule B", "schule a");
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kSaveChangesQuestion, AlreadyThere("schule a")}));
    EXPECT_EQ(field(F::SchoolName), "schule a");  // the edit keeps what was typed
    EXPECT_EQ(items(P::Schools), (std::vector<std::string>{"Schule A", "Schule B"}));
    // B's own name in another case is not a clash: the new spelling is listed, and the school's
    // folder is then found under the new name.
    Rename("Schule B", "schule b");
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSaveChangesQuestion});
    EXPECT_EQ(items(P::Schools), (std::vector<std::string>{"Schule A", "schule b"}));
    EXPECT_TRUE(Exists(SchulenDir() + "/schule b/Schule.xml"));
}

TEST_F(ConfigSchoolsPageTest, SchoolWhoseFolderHoldsAnotherSchoolsFileIsNotCreated) {
    // The school name holds a slash, and its folder is "Schule A_B". The returned path is the
    // school file, which is read back to prove it is untouched.
    const std::string first = AddSchool("Schule A_B", "Schule A/B", {{"5a", {{"Anna", "Meier"}}, ""}});
    const std::string before = Read(first);
    Start();
    // "Schule A:B" leads to the same folder name "Schule A_B". That folder already holds another
    // school's file, so the add is refused with the folder-taken message instead of overwriting
    // it.
    Type(F::SchoolName, "Schule A:B");
    controller->btnSchuleNewClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{FolderTakenMessage(SchulenDir() + "/Schule A_B")});
    EXPECT_EQ(Read(first), before);
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Schule A/B"});
}

TEST_F(ConfigSchoolsPageTest, ChangeAsksFirstAndNoKeepsEverything) {
    const std::string file = AddSchool("alt", "Alt", {});
    const std::string before = Read(file);
    Start();
    Type(F::SchoolName, "Neu");
    // No answer is queued, and the test expects that to mean "not saved": the file keeps its bytes
    // and the page stays edited, so the typed name is not lost.
    controller->btnSchuleSaveClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kSaveChangesQuestion});
    EXPECT_EQ(Read(file), before);
    EXPECT_TRUE(page(P::Schools).edited);
}

TEST_F(ConfigSchoolsPageTest, RenameMovesTheFolderWithItsFiles) {
    AddSchool("Alt", "Alt", {{"5a", {}, ""}});
    // A file in a class subfolder shows that the rename moves the whole folder tree, not just
    // Schule.xml.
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
    // Both names map to the folder "Schule A_B", so there is nothing to move. Only the name inside
    // the school file changes, and the class folder stays where it was.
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
    // "X/Y" maps to "X_Y", which is school "Andere"'s folder. The rename is refused after the save
    // question, and neither folder nor file moves.
    Rename("Alt", "X/Y");
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kSaveChangesQuestion, FolderTakenMessage(SchulenDir() + "/X_Y")}));
    EXPECT_EQ(root().ReadFile("data/Schulen/X_Y/7b/Austeilen/blatt.txt"), "x");
    EXPECT_TRUE(Exists(SchulenDir() + "/Alt/Schule.xml"));
    EXPECT_EQ(items(P::Schools), (std::vector<std::string>{"Alt", "Andere"}));
}

TEST_F(ConfigSchoolsPageTest, RenameOntoAnOrphanFolderAsksBeforeDeletingIt) {
    struct Case {
        int answer;
        bool renamed;
    };
    // With "Nein" there are three boxes and nothing changes. With "Ja" the orphan folder is
    // deleted and Alt's folder takes its place.
    for (const Case c : {Case{kIdNo, false}, Case{kIdYes, true}}) {
        // Each round starts from an empty schools folder, so the first round's outcome cannot leak
        // into the second.
        std::filesystem::remove_all(SchulenDir());
        AddSchool("Alt", "Alt", {});
        root().WriteFile("data/Schulen/Neu/alt.txt", "verwaist");
        Start();
        Click(P::Schools, "Alt");
        Type(F::SchoolName, "Neu");
        // The order matters: the first answer is for the save question, the second for the
        // question about the existing folder "Neu". That is why Rename is not used here.
        boxes().Answer(kIdYes);
        boxes().Answer(c.answer);
        controller->btnSchuleSaveClick();
        std::vector<std::string> expected = {kSaveChangesQuestion,
                                             kFolderBegin + SchulenDir() + "/Neu" + kFolderExistsEnd};
        if (!c.renamed)
            expected.push_back(kSchoolBegin + std::string("Alt") + kCouldNotChangeEnd);
        EXPECT_EQ(TakeBoxes(), expected);
        // After "Ja", alt.txt is gone: the orphan folder is deleted, not merged with the moved
        // one.
        EXPECT_EQ(Exists(SchulenDir() + "/Neu/alt.txt"), !c.renamed);
        EXPECT_EQ(Exists(SchulenDir() + "/Alt"), !c.renamed);
        EXPECT_EQ(items(P::Schools), std::vector<std::string>{c.renamed ? "Neu" : "Alt"});
    }
}

// The console saves the school file while the question about an orphan
// folder is open (a student taken into a class): the rename is made to the
// file as it is then, and the console's change stays.
TEST_F(ConfigSchoolsPageTest, RenameKeepsWhatAnotherProgramSavedWhileTheFolderQuestionWasOpen) {
    AddSchool("Alt", "Alt", {{"5a", {}, ""}});
    root().WriteFile("data/Schulen/Neu/alt.txt", "verwaist");
    Start();
    // The hook runs when the folder question is shown. It rewrites Alt's file as another program
    // would, with a student added to 5a, while the controller is still waiting for the answer.
    orvtest::BoxHook console(kFolderBegin + SchulenDir() + "/Neu" + kFolderExistsEnd,
                             [&] { AddSchool("Alt", "Alt", {{"5a", {{"Anna", "Meier"}}, ""}}); });
    // This "Ja" answers the save question and Rename's own "Ja" answers the folder question. Both
    // are "Ja", so their order does not matter.
    boxes().Answer(kIdYes);
    Rename("Alt", "Neu");
    EXPECT_TRUE(console.Ran());
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Neu"});
    TKemXml reader;
    ASSERT_TRUE(reader.GetSchule("Neu"));
    ASSERT_TRUE(reader.SelectKlasse("5a"));
    // The new student is still in the renamed school's file. So the rename read the school file
    // after the question, not before it, and the other program's change stays.
    EXPECT_TRUE(reader.FindMember("AnnaMeier"));
}

// A folder holding a school file that the list does not show (one whose
// only school has no name, or one that cannot be read) is another school's:
// a rename does not offer to delete it, as an add does not make a school there.
TEST_F(ConfigSchoolsPageTest, RenameOntoAFolderWithAnUnlistedSchoolFileIsRefused) {
    struct Case {
        const char* what;
        std::string file;
    };
    // The first case holds one school with no name attribute and a class 5a; the second is cut off
    // mid-element and cannot be parsed. Neither shows up in the list.
    const Case cases[] = {
        {"only a school without a name", SchoolsFile({{nullptr, {"5a"}}})},
        {"unreadable", "<Root><Data><Schulen><Schule name=\"Kaputt\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(SchulenDir());
        AddSchool("Alt", "Alt", {});
        AddSchoolFile("Neu", c.file);
        root().WriteFile("data/Schulen/Neu/5a/Einsammeln/arbeit.txt", "a");
        Start();
        // "Ja" to every question, the offer to delete the folder included.
        boxes().Answer(kIdYes);
        Rename("Alt", "Neu");
        // Only the save question and the folder-taken message appear: no offer to delete the
        // folder is made, although every question would be answered "Ja".
        EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kSaveChangesQuestion, FolderTakenMessage(SchulenDir() + "/Neu")}));
        // The other school file keeps its exact bytes and the class folder keeps its files.
        EXPECT_EQ(Read(SchulenDir() + "/Neu/Schule.xml"), c.file);
        EXPECT_EQ(root().ReadFile("data/Schulen/Neu/5a/Einsammeln/arbeit.txt"), "a");
        EXPECT_TRUE(Exists(SchulenDir() + "/Alt/Schule.xml"));
        EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Alt"});
    }
}

TEST_F(ConfigSchoolsPageTest, AChangeThatCannotBeWrittenIsReportedAndNotKept) {
    struct Case {
        const char* what;
        const char* newName;
    };
    // In the first case only the memo changes, in the second the name changes too. Both must fail
    // the same way when nothing can be written.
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
        // Writes fail only while the Save click runs; setup and the checks after it use the disk
        // normally.
        WithFullDisk([&] { controller->btnSchuleSaveClick(); });
        EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kSaveChangesQuestion,
                                                         kSchoolBegin + std::string("Alt") + kCouldNotChangeEnd}));
        // A failed write leaves the old file byte for byte, and no new folder is left behind.
        EXPECT_EQ(Read(file), before);
        EXPECT_FALSE(Exists(SchulenDir() + "/Neu"));
        EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Alt"});
        EXPECT_EQ(field(F::SchoolName), "Alt");
        EXPECT_EQ(field(F::SchoolMemo), "");
    }
}

// A name too long for a folder is refused before anything changes, and
// the box says why.
TEST_F(ConfigSchoolsPageTest, ANameTooLongForAFolderIsRefusedWithTheReason) {
    AddSchool("Alt", "Alt", {});
    Start();
    // 300 characters are more than a single folder name may hold.
    const std::string longName(300, 'n');
    const std::string why = FolderProblemMessage(SchulenDir() + "/" + longName, {TFolderProblem::NameTooLong, 0});
    // The reason appears after a CRLF line break at the end of the box text.
    EXPECT_NE(why.find("\r\n" + std::string(kWhyNameTooLong)), std::string::npos);
    // The rename is asked about first and refused afterwards. The add below is refused without a
    // question.
    Rename("Alt", longName);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{kSaveChangesQuestion, why}));
    Type(F::SchoolName, longName);
    controller->btnSchuleNewClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{why});
    // A new reader shows that the disk still holds exactly one school, "Alt", in its old folder.
    TKemXml reader;
    EXPECT_TRUE(reader.GetSchule("Alt"));
    EXPECT_EQ(reader.GetSchuleDirByName("Alt"), SchulenDir() + "/Alt");
    EXPECT_EQ(reader.GetSchuleCount(), 1);
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Alt"});
}

TEST_F(ConfigSchoolsPageTest, DeleteAsksThenRemovesTheSchoolAndItsFolder) {
    AddSchool("a", "A", {{"5a", {}, ""}});
    AddSchool("b", "B", {});
    Start();
    Click(P::Schools, "A");
    // No answer is queued, so the first click only asks. The folder is still there afterwards, and
    // the second click, answered "Ja", deletes it.
    controller->btnSchuleDeleteClick();
    // The school's own file goes with its folder.
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{DeleteSchoolQuestion("A", SchulenDir() + "/a", 1)});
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
    // Only the list afterwards is checked: it shows just the remaining school.
    controller->btnSchuleDeleteClick();
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"B"});
}

TEST_F(ConfigSchoolsPageTest, ASchoolThatCannotBeRemovedFromASharedFileStays) {
    // Both schools live in one file. Deleting one must rewrite the file instead of removing the
    // folder.
    const std::string file = AddSchoolFile("zwei", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root><Data><Schulen>"
                                                   "<Schule name=\"Nord\"/><Schule name=\"Ost\"/>"
                                                   "</Schulen></Data></Root>\r\n");
    const std::string before = Read(file);
    Start();
    Click(P::Schools, "Nord");
    boxes().Answer(kIdYes);
    // Rewriting the shared file fails, so the second box reports that the delete failed, the file
    // keeps its bytes and both schools stay listed.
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
    // A file under Ost's class folder shows that the shared folder is not removed with Nord.
    root().WriteFile("data/Schulen/zwei/6b/Austeilen/blatt.txt", "x");
    Start();
    Click(P::Schools, "Nord");
    boxes().Answer(kIdYes);
    controller->btnSchuleDeleteClick();
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Ost"});
    EXPECT_EQ(root().ReadFile("data/Schulen/zwei/6b/Austeilen/blatt.txt"), "x");
    // The shared file is rewritten without Nord's element, while Ost stays in it.
    EXPECT_EQ(Read(SchulenDir() + "/zwei/Schule.xml").find("Nord"), std::string::npos);
}

TEST_F(ConfigSchoolsPageTest, DeleteNeverFollowsALinkedSchoolFolder) {
    root().WriteFile("draussen/Schule.xml", orvtest::MakeSchoolFileBytes("Verlinkt", {}));
    root().WriteFile("draussen/wichtig.txt", "x");
    // The schools folder holds a link to a folder outside it that has its own school file, so
    // "Verlinkt" is listed.
    std::filesystem::create_directory_symlink(root().Path("draussen"), SchulenDir() + "/link");
    Start();
    ASSERT_EQ(items(P::Schools), std::vector<std::string>{"Verlinkt"});
    boxes().Answer(kIdYes);
    controller->btnSchuleDeleteClick();
    // The file behind the link survives a confirmed delete. The boxes are not checked here.
    EXPECT_EQ(root().ReadFile("draussen/wichtig.txt"), "x");
}

TEST_F(ConfigSchoolsPageTest, DotNamesStayInsideTheSchoolsFolder) {
    Start();
    // ".." becomes the folder "__", inside the schools folder and not its parent.
    Type(F::SchoolName, "..");
    controller->btnSchuleNewClick();
    EXPECT_TRUE(Exists(SchulenDir() + "/__/Schule.xml"));
    boxes().Answer(kIdYes);
    // The school just added is the selected one, as the add test shows, so this deletes "__" only,
    // not the schools folder or the settings file beside it.
    controller->btnSchuleDeleteClick();
    EXPECT_FALSE(Exists(SchulenDir() + "/__"));
    EXPECT_TRUE(Exists(SchulenDir()));
    EXPECT_TRUE(Exists(EditorSettingsPath()));
}

// What becomes of the files and folders on disk when schools are renamed,
// changed, deleted or added beside school files that an administrator may
// have: two schools in one file, a school without a name, names that differ
// only in case or by stray blanks, a school folder that is a link. No school
// but the one chosen loses or moves its folder, and nothing is written,
// moved or deleted through a link.
TEST_F(ConfigSchoolsPageTest, FoldersOfOtherSchoolsStayWhateverTheSchoolFilesHold) {
    enum class Act { Add, Rename, Memo, Delete };
    enum class Layout { Plain, Linked };
    const std::string d = "data/Schulen/";
    const std::string save = kSaveChangesQuestion;
    // Builds the plain delete question for a school that does not share a folder name with another
    // entry in another case. For that situation the table uses DeleteSchoolQuestion.
    const auto question = [](const std::string& name) { return kSchoolBegin + name + kDeleteQuestionEnd; };
    struct Folder {
        std::string folder;
        std::vector<SchoolSpec> schools;
    };
    struct Case {
        const char* what;
        Layout layout;
        std::vector<Folder> folders;
        std::vector<std::string> files;  // below the root, made first
        int entry;                       // the school chosen, as the list shows it
        const char* shown;               // its name as the page then shows it
        Act act;
        const char* name;                // typed for Add and Rename
        std::vector<int> answers;
        std::vector<std::string> boxes;
        std::vector<std::string> kept;   // files below the root
        std::vector<std::string> gone;   // paths below the root
        std::vector<std::string> listed;
    };
    // A single folder "zwei" holds Nord with class 5a and Ost with class 6b.
    const std::vector<Folder> shared = {{"zwei", {{"Nord", {"5a"}}, {"Ost", {"6b"}}}}};
    // A school without a name is not listed, yet its class folder 5a lives in the same folder as
    // Nord.
    const std::vector<Folder> nameless = {{"n", {{"Nord", {"7b"}}, {nullptr, {"5a"}}}}};
    // The two names differ only in case, and their folders are "a" and "b". The list puts "FOO" at
    // entry 0 and "Foo" at entry 1, as the cases show.
    const std::vector<Folder> caseOnly = {{"a", {{"Foo", {"5a"}}}}, {"b", {{"FOO", {"7b"}}}}};
    // The case "stray blanks" stores "Nord " but the page shows "Nord". Changing only the memo
    // must not move folder "n" to a folder named after the name.
    const Case cases[] = {
        {"shared file: deleting one school keeps the folder", Layout::Plain, shared, {d + "zwei/6b/x.txt"}, 0, "Nord",
         Act::Delete, "", {kIdYes}, {question("Nord")}, {d + "zwei/6b/x.txt", d + "zwei/Schule.xml"}, {}, {"Ost"}},
        {"shared file: a rename leaves the folder to both", Layout::Plain, shared, {d + "zwei/6b/x.txt"}, 0, "Nord",
         Act::Rename, "Nord2", {kIdYes}, {save}, {d + "zwei/6b/x.txt"}, {d + "Nord2"}, {"Nord2", "Ost"}},
        {"nameless school: deleting the named one keeps the folder", Layout::Plain, nameless, {d + "n/5a/x.txt"}, 0,
         "Nord", Act::Delete, "", {kIdYes}, {question("Nord")}, {d + "n/5a/x.txt", d + "n/Schule.xml"}, {}, {}},
        {"nameless school: a rename leaves the folder", Layout::Plain, nameless, {d + "n/5a/x.txt"}, 0, "Nord",
         Act::Rename, "Sued", {kIdYes}, {save}, {d + "n/5a/x.txt"}, {d + "Sued"}, {"Sued"}},
        {"case only: each entry deletes its own school", Layout::Plain, caseOnly, {d + "a/5a/x.txt", d + "b/7b/y.txt"},
         0, "FOO", Act::Delete, "", {kIdYes}, {DeleteSchoolQuestion("FOO", SchulenDir() + "/b", 2)},
         {d + "a/5a/x.txt"}, {d + "b"}, {"Foo"}},
        {"case only: a rename moves the school's own folder", Layout::Plain, caseOnly,
         {d + "a/5a/x.txt", d + "b/7b/y.txt"}, 1, "Foo", Act::Rename, "Bar", {kIdYes}, {save},
         {d + "Bar/5a/x.txt", d + "b/7b/y.txt"}, {d + "a"}, {"Bar", "FOO"}},
        {"stray blanks: a change of the information keeps the folder", Layout::Plain, {{"n", {{"Nord ", {"5a"}}}}},
         {d + "n/5a/x.txt"}, 0, "Nord", Act::Memo, "", {kIdYes}, {save}, {d + "n/5a/x.txt"}, {}, {"Nord"}},
        {"linked school folder: nothing deleted through it", Layout::Linked, {}, {"draussen/wichtig.txt"}, 0,
         "Verlinkt", Act::Delete, "", {kIdYes},
         {question("Verlinkt"), kSchoolBegin + std::string("Verlinkt") + kCouldNotDeleteEnd + "\r\n" + kWhyThroughLink},
         {"draussen/wichtig.txt", "draussen/Schule.xml"}, {}, {"Verlinkt"}},
        {"linked school folder: a rename moves nothing through it", Layout::Linked, {}, {"draussen/wichtig.txt"}, 0,
         "Verlinkt", Act::Rename, "Anders", {kIdYes}, {save}, {"draussen/wichtig.txt"}, {d + "Anders"}, {"Anders"}},
        {"a link in a new school's place: no file written through it", Layout::Linked, {}, {}, 0, "Verlinkt",
         Act::Add, "link", {}, {FolderTakenMessage(SchulenDir() + "/link")}, {"draussen/Schule.xml"}, {},
         {"Verlinkt"}},
        {"a link to an empty folder in a new school's place", Layout::Linked, {{"a", {{"A", {}}}}}, {}, 0, "A",
         Act::Add, "leer", {}, {FolderProblemMessage(SchulenDir() + "/leer", {TFolderProblem::ThroughLink, 0})}, {},
         {"leer/Schule.xml"}, {"A", "Verlinkt"}},
    };
    // Each case rebuilds everything: the schools folder, the link target "draussen" and the empty
    // folder "leer".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(SchulenDir());
        std::filesystem::remove_all(root().Path("draussen"));
        std::filesystem::remove_all(root().Path("leer"));
        root().MakeFolder("data/Schulen");
        // "leer" must exist and be empty so that the second link points at an empty folder.
        root().MakeFolder("leer");
        for (const Folder& folder : c.folders)
            AddSchoolFile(folder.folder, SchoolsFile(folder.schools));
        if (c.layout == Layout::Linked) {
            root().WriteFile("draussen/Schule.xml", SchoolsFile({{"Verlinkt", {"5a"}}}));
            // Every linked case gets both links, "link" to a folder holding a school file and
            // "leer" to an empty one.
            std::filesystem::create_directory_symlink(root().Path("draussen"), SchulenDir() + "/link");
            std::filesystem::create_directory_symlink(root().Path("leer"), SchulenDir() + "/leer");
        }
        for (const std::string& file : c.files)
            root().WriteFile(file, c.what);
        Start();
        // The school is picked by list position because two names can differ only in case. The
        // next check confirms which school was picked.
        controller->ListClicked(P::Schools, c.entry);
        EXPECT_EQ(field(F::SchoolName), c.shown);
        for (int answer : c.answers)
            boxes().Answer(answer);
        switch (c.act) {
        case Act::Add:
            Type(F::SchoolName, c.name);
            controller->btnSchuleNewClick();
            break;
        case Act::Rename:
            Type(F::SchoolName, c.name);
            controller->btnSchuleSaveClick();
            break;
        case Act::Memo:
            Type(F::SchoolMemo, "neu");
            controller->btnSchuleSaveClick();
            break;
        case Act::Delete:
            controller->btnSchuleDeleteClick();
            break;
        }
        EXPECT_EQ(TakeBoxes(), c.boxes);
        for (const std::string& file : c.kept)
            EXPECT_TRUE(Exists(root().Path(file))) << file;
        for (const std::string& file : c.files) {
            // Only kept files written at setup have known contents. Files that moved, such as
            // "Bar/5a/x.txt", are checked for existence only.
            if (std::find(c.kept.begin(), c.kept.end(), file) != c.kept.end()) {
                EXPECT_EQ(Read(root().Path(file)), c.what) << file;
            }
        }
        for (const std::string& path : c.gone)
            EXPECT_FALSE(Exists(root().Path(path))) << path;
        TKemXml reader;
        std::vector<std::string> listed;
        // The names come from a new reader in its own order, so the check covers what is on disk,
        // not what the page shows.
        for (int i = 0; i < reader.GetSchuleCount(); ++i)
            listed.push_back(reader.GetSchuleName(i));
        EXPECT_EQ(listed, c.listed);
        if (c.layout == Layout::Linked) {
            // Whatever the action, the link itself is still a link and has not been replaced by a
            // real folder.
            EXPECT_TRUE(std::filesystem::is_symlink(SchulenDir() + "/link"));
        }
    }
}

}  // namespace
