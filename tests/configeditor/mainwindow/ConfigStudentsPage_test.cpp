// The students page: adding, renaming and deleting students, who are known
// by their login.

#include "configeditor/mainwindow/ConfigController.h"

#include "configeditor/mainwindow/ConfigTexts.h"
#include "schooldata/TextHelpers.h"
#include "tests/configeditor/mainwindow/ConfigControllerFixture.h"

#include <gtest/gtest.h>

namespace {

using orvtest::MemberSpec;
using P = TConfigPage;
using F = TConfigField;

// Every test starts from a school file with one school and one class. The controller's list is
// checked against Stored(), which reads the file back through its own reader. That way a test
// checks what was written, not only what the page shows.
class ConfigStudentsPageTest : public orvtest::ConfigControllerFixture {
protected:
    // Builds school folder "s", named "S", with class "5a", the given members and an empty info.
    // It then starts the controller and opens that class. Start() has to come before OpenClass().
    // A MemberSpec is written first name, then last name: {"Zoe", "Zander"} is stored as login
    // "ZoeZander", name "Zander", first name "Zoe".
    void OpenStudents(const std::vector<MemberSpec>& members) {
        AddSchool("s", "S", {{"5a", members, ""}});
        Start();
        OpenClass("S", "5a");
    }
    // Takes the last name first, the reverse of MemberSpec. Enter("Meier", "Anna") is Anna Meier.
    void Enter(const std::string& name, const std::string& vorname) {
        Type(F::StudentName, name);
        Type(F::StudentVorname, vorname);
    }
    // The students as the console reads them: (login, name, first name).
    std::vector<std::vector<std::string>> Stored() {
        // A fresh reader opens the file each time, so nothing the controller holds is reused. The
        // rows keep file order, not list order. If the school or class is not found, the result is
        // empty.
        TKemXml reader;
        std::vector<std::vector<std::string>> members;
        if (reader.GetSchule("S") && reader.SelectKlasse("5a"))
            for (int i = 0; i < reader.GetMemberCount(); ++i) {
                IXMLMemberType member = reader.GetMember(i);
                members.push_back({member.GetLogin(), member.GetName(), member.GetVorname()});
            }
        return members;
    }
};

// The login is the first name followed by the last name: "Anna" + "Meier" gives "AnnaMeier". The
// new student goes to the end of the file, while the list is sorted as "Name, Vorname". The memo
// typed before adding is still in its field afterwards.
TEST_F(ConfigStudentsPageTest, AddStoresNameFirstNameAndLoginAndSelectsTheStudent) {
    OpenStudents({{"Zoe", "Zander"}});
    Enter("Meier", "Anna");
    Type(F::StudentMemo, "Platz 3");
    controller->btnSchuelerNewClick();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(items(P::Students), (std::vector<std::string>{"Meier, Anna", "Zander, Zoe"}));
    EXPECT_EQ(selected(P::Students), "Meier, Anna");
    EXPECT_EQ(controller->SelectedStudentLogin(), "AnnaMeier");
    EXPECT_EQ(field(F::StudentMemo), "Platz 3");
    EXPECT_EQ(Stored(), (std::vector<std::vector<std::string>>{{"ZoeZander", "Zander", "Zoe"},
                                                               {"AnnaMeier", "Meier", "Anna"}}));
}

// The blanks around "  Anna " are trimmed before the login is made. The result is "AnnaMeier",
// which already exists, so the box names the student and focus goes back to the last-name field.
// The file keeps its single entry.
TEST_F(ConfigStudentsPageTest, SameNameAndFirstNameIsRefusedAsTheSameLogin) {
    OpenStudents({{"Anna", "Meier"}});
    Enter("Meier", "  Anna ");
    controller->btnSchuelerNewClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kStudentBegin + std::string("Meier, Anna") + kExistsEnd});
    EXPECT_EQ(view.focus.back().first, F::StudentName);
    EXPECT_EQ(Stored().size(), 1u);
}

// The stored last name changes, but the old login still finds the record. The second part saves
// again under the student's own login, and that must not count as a duplicate.
TEST_F(ConfigStudentsPageTest, RenameKeepsTheLoginSoTheConsoleStillFindsTheStudent) {
    OpenStudents({{"Anna", "Meier"}, {"Bert", "Brandt"}});
    Click(P::Students, "Meier, Anna");
    Enter("Schulz", "Anna");
    controller->btnSchuelerSaveClick();
    EXPECT_TRUE(TakeBoxes().empty());  // this page asks nothing before saving
    EXPECT_EQ(items(P::Students), (std::vector<std::string>{"Brandt, Bert", "Schulz, Anna"}));
    EXPECT_EQ(selected(P::Students), "Schulz, Anna");
    TKemXml console;
    ASSERT_TRUE(console.GetSchule("S"));
    ASSERT_TRUE(console.SelectKlasse("5a"));
    // MakeLogin takes the first name, then the last name.
    IXMLMemberType member = console.FindMember(MakeLogin("Anna", "Meier"));
    ASSERT_TRUE(member);
    EXPECT_EQ(member.GetName(), "Schulz");

    // Given her old name back, she is not refused as her own double.
    Enter("Meier", "Anna");
    controller->btnSchuelerSaveClick();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(Stored()[0], (std::vector<std::string>{"AnnaMeier", "Meier", "Anna"}));
}

// Renaming Bert to "Meier, Anna" would give him the login "AnnaMeier", which another entry already
// holds. His stored row, the second one, stays unchanged.
TEST_F(ConfigStudentsPageTest, RenameOntoAnotherStudentsNameIsRefused) {
    OpenStudents({{"Anna", "Meier"}, {"Bert", "Brandt"}});
    Click(P::Students, "Brandt, Bert");
    Enter("Meier", "Anna");
    controller->btnSchuelerSaveClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kStudentBegin + std::string("Meier, Anna") + kExistsEnd});
    EXPECT_EQ(Stored()[1], (std::vector<std::string>{"BertBrandt", "Brandt", "Bert"}));
}

// With no students nothing is selected. Saving shows the change-failed box with an empty name in
// it, and nothing is written.
TEST_F(ConfigStudentsPageTest, ChangeWithoutStudentsSaysItCouldNotChange) {
    OpenStudents({});
    Enter("Meier", "Anna");
    controller->btnSchuelerSaveClick();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kStudentBegin + std::string("") + kCouldNotChangeEnd});
    EXPECT_TRUE(Stored().empty());
}

// Each entry stands for its own student, also where two have one login:
// deleting one keeps the other. "Nein" is the question's default.
TEST_F(ConfigStudentsPageTest, DeleteAsksWithNoAsDefaultAndRemovesOnlyTheChosenEntry) {
    // The first and third entries share the login "AnnaMeier". The first delete has no answer
    // queued, so it is not a yes, and all three stay. After the yes, one Anna and Bert remain, in
    // file order.
    OpenStudents({{"Anna", "Meier"}, {"Bert", "Brandt"}, {"Anna", "Meier"}});
    Click(P::Students, "Meier, Anna");
    controller->btnSchuelerDeleteClick();
    ASSERT_EQ(boxes().Shown().size(), 1u);
    // Only the default-button bit of the flags is checked, not the whole value.
    EXPECT_EQ(boxes().Shown()[0].flags & kMbDefButton2, kMbDefButton2);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{kStudentDeleteBegin + std::string("Meier, Anna") + kDeleteQuestionEnd});
    EXPECT_EQ(Stored().size(), 3u);
    boxes().Answer(kIdYes);
    controller->btnSchuelerDeleteClick();
    EXPECT_EQ(Stored(), (std::vector<std::vector<std::string>>{{"BertBrandt", "Brandt", "Bert"},
                                                               {"AnnaMeier", "Meier", "Anna"}}));
    EXPECT_EQ(items(P::Students), (std::vector<std::string>{"Brandt, Bert", "Meier, Anna"}));
    Click(P::Students, "Meier, Anna");
    boxes().Answer(kIdYes);
    controller->btnSchuelerDeleteClick();
    EXPECT_EQ(Stored(), (std::vector<std::vector<std::string>>{{"BertBrandt", "Brandt", "Bert"}}));
    EXPECT_EQ(items(P::Students), std::vector<std::string>{"Brandt, Bert"});
}

// An equals sign passes through unchanged. First name "A=B" with last name "C=D" gives login
// "A=BC=D". The added "Z X=Y" gives "ZX=Y", which ends up after Anna in the file once "C=D, A=B"
// is deleted.
TEST_F(ConfigStudentsPageTest, NamesHoldingAnEqualsSignAreAddedShownAndDeleted) {
    OpenStudents({{"A=B", "C=D"}, {"Anna", "Meier"}});
    EXPECT_EQ(items(P::Students), (std::vector<std::string>{"C=D, A=B", "Meier, Anna"}));
    Click(P::Students, "C=D, A=B");
    EXPECT_EQ(controller->SelectedStudentLogin(), "A=BC=D");
    EXPECT_EQ(field(F::StudentVorname), "A=B");
    Enter("X=Y", "Z");
    controller->btnSchuelerNewClick();
    EXPECT_EQ(selected(P::Students), "X=Y, Z");
    Click(P::Students, "C=D, A=B");
    boxes().Answer(kIdYes);
    controller->btnSchuelerDeleteClick();
    EXPECT_EQ(Stored(), (std::vector<std::vector<std::string>>{{"AnnaMeier", "Meier", "Anna"}, {"ZX=Y", "X=Y", "Z"}}));
}

// Adding, changing or deleting a student on a full disk: a box says so,
// the file stays as it was and the list shows what it holds.
TEST_F(ConfigStudentsPageTest, ChangesThatCannotBeWrittenAreReportedAndNotKept) {
    // Each case names one button through a pointer to a member function, plus the box it must end
    // with.
    struct Case {
        const char* what;
        void (TConfigController::*button)();
        std::string box;
    };
    const Case cases[] = {
        {"add", &TConfigController::btnSchuelerNewClick, kStudentBegin + std::string("Neu, Nina") + kCouldNotCreateEnd},
        {"change", &TConfigController::btnSchuelerSaveClick,
         kStudentBegin + std::string("Meier, Anna") + kCouldNotChangeEnd},
        {"delete", &TConfigController::btnSchuelerDeleteClick,
         kStudentBegin + std::string("Meier, Anna") + kCouldNotDeleteEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from an empty folder keeps one case's file from affecting the next.
        std::filesystem::remove_all(SchulenDir());
        OpenStudents({{"Anna", "Meier"}});
        const std::string file = SchulenDir() + "/s/Schule.xml";
        const std::string before = Read(file);
        Enter("Neu", "Nina");
        boxes().Answer(kIdYes);  // the question of the deletion
        // Calls the chosen button on the controller while every write fails.
        WithFullDisk([&] { (controller.get()->*c.button)(); });
        std::vector<std::string> shown = TakeBoxes();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c.box);
        // The file must be byte for byte as before. The list and the name field must show the
        // stored "Meier", not the typed "Neu".
        EXPECT_EQ(Read(file), before);
        EXPECT_EQ(items(P::Students), std::vector<std::string>{"Meier, Anna"});
        EXPECT_EQ(field(F::StudentName), "Meier");
    }
}

}  // namespace
