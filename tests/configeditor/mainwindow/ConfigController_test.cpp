// The rules every page shares: the start, the selection, the edited state,
// the buttons, the checks of the names, the Enter keys, the navigation and
// "Beenden".

#include "configeditor/mainwindow/ConfigController.h"

#include "configeditor/mainwindow/ConfigTexts.h"
#include "configeditor/startup/FileVersion.h"
#include "schooldata/ConfigFiles.h"
#include "tests/configeditor/mainwindow/ConfigControllerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

using orvtest::ClassSpec;
using P = TConfigPage;
using F = TConfigField;

// An empty subclass that gives these tests their own suite name over the shared fixture.
class ConfigControllerTest : public orvtest::ConfigControllerFixture {};

// The folder names b, a and c are given out of order, so the list order can only come from the
// school names themselves.
TEST_F(ConfigControllerTest, DeferredStartShowsTheSortedSchoolsOnceAndTheCaptionNamesTheFolder) {
    AddSchool("b", "Zeppelin-Schule", {});
    AddSchool("a", "Ährental", {});
    AddSchool("c", "albert  schule", {});
    controller = std::make_unique<TConfigController>(view);
    // OnShow returns true only on the first showing; the second call stands for a restore and
    // returns false, so the start-up is not scheduled twice.
    EXPECT_TRUE(controller->OnShow());
    EXPECT_FALSE(controller->OnShow());  // shown again after a restore
    // The deferred start-up sets the caption to the version text and the data folder, loads the
    // settings and opens the schools page.
    controller->TimerStartTimer();
    EXPECT_EQ(shown().caption, "JOL Konfiguration " + glbVersionText + " - " + SchulenDir());
    EXPECT_EQ(glbVersionText, VersionText(ModuleVersionOf()));
    EXPECT_EQ(shown().page, P::Schools);
    // The list is sorted by name, with Ä compared as A and case ignored, and the double space in
    // "albert  schule" is collapsed to one.
    EXPECT_EQ(items(P::Schools), (std::vector<std::string>{"Ährental", "albert schule", "Zeppelin-Schule"}));
    EXPECT_EQ(selected(P::Schools), "Ährental");
    EXPECT_EQ(field(F::SchoolName), "Ährental");
    EXPECT_EQ(view.listFocus.back(), P::Schools);

    Click(P::Schools, "Zeppelin-Schule");
    // A second run of the timer changes nothing: the clicked selection stays, whereas a fresh
    // start-up would select the first entry again.
    controller->TimerStartTimer();  // runs once only
    EXPECT_EQ(selected(P::Schools), "Zeppelin-Schule");
    EXPECT_EQ(view.closed, 0);
}

// With no path switch in the arguments and an empty folder as the only removable root, the data
// folder is the one under the home folder.
TEST_F(ConfigControllerTest, WithoutPathSwitchTheHomeDataFolderIsUsedAndNamedInTheCaption) {
    root().MakeFolder("media");
    env().Set("ORV_REMOVABLE_ROOTS", root().Path("media"));
    SetProgramArguments("/opt/orv/OrvVandelK", {});
    controller = std::make_unique<TConfigController>(view);
    controller->TimerStartTimer();
    EXPECT_EQ(glbSchulenDir, Home() + "/ORV/Vandel/Schulen");
    EXPECT_EQ(shown().caption, "JOL Konfiguration " + glbVersionText + " - " + Home() + "/ORV/Vandel/Schulen");
    EXPECT_TRUE(std::filesystem::is_directory(glbSchulenDir));
    // The settings file is created beside the Schulen folder and is named after the program path
    // given in the arguments.
    EXPECT_TRUE(std::filesystem::exists(Home() + "/ORV/Vandel/OrvVandelK.xml"));
    EXPECT_EQ(view.closed, 0);
}

TEST_F(ConfigControllerTest, StartWithUnloadableSettingsClosesTheWindow) {
    // A folder sits where the settings file belongs, so the settings cannot be loaded; the
    // start-up reports this in a box and closes the window.
    root().WriteFile("data/OrvVandelK.xml/blocked", "a folder in the settings' place");
    controller = std::make_unique<TConfigController>(view);
    controller->TimerStartTimer();
    EXPECT_EQ(view.closed, 1);
    EXPECT_FALSE(TakeBoxes().empty());
}

TEST_F(ConfigControllerTest, SelectionFallsToTheFirstOrLastEntry) {
    AddSchool("a", "A", {});
    AddSchool("b", "B", {});
    Start();
    // Index 7 is past the end of two entries and selects the last one, while -1 selects the first.
    controller->ListClicked(P::Schools, 7);
    EXPECT_EQ(controller->SelectedSchoolName(), "B");
    controller->ListClicked(P::Schools, -1);
    EXPECT_EQ(controller->SelectedSchoolName(), "A");
}

TEST_F(ConfigControllerTest, EnabledButtonsFollowEditedStateAndEntries) {
    struct Case {
        P page;
        bool edited;
        bool empty;
        TConfigButtons expected;  // Löschen, Bearbeiten, Hinzufügen, Ändern, Verwerfen, Zurück
    };
    // Editing enables Hinzufügen, Ändern and Verwerfen and disables Bearbeiten and Zurück, and an
    // empty list disables Löschen and Bearbeiten. The students page never enables Bearbeiten, and
    // the schools page never enables Zurück.
    const Case cases[] = {
        {P::Schools, false, false, {true, true, false, false, false, false}},
        {P::Schools, true, false, {true, false, true, true, true, false}},
        {P::Schools, false, true, {false, false, false, false, false, false}},
        {P::Schools, true, true, {false, false, true, true, true, false}},
        {P::Classes, false, false, {true, true, false, false, false, true}},
        {P::Classes, true, false, {true, false, true, true, true, false}},
        {P::Classes, false, true, {false, false, false, false, false, true}},
        {P::Classes, true, true, {false, false, true, true, true, false}},
        {P::Students, false, false, {true, false, false, false, false, true}},
        {P::Students, true, false, {true, false, true, true, true, false}},
        {P::Students, false, true, {false, false, false, false, false, true}},
        {P::Students, true, true, {false, false, true, true, true, false}},
    };
    for (const Case& c : cases) {
        // The page value times four, plus the edited and empty bits in the two lowest places,
        // gives the four cases of a page four different trace numbers.
        SCOPED_TRACE(static_cast<int>(c.page) * 4 + c.edited + 2 * c.empty);
        // Each case starts from an empty data folder, so the entries of the previous case cannot
        // show up in its lists.
        std::filesystem::remove_all(SchulenDir());
        root().MakeFolder("data/Schulen");
        // The list of the case's page is empty or holds one entry.
        std::vector<orvtest::MemberSpec> members;
        // Only the case's own page is left empty; every level above keeps its one entry, because
        // OpenSchool and OpenClass must click it to get there.
        if (!(c.page == P::Students && c.empty))
            members.push_back({"Anna", "Meier"});
        std::vector<ClassSpec> classes;
        if (!(c.page == P::Classes && c.empty))
            classes.push_back({"K", members, ""});
        if (!(c.page == P::Schools && c.empty))
            AddSchool("s", "S", classes);
        Start();
        if (c.page != P::Schools)
            OpenSchool("S");
        if (c.page == P::Students)
            OpenClass("S", "K");
        const F name = c.page == P::Schools ? F::SchoolName : c.page == P::Classes ? F::ClassName : F::StudentName;
        if (c.edited)
            Type(name, "neu");
        // Typing into the page's name field is the only thing that marks the page edited here.
        EXPECT_EQ(page(c.page).edited, c.edited);
        EXPECT_EQ(page(c.page).buttons, c.expected);
    }
}

TEST_F(ConfigControllerTest, EditedStateEndsWhenAnEntryIsShownOrWritten) {
    AddSchool("a", "A", {});
    AddSchool("b", "B", {});
    Start();
    Type(F::SchoolMemo, "Notiz");
    EXPECT_TRUE(page(P::Schools).edited);
    Click(P::Schools, "B");
    EXPECT_FALSE(page(P::Schools).edited);
    Type(F::SchoolName, "Geändert");
    controller->btnSchuleCancelClick();
    EXPECT_FALSE(page(P::Schools).edited);
    EXPECT_EQ(field(F::SchoolName), "B");
}

TEST_F(ConfigControllerTest, EmptyNamesAreRefusedWithTheirMessageAndTheFocusOnTheEdit) {
    struct Case {
        P page;
        F field;
        void (TConfigController::*button)();
        const char* message;
    };
    // On the students page an opened class shows Meier, Anna, so clearing only the Vorname while
    // the Name is still Meier gets the Vorname message.
    const Case cases[] = {
        {P::Schools, F::SchoolName, &TConfigController::btnSchuleNewClick, kNeedSchoolName},
        {P::Schools, F::SchoolName, &TConfigController::btnSchuleSaveClick, kNeedSchoolName},
        {P::Classes, F::ClassName, &TConfigController::btnKlasseNewClick, kNeedClassName},
        {P::Classes, F::ClassName, &TConfigController::btnKlasseSaveClick, kNeedClassName},
        {P::Students, F::StudentName, &TConfigController::btnSchuelerNewClick, kNeedStudentName},
        {P::Students, F::StudentVorname, &TConfigController::btnSchuelerNewClick, kNeedStudentVorname},
        {P::Students, F::StudentVorname, &TConfigController::btnSchuelerSaveClick, kNeedStudentVorname},
    };
    AddSchool("s", "S", {{"K", {{"Anna", "Meier"}}, ""}});
    for (const Case& c : cases) {
        Start();
        if (c.page != P::Schools)
            OpenSchool("S");
        if (c.page == P::Students)
            OpenClass("S", "K");
        TakeBoxes();
        view.focus.clear();
        // Text made only of blanks and a tab becomes empty once it is normalised, so the check
        // refuses it and the field is shown empty.
        Type(c.field, "  \t ");
        (controller.get()->*c.button)();
        // Exactly one box appears, and it carries the message of the name that is missing.
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(field(c.field), "");
        ASSERT_FALSE(view.focus.empty());
        EXPECT_EQ(view.focus.back().first, c.field);
    }
    // None of the refused students reached the school file: it holds no Schueler with an empty
    // name.
    EXPECT_EQ(Read(SchulenDir() + "/s/Schule.xml").find("Schueler name=\"\""), std::string::npos);
}

// "Nein" is the default button of every question whose "Ja" deletes, and
// only of those: a hasty Enter keeps the data.
TEST_F(ConfigControllerTest, EveryDeletingQuestionHasNoAsItsDefault) {
    // Only the yes/no questions are compared, in the order they were asked; true means "Nein" is
    // the default button.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<bool> defaultNo;  // of the questions asked, in order
    };
    const Case cases[] = {
        {"school", [&] { controller->btnSchuleDeleteClick(); }, {true}},
        {"school onto an orphan folder",
         [&] {
             // Neu is a folder with no school file. The first question of the rename deletes
             // nothing and is answered Ja; the second is the deleting one.
             root().MakeFolder("data/Schulen/Neu");
             Type(F::SchoolName, "Neu");
             boxes().Answer(kIdYes);
             controller->btnSchuleSaveClick();
         },
         {false, true}},
        {"class",
         [&] {
             OpenSchool("S");
             controller->btnKlasseDeleteClick();
         },
         {true}},
        {"class onto an orphan folder",
         [&] {
             OpenSchool("S");
             // The class folder K is given a file, and a folder Neu already exists with no class
             // behind it, before K is renamed onto Neu.
             root().WriteFile("data/Schulen/s/K/a.txt", "a");
             root().MakeFolder("data/Schulen/s/Neu");
             Type(F::ClassName, "Neu");
             boxes().Answer(kIdYes);
             controller->btnKlasseSaveClick();
         },
         {false, true}},
        {"student",
         [&] {
             OpenClass("S", "K");
             controller->btnSchuelerDeleteClick();
         },
         {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(SchulenDir());
        AddSchool("s", "S", {{"K", {{"Anna", "Meier"}}, ""}});
        Start();
        boxes().Clear();
        c.act();
        std::vector<bool> defaultNo;
        // Boxes without yes/no buttons have no default to check. kMbDefButton2 makes the second
        // button, Nein, the default.
        for (const MessageBoxRequest& box : boxes().Shown())
            if ((box.flags & kMbYesNo) != 0)
                defaultNo.push_back((box.flags & kMbDefButton2) != 0);
        EXPECT_EQ(defaultNo, c.defaultNo);
        // Answered "Nein": everything stays.
        EXPECT_TRUE(Exists(SchulenDir() + "/s/Schule.xml"));
        EXPECT_EQ(StoredClassesOf("S"), std::vector<std::string>{"K"});
    }
}

// Every name is trimmed at both ends, and runs of blanks inside it shrink to a single blank before
// it is stored or listed.
TEST_F(ConfigControllerTest, EveryNameIsNormalisedBeforeItIsStored) {
    Start();
    Type(F::SchoolName, "  Neue   Schule ");
    controller->btnSchuleNewClick();
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Neue Schule"});
    controller->btnSchuleBearbeitenClick();
    Type(F::ClassName, " 5   a ");
    controller->btnKlasseNewClick();
    EXPECT_EQ(items(P::Classes), std::vector<std::string>{"5 a"});
    controller->btnKlasseBearbeitenClick();
    Type(F::StudentName, " Meier ");
    Type(F::StudentVorname, "Anna   Maria");
    controller->btnSchuelerNewClick();
    EXPECT_EQ(items(P::Students), std::vector<std::string>{"Meier, Anna Maria"});
    // The lookup key is the Vorname followed directly by the Name, with no separator: "Anna Maria"
    // then "Meier".
    IXMLMemberType member = glbKemXml->FindMember("Anna MariaMeier");
    ASSERT_TRUE(member);
    EXPECT_EQ(member.GetName(), "Meier");
    EXPECT_EQ(member.GetVorname(), "Anna Maria");
}

// Enter in the name field adds a school or a class. On the students page, Enter in the Name field
// only moves to the Vorname field, and Enter in the Vorname field adds the student and goes back
// to the Name field.
TEST_F(ConfigControllerTest, EnterKeysAddAndMoveTheFocus) {
    Start();
    Type(F::SchoolName, "Schule");
    controller->EnterPressed(F::SchoolName);
    EXPECT_EQ(items(P::Schools), std::vector<std::string>{"Schule"});
    EXPECT_EQ(view.focus.back(), std::make_pair(F::SchoolName, true));
    controller->btnSchuleBearbeitenClick();
    Type(F::ClassName, "5a");
    controller->EnterPressed(F::ClassName);
    EXPECT_EQ(items(P::Classes), std::vector<std::string>{"5a"});
    EXPECT_EQ(view.focus.back(), std::make_pair(F::ClassName, true));
    controller->btnKlasseBearbeitenClick();
    Type(F::StudentName, "Meier");
    controller->EnterPressed(F::StudentName);
    EXPECT_TRUE(items(P::Students).empty());
    EXPECT_EQ(view.focus.back(), std::make_pair(F::StudentVorname, true));
    Type(F::StudentVorname, "Anna");
    controller->EnterPressed(F::StudentVorname);
    EXPECT_EQ(items(P::Students), std::vector<std::string>{"Meier, Anna"});
    EXPECT_EQ(view.focus.back(), std::make_pair(F::StudentName, true));
    const size_t focusCount = view.focus.size();
    // Enter in the memo field is ignored: no focus request is recorded.
    controller->EnterPressed(F::StudentMemo);
    EXPECT_EQ(view.focus.size(), focusCount);
}

TEST_F(ConfigControllerTest, BearbeitenAndZurueckWalkThePagesWithEscapedHeaders) {
    // The school and class names contain <, &, > and quotes, so the test can check that the HTML
    // headers escape them.
    AddSchool("s", "Schule <&> \"1\"", {{"5<b>", {{"Anna", "Meier"}}, ""}});
    Start();
    controller->ListDoubleClicked(P::Schools, 0);
    EXPECT_EQ(shown().page, P::Classes);
    EXPECT_EQ(controller->schoolName(), "Schule <&> \"1\"");
    // The header shows the school name in bold blue, with the special characters turned into
    // entities.
    EXPECT_EQ(shown().classesHeader,
              "<FONT SIZE=\"+2\"><B>Klassen/Kurse verwalten</B> <FONT COLOR=\"BLUE\"><B>Schule &lt;&amp;&gt; "
              "&quot;1&quot;</B></FONT></FONT>");
    controller->ListDoubleClicked(P::Classes, 0);
    EXPECT_EQ(shown().page, P::Students);
    EXPECT_EQ(shown().studentsHeader,
              "<FONT SIZE=\"+2\"><B>Schüler verwalten</B> <FONT COLOR=\"BLUE\"><B>Schule &lt;&amp;&gt; "
              "&quot;1&quot; - 5&lt;b&gt;</B></FONT></FONT>");
    EXPECT_EQ(items(P::Students), std::vector<std::string>{"Meier, Anna"});
    // A double click on a student does nothing, because no page lies below the students page.
    controller->ListDoubleClicked(P::Students, 0);  // no page below the students
    EXPECT_EQ(shown().page, P::Students);
    controller->btnSchuelerBackClick();
    EXPECT_EQ(shown().page, P::Classes);
    // names() holds one name for each level opened above the current page: the school on the
    // classes page, and none on the schools page.
    EXPECT_EQ(controller->names().size(), 1u);
    controller->btnKlasseBackClick();
    EXPECT_EQ(shown().page, P::Schools);
    EXPECT_TRUE(controller->names().empty());
    // Going back to the schools page keeps the school that was open selected.
    EXPECT_EQ(selected(P::Schools), "Schule <&> \"1\"");
}

TEST_F(ConfigControllerTest, PageWhoseSchoolOrClassIsGoneFallsBackToThePageAbove) {
    AddSchool("s", "S", {{"K", {}, ""}});
    Start();
    OpenSchool("S");
    std::filesystem::remove_all(SchulenDir() + "/s");
    // The rescan makes the shared reader forget the deleted school, so Bearbeiten cannot find it
    // and the editor falls back to the schools page, now empty.
    glbKemXml->ScanSchulen();
    controller->btnKlasseBearbeitenClick();
    EXPECT_EQ(shown().page, P::Schools);
    EXPECT_TRUE(items(P::Schools).empty());
}

// The first question is not answered Ja, so the window stays open; after Ja, the window is closed
// exactly once.
TEST_F(ConfigControllerTest, BeendenAsksAndTheAnswerDecides) {
    Start();
    controller->Beenden1Click();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kQuitQuestion});
    EXPECT_EQ(view.closed, 0);
    boxes().Answer(kIdYes);
    controller->Beenden1Click();
    EXPECT_EQ(view.closed, 1);
}

TEST_F(ConfigControllerTest, ListsSortUmlautsWithTheirLettersAndIgnoreCase) {
    std::vector<std::string> names = {"Zoo", "apfel", "Bär", "Äpfel", "Zöllner", "Aal", "Straße", "Strasse"};
    // apfel and Äpfel compare equal and keep their input order. Strasse ends up before Straße
    // although it came after it, so ß does not compare equal to ss.
    std::stable_sort(names.begin(), names.end(), NameLess);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Aal", "apfel", "Äpfel", "Bär", "Strasse", "Straße", "Zöllner", "Zoo"}));
}

// While a page is open, the console (or a second editor) saves the school
// file, which holds the schools S and U: a student logs on with his name and
// is added to 5a. Whatever the editor then changes, on any page, that student
// stays in the file.
TEST_F(ConfigControllerTest, EveryChangeKeepsWhatAnotherProgramSavedMeanwhile) {
    // Each case names the page it starts on, the school clicked or opened, and the change made
    // there.
    struct Case {
        const char* what;
        P page;
        const char* school;  // the school clicked, or opened
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"school renamed", P::Schools, "S",
         [this] {
             Type(F::SchoolName, "T");
             boxes().Answer(kIdYes);
             controller->btnSchuleSaveClick();
         }},
        {"other school deleted from the shared file", P::Schools, "U",
         [this] {
             boxes().Answer(kIdYes);
             controller->btnSchuleDeleteClick();
         }},
        {"class added", P::Classes, "S",
         [this] {
             Type(F::ClassName, "6c");
             controller->btnKlasseNewClick();
         }},
        {"class renamed", P::Classes, "S",
         [this] {
             Click(P::Classes, "5b");
             Type(F::ClassName, "5c");
             boxes().Answer(kIdYes);
             controller->btnKlasseSaveClick();
         }},
        {"class deleted", P::Classes, "S",
         [this] {
             Click(P::Classes, "5b");
             boxes().Answer(kIdYes);
             controller->btnKlasseDeleteClick();
         }},
        {"student added", P::Students, "S",
         [this] {
             Type(F::StudentName, "Brandt");
             Type(F::StudentVorname, "Bert");
             controller->btnSchuelerNewClick();
         }},
        {"student renamed", P::Students, "S",
         [this] {
             Click(P::Students, "Meier, Anna");
             Type(F::StudentName, "Schulz");
             controller->btnSchuelerSaveClick();
         }},
        {"student deleted", P::Students, "S",
         [this] {
             Click(P::Students, "Meier, Anna");
             boxes().Answer(kIdYes);
             controller->btnSchuelerDeleteClick();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(SchulenDir());
        root().MakeFolder("data/Schulen");
        // School S has class 5a with Anna Meier and an empty class 5b.
        std::string bytes = orvtest::MakeSchoolFileBytes("S", {{"5a", {{"Anna", "Meier"}}, ""}, {"5b", {}, ""}});
        // A replace of zero characters inserts the class-less school U just before the closing
        // tag, so S and U share one file.
        bytes.replace(bytes.find("</Schulen>"), 0, "<Schule name=\"U\"/>");
        AddSchoolFile("s", bytes);
        Start();
        if (c.page == P::Schools)
            Click(P::Schools, c.school);
        else if (c.page == P::Classes)
            OpenSchool("S");
        else
            OpenClass("S", "5a");
        {
            // A separate reader, standing for the other program, adds NinaNeu to 5a after the
            // editor has already shown the page.
            TKemXml console;
            ASSERT_TRUE(console.GetSchule("S"));
            ASSERT_TRUE(console.SelectKlasse("5a"));
            ASSERT_TRUE(console.FindOrAddMember("NinaNeu"));
        }
        c.change();
        // At most one box may appear: the question answered Ja, and no error.
        EXPECT_TRUE(TakeBoxes().size() <= 1u);  // the question asked, no error
        TKemXml reader;
        // After the rename, school S is looked up as T.
        const std::string school = std::string(c.what) == "school renamed" ? "T" : "S";
        ASSERT_TRUE(reader.GetSchule(school));
        ASSERT_TRUE(reader.SelectKlasse("5a"));
        EXPECT_TRUE(reader.FindMember("NinaNeu"));
        // The controller is released before the next case removes the data folder.
        controller.reset();
    }
}

}  // namespace
