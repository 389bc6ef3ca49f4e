// The choice of school and class and the faces of the main window.
#include "console/mainwindow/MainController.h"

#include "console/mainwindow/MainWindowTexts.h"
#include "console/startup/ProgramMode.h"
#include "schooldata/AppPaths.h"
#include "schooldata/MessageBoxes.h"
#include "tests/console/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using orvtest::ClassSpec;

class MainControllerTest : public orvtest::MainWindowFixture {
protected:
    // The fake services count every start of a class session.
    int StartCount() const { return services.starts; }
    // Counts the entries in the fixture's shared log of fake calls that equal the given name.
    int CountCalls(const std::string& name) const {
        return static_cast<int>(std::count(log.begin(), log.end(), name));
    }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : boxes().Shown()) texts.push_back(box.text);
        return texts;
    }
};

// selected is -1 when no list is shown. starts is how many sessions the start should begin.
struct ChoiceCase {
    const char* what;
    std::vector<std::pair<std::string, std::vector<std::string>>> schools;  // name, classes
    MainFace face;
    ChoiceKind kind;
    std::vector<std::string> items;
    int selected;
    int starts;
    const char* backCaption;
};

// One school with one class starts the session at once. With one school, the classes are listed
// sorted with no parent item. With two schools, the schools are listed sorted. A list selects its
// first item.
const ChoiceCase kChoiceCases[] = {
    {"one school with one class opens it at once", {{"Gym", {"5a"}}}, MainFace::Class, ChoiceKind::None, {}, -1, 1,
     "Beenden"},
    {"one school with three classes lists them without '..'", {{"Gym", {"7b", "5a", "6c"}}}, MainFace::Choice,
     ChoiceKind::Classes, {"5a", "6c", "7b"}, 0, 0, "Beenden"},
    {"two schools list the schools", {{"Real", {"5a"}}, {"Gym", {"5a"}}}, MainFace::Choice, ChoiceKind::Schools,
     {"Gym", "Real"}, 0, 0, "Beenden"},
};

TEST_F(MainControllerTest, FirstChoiceDependsOnTheNumberOfSchoolsAndClasses) {
    for (const ChoiceCase& c : kChoiceCases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        int folder = 0;
        for (const auto& [school, classes] : c.schools) {
            std::vector<ClassSpec> specs;
            for (const std::string& name : classes) specs.push_back({name, {{"Anna", "Berg"}}, ""});
            // Each school gets its own folder, s0, s1 and so on, and each class one member.
            AddSchool('s' + std::to_string(folder++), school, specs);
        }
        StartWith();
        controller->StartConsole();
        EXPECT_EQ(view.state.face, c.face);
        EXPECT_EQ(StartCount(), c.starts);
        EXPECT_EQ(view.state.backCaption, c.backCaption);
        EXPECT_TRUE(boxes().Shown().empty());
        if (c.face == MainFace::Choice) {
            EXPECT_EQ(view.state.choiceKind, c.kind);
            EXPECT_EQ(Texts(), c.items);
            EXPECT_EQ(view.state.choiceSelected, c.selected);
        }
    }
}

// With nothing to go back to, the back item closes the program. The session was started with class
// 5a in room R1.
TEST_F(MainControllerTest, OneSchoolWithOneClassEndsTheProgramFromTheBackItem) {
    AddSchool("s", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}});
    StartWith();
    controller->StartConsole();
    ASSERT_EQ(view.state.face, MainFace::Class);
    EXPECT_EQ(view.state.backAction, BackAction::Close);
    EXPECT_EQ(view.state.barBackCaption, kBackQuit);
    controller->BackClick();
    EXPECT_EQ(view.closes, 1);
    EXPECT_EQ(services.startedClass, "5a");
    EXPECT_EQ(services.startedRoom, "R1");
}

// Entered from a school list, the class list starts with the parent item. The selection starts at
// 1, the first real class. Choosing the parent returns to the schools without starting anything.
TEST_F(MainControllerTest, TwoSchoolsPutParentItemFirstAndItLeadsBackToTheSchools) {
    AddSchool("a", "Gym", {{"5a", {}, ""}, {"6b", {}, ""}});
    AddSchool("b", "Real", {{"7c", {}, ""}});
    StartWith();
    controller->StartConsole();
    controller->SchoolChosen(IndexOf("Gym"));
    ASSERT_EQ(view.state.choiceKind, ChoiceKind::Classes);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"..", "5a", "6b"}));
    EXPECT_EQ(view.state.choiceItems[0].image, kParentImage);
    EXPECT_EQ(view.state.choiceSelected, 1);
    EXPECT_EQ(view.state.caption, controller->baseCaption() + " - Gym");
    EXPECT_EQ(view.state.statusText, std::string("  ") + kChooseClassStatus);
    EXPECT_EQ(view.state.choiceHeader, kChooseClassHeader);

    controller->ClassChosen(0);
    EXPECT_EQ(view.state.choiceKind, ChoiceKind::Schools);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Gym", "Real"}));
    EXPECT_EQ(StartCount(), 0);
}

// Choosing a class starts the session and swaps the menus. Back asks the end-session question;
// after Yes the service stops once and the class list returns.
TEST_F(MainControllerTest, ChosenClassStartsSessionAndBackReturnsToTheClassList) {
    AddSchool("a", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}, {"6b", {}, ""}});
    StartWith();
    controller->StartConsole();
    controller->ClassChosen(IndexOf("6b"));
    ASSERT_EQ(view.state.face, MainFace::Class);
    EXPECT_TRUE(controller->sessionOpen());
    EXPECT_EQ(view.state.backCaption, kBackReturn);
    EXPECT_EQ(view.state.barBackCaption, kBarRestore);
    EXPECT_EQ(view.state.formBackCaption, kBackReturn);
    EXPECT_EQ(view.state.statusText, std::string("  ") + kLockStatus);
    EXPECT_EQ(view.state.minimumWidth, kMinimumWidth);
    EXPECT_TRUE(view.state.menuVisible.at("miSchueler"));
    EXPECT_FALSE(view.state.menuVisible.at("miSymKlein"));
    EXPECT_FALSE(view.state.menuVisible.at("miCommSy"));

    boxes().Answer(kIdYes);
    controller->BackClick();
    EXPECT_EQ(view.state.face, MainFace::Choice);
    EXPECT_EQ(view.state.choiceKind, ChoiceKind::Classes);
    EXPECT_TRUE(view.state.menuVisible.at("miSymKlein"));
    EXPECT_FALSE(view.state.menuVisible.at("miSchueler"));
    EXPECT_EQ(view.state.backCaption, kBackQuit);
    EXPECT_EQ(CountCalls("StopService"), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kEndSessionQuestion});
}

// Declining the no-school question shows a second error box and closes the window, without running
// the editor.
TEST_F(MainControllerTest, NoSchoolDeclinedEndsTheProgramWithItsBox) {
    StartWith();
    controller->StartConsole();
    const auto shown = boxes().Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, kNoSchoolQuestion);
    EXPECT_EQ(shown[0].caption, kConfigErrorCaption);
    EXPECT_EQ(shown[0].flags & kMbYesNo, kMbYesNo);
    EXPECT_EQ(shown[1].text, kNoSchoolEnd);
    EXPECT_EQ(shown[1].flags & kMbIconError, kMbIconError);
    EXPECT_EQ(view.closes, 1);
    EXPECT_EQ(CountCalls("StartConfigProgram"), 0);
}

// On Yes the editor runs with input switched off around it, and the schools are scanned again.
// std::search requires those three log entries to follow each other directly.
TEST_F(MainControllerTest, NoSchoolAcceptedRunsTheEditorWithInputOffAndScansAgain) {
    StartWith();
    services.whileEditorRuns = [this] { AddSchool("s", "Gym", {{"5a", {}, ""}, {"5b", {}, ""}}); };
    boxes().Answer(kIdYes);
    controller->StartConsole();
    EXPECT_EQ(boxes().Shown().size(), 1u);
    EXPECT_EQ(view.closes, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"5a", "5b"}));
    const std::vector<std::string> editor = {"input off", "StartConfigProgram", "input on"};
    EXPECT_TRUE(std::search(log.begin(), log.end(), editor.begin(), editor.end()) != log.end());
}

// Declining to set up a class shows the school list and leaves back set to close. Choosing the
// school again asks a second time, and the school list remains.
TEST_F(MainControllerTest, DecliningToSetUpAClassShowsTheSchoolListWithoutAskingAgain) {
    AddSchool("s", "Gym", {});
    StartWith();
    controller->StartConsole();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kNoClassQuestion});
    EXPECT_EQ(view.state.face, MainFace::Choice);
    EXPECT_EQ(view.state.choiceKind, ChoiceKind::Schools);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Gym"});
    EXPECT_EQ(view.closes, 0);
    EXPECT_EQ(view.state.backAction, BackAction::Close);

    // The teacher may try again, and is asked again only then.
    controller->SchoolChosen(0);
    EXPECT_EQ(boxes().Shown().size(), 2u);
    EXPECT_EQ(view.state.choiceKind, ChoiceKind::Schools);
}

// A failing start with a single class is tried once. The user list is emptied, the class links
// deleted, and the class list shown. Each choice by hand tries once more.
TEST_F(MainControllerTest, StartThatFailsWithOneClassShowsTheClassListAfterOneTry) {
    AddSchool("s", "Gym", {{"5a", {{"Anna", "Berg"}}, ""}});
    StartWith();
    services.startResult = false;
    controller->StartConsole();
    EXPECT_EQ(StartCount(), 1);
    EXPECT_EQ(view.state.face, MainFace::Choice);
    EXPECT_EQ(view.state.choiceKind, ChoiceKind::Classes);
    EXPECT_EQ(Texts(), std::vector<std::string>{"5a"});
    EXPECT_FALSE(controller->sessionOpen());
    EXPECT_EQ(glbKemUserList->Count(), 0);
    EXPECT_EQ(CountCalls("DeleteClassLinks"), 1);

    // Chosen by hand it fails again once, and the list stays.
    controller->ClassChosen(0);
    EXPECT_EQ(StartCount(), 2);
    EXPECT_EQ(view.state.choiceKind, ChoiceKind::Classes);
}

TEST_F(MainControllerTest, DynamicChoiceWithoutComputersOrWithNoneChosenKeepsTheChoice) {
    struct Case {
        const char* what;
        std::vector<std::string> computers;
        std::vector<std::string> chosen;
        const char* box;
    };
    const Case cases[] = {
        {"no computers", {}, {}, kNoComputersConfigured},
        {"none chosen", {"PC01", "PC02"}, {}, kNoComputerChosen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        AddSchool("s", "Gym", {{"5a", {}, ""}, {"5b", {}, ""}});
        // Selection 1 in the room settings makes the computers a choice made at start. Without
        // configured computers, or with none chosen, a box appears and no session starts.
        StartWith("<Selection>1</Selection><Comment>Raum 1</Comment>");
        services.computers = c.computers;
        view.chosen = c.chosen;
        controller->StartConsole();
        controller->ClassChosen(0);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(StartCount(), 0);
        EXPECT_EQ(view.state.face, MainFace::Choice);
    }
}

TEST_F(MainControllerTest, SchoolThatCannotBeLoadedIsNamedAndTheListStays) {
    AddSchool("a", "Gym", {{"5a", {}, ""}});
    AddSchool("b", "Real", {{"5a", {}, ""}});
    StartWith();
    controller->StartConsole();
    // The school file is spoiled after the list is built, so the failure happens on choosing. The
    // caption keeps no school name.
    root().WriteFile("data/Schulen/a/Schule.xml", "kaputt");
    controller->SchoolChosen(IndexOf("Gym"));
    ASSERT_FALSE(boxes().Shown().empty());
    EXPECT_EQ(boxes().Shown()[0].text, "Schule 'Gym' konnte nicht geladen werden.");
    EXPECT_EQ(view.state.choiceKind, ChoiceKind::Schools);
    EXPECT_EQ(view.state.caption, controller->baseCaption());
}

// Only the first show starts the console, and switching the mode afterwards does not start it
// again.
TEST_F(MainControllerTest, StartRunsOnlyOnTheFirstShow) {
    StartWith();
    EXPECT_TRUE(controller->OnShow());
    EXPECT_FALSE(controller->OnShow());
    glbKvMode = true;
    EXPECT_FALSE(controller->OnShow());
}

// In this mode a failed start closes the window. A successful one shows the bar face and never
// closes the splash.
TEST_F(MainControllerTest, KvModeStartsTheBarOrEndsWhenItCannot) {
    StartWith();
    glbKvMode = true;
    services.kvStartResult = false;
    controller->StartConsole();
    EXPECT_EQ(view.closes, 1);
    services.kvStartResult = true;
    controller->StartConsole();
    EXPECT_EQ(view.state.face, MainFace::Bar);
    EXPECT_EQ(CountCalls("CloseSplash"), 0);
}

// Construction runs in station mode here. It hides the exam item and the room items, sets the
// caption to its prefix and the data folder, and deletes the distribution package once.
TEST_F(MainControllerTest, ConstructionHidesTheExamItemAndInStationModeTheRoomItems) {
    glbStationMode = true;
    StartWith();
    EXPECT_FALSE(view.state.menuVisible.at("mmKlausurmodus"));
    for (const char* name : {"Raumeinstellungen1", "pmRoomConfigKv", "pmRoomConfig"})
        EXPECT_FALSE(view.state.menuVisible.at(name)) << name;
    EXPECT_EQ(view.state.caption, std::string(kBaseCaptionPrefix) + glbDataDir);
    EXPECT_EQ(view.state.face, MainFace::Choice);
    EXPECT_EQ(CountCalls("DeleteDistributionPackage"), 1);
}

}  // namespace
