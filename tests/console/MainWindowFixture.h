/*
 * All the fakes write to the fixture's one log vector, so a test can check the order in which the
 * controller used the view's input switch, the session services, the student commands and the main
 * commands. SetUp resets the mode globals, clears the log and rebuilds the fakes. StartWith must
 * come next: it writes and loads the configuration, then builds the context, the view windows, the
 * views and the controller in that order. TearDown frees them in reverse order before the school
 * folder goes, and the ProgramModeScope member puts the mode globals back when the fixture is
 * destroyed.
 */
#pragma once
// Fakes and a fixture for the tests of the console's main window: a view
// that keeps the last state it was given, services, commands and view
// windows that record every call in one log in order, and a data folder
// with schools (SchoolFixture) with the console's context (the real school
// data, settings and student list) behind them.

#include "classroom/KemUserList.h"
#include "console/mainwindow/MainController.h"
#include "console/mainwindow/MainView.h"
#include "console/session/SessionServices.h"
#include "console/startup/ConsoleContext.h"
#include "console/views/ConsoleViews.h"
#include "schooldata/AppPaths.h"
#include "schooldata/ConfigFiles.h"
#include "schooldata/KemXml.h"
#include "schooldata/RoomComputers.h"
#include "tests/console/ProgramModeScope.h"
#include "tests/support/FakeViewWindows.h"
#include "tests/support/RecordingNetResources.h"
#include "tests/support/SchoolFixture.h"
#include "tests/support/StudentListFakes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvtest {

// Only SetInputEnabled and ChooseComputers write to the shared log. The other calls store or count
// into public fields, and a test reads those fields afterwards.
class FakeMainView : public IMainView {
public:
    explicit FakeMainView(std::vector<std::string>& log) : log_(&log) {}
    // The whole state is replaced on each call; Texts and IndexOf read the choice items of the
    // last state applied.
    void ApplyState(const MainViewState& next) override { state = next; }
    void RefreshRows() override { ++rowRefreshes; }
    void CloseWindow() override { ++closes; }
    WindowRect WindowBounds() const override { return bounds; }
    void SetWindowBounds(const WindowRect& next) override { bounds = next; }
    void SetInputEnabled(bool enabled) override { log_->push_back(enabled ? "input on" : "input off"); }
    std::vector<std::string> ChooseComputers(const std::string& heading,
                                             const std::vector<std::string>& offered) override {
        log_->push_back("ChooseComputers");
        chooserHeading = heading;
        chooserOffered = offered;
        // Returns what the test put into chosen beforehand, whatever was offered; that is empty
        // unless the test filled it.
        return chosen;
    }
    // Login always succeeds, so no path through the controller stops at the login question.
    bool AskLogin() override { return true; }

    MainViewState state;
    // Starting bounds that WindowBounds reports until the controller calls SetWindowBounds.
    WindowRect bounds{12, 34, 499, 727};
    int closes = 0;
    int rowRefreshes = 0;
    std::vector<std::string> chosen;
    std::string chooserHeading;
    std::vector<std::string> chooserOffered;

private:
    // A pointer rather than a reference, because a reference member would delete copy assignment,
    // and SetUp assigns a fresh FakeMainView to the fixture's view.
    std::vector<std::string>* log_;
};

// Calls that act on the session go through Record into the shared log. Setters and getters only
// hold values, and IsAdvertising follows the last start or stop.
class FakeSessionServices : public ISessionServices {
public:
    explicit FakeSessionServices(std::vector<std::string>& log) : calls(&log) {}

    bool IsAdvertising() override { return advertising; }
    bool StartService(const std::string& klasse, const std::string& raum, const std::vector<std::string>* pcs,
                      bool dynamic) override {
        Record("StartService");
        ++starts;
        startedClass = klasse;
        startedRoom = raum;
        // A null list is stored as an empty vector; startedWithList tells a null list apart from
        // an empty one.
        startedPcs = pcs ? *pcs : std::vector<std::string>{};
        startedWithList = pcs != nullptr;
        startedDynamic = dynamic;
        // Advertising takes the start's result, so a test that sets startResult to false sees
        // IsAdvertising stay false after the start.
        advertising = startResult;
        return startResult;
    }
    void StopService() override {
        Record("StopService");
        advertising = false;
    }
    void DeleteDistributionPackage() override { Record("DeleteDistributionPackage"); }
    void SetSchoolName(const std::string& name) override { school = name; }
    void SetClassName(const std::string& name) override { klasse = name; }
    std::string GetSchoolName() override { return school; }
    std::string GetClassName() override { return klasse; }
    std::string GetNetShareDir() override { return "/srv/tausch"; }
    bool CreateClassLinks(const std::string& folder) override {
        Record("CreateClassLinks");
        classLinkFolder = folder;
        return true;
    }
    void DeleteClassLinks() override { Record("DeleteClassLinks"); }
    void DeleteShareLinks() override { Record("DeleteShareLinks"); }
    std::vector<std::string> GetComputerNames() override { return computers; }
    void StartConfigProgram() override {
        Record("StartConfigProgram");
        // Lets a test act while the config program runs, before StartConfigProgram returns to its
        // caller.
        if (whileEditorRuns) whileEditorRuns();
    }
    void ClearUserList() override {
        Record("ClearUserList");
        // Clears the real global list, so Rows() shows the effect; glbKemUserList must exist by
        // then.
        glbKemUserList->Clear();
    }
    bool SaveSystemConfig() override {
        Record("SaveSystemConfig");
        return true;
    }
    void CloseSplash() override { Record("CloseSplash"); }
    bool StartKvMode() override {
        Record("StartKvMode");
        return kvStartResult;
    }

    // Every call in order, shared with the view's input switch.
    std::vector<std::string>* calls;
    // Runs at each recorded call (a test may throw from it).
    std::function<void(const std::string&)> onCall;
    // Runs inside StartConfigProgram, after the call has been recorded.
    std::function<void()> whileEditorRuns;

    bool advertising = false;
    // A test sets these to false to make StartService or StartKvMode fail.
    bool startResult = true;
    bool kvStartResult = true;
    int starts = 0;
    std::string school;
    std::string klasse;
    std::string startedClass;
    std::string startedRoom;
    std::vector<std::string> startedPcs;
    bool startedWithList = false;
    bool startedDynamic = false;
    std::string classLinkFolder;
    std::vector<std::string> computers;

private:
    // The call is logged before onCall runs, so a call whose hook throws still appears in the log.
    void Record(const std::string& call) {
        calls->push_back(call);
        if (onCall) onCall(call);
    }
};

class MainWindowFixture : public SchoolFixture {
protected:
    void SetUp() override {
        SchoolFixture::SetUp();
        // Kv and station mode are off and the room is R1, the one room that StartWith writes into
        // the configuration.
        glbKvMode = false;
        glbStationMode = false;
        glbRoomName = "R1";
        // Fresh fakes, also when a table-driven test runs SetUp again.
        log.clear();
        view = FakeMainView(log);
        services = FakeSessionServices(log);
        students.calls.clear();
        // The student and main commands write to the same log, so the order of calls across all
        // fakes shows in one vector.
        students.log = &log;
        mainCommands.calls.clear();
        mainCommands.log = &log;
    }
    void TearDown() override {
        // The controller goes first because it holds references to the view, services, views and
        // commands. The views go before the view windows they came from, and the context goes
        // before SchoolFixture removes the data folder.
        controller.reset();
        views.reset();
        viewWindows.reset();
        context.reset();
        SchoolFixture::TearDown();
    }

    // A system configuration with room R1 (roomXml inside it) and the
    // settings, then the context (data module, school files, student list)
    // and the controller as at start-up.
    void StartWith(const std::string& roomXml = "", const std::string& systemConfigXml = "") {
        // roomXml goes inside the Room element R1 and systemConfigXml inside Config. For example,
        // StartWith("<COMPUTER name=\"PC01\"/>") gives room R1 one computer, PC01.
        root().WriteFile("common/ORV/Vandel/OrvVandel.xml",
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root>\r\n  <Config>" + systemConfigXml +
                             "</Config>\r\n<Room name=\"R1\">" + roomXml + "</Room>\r\n</Root>\r\n");
        // A failed load ends only StartWith, with the context, views and controller left unset.
        ASSERT_TRUE(LoadConfigs());
        ConsoleContextSetup setup;
        setup.netResources = &netResources;
        context.emplace(std::move(setup));
        viewWindows.emplace(log);
        // The windows are moved into the views; viewWindows keeps its screen and mosaic fakes,
        // which ShowBothViews reaches afterwards.
        views.emplace(students, std::move(viewWindows->windows));
        // The controller gets references to fixture members, so it must not outlive them; TearDown
        // frees it first.
        controller = std::make_unique<MainController>(view, services, *views, mainCommands, students);
    }

    // The single-screen view and the mosaic are open, as before a session's
    // end that closes them.
    void ShowBothViews() {
        // Needs StartWith first, since viewWindows is empty before it.
        viewWindows->screen->shown = true;
        viewWindows->mosaic->shown = true;
    }

    // The texts of the rows of glbKemUserList: "Name,Vorname@Pc".
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        // The list's lock is held for the whole walk so the count and the users stay consistent.
        CAutoCritSec guard(&glbKemUserList->LockSection());
        for (int i = 0; i < glbKemUserList->Count(); ++i) {
            CKemUser* user = glbKemUserList->GetUser(i);
            // A user with Name Berg and Vorname Anna on PC01 gives "Berg,Anna@PC01".
            rows.push_back(user->Name + "," + user->Vorname + "@" + user->Pc);
        }
        return rows;
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ChoiceItem& item : view.state.choiceItems) texts.push_back(item.text);
        return texts;
    }

    // Gives the first match when texts repeat, and -1 when the text is not in the last applied
    // state.
    int IndexOf(const std::string& text) const {
        for (size_t i = 0; i < view.state.choiceItems.size(); ++i)
            if (view.state.choiceItems[i].text == text) return static_cast<int>(i);
        return -1;
    }

    RecordingNetResources netResources;
    std::optional<ConsoleContext> context;
    std::vector<std::string> log;
    // Declared after log, so members are initialised in this order and the view and services get a
    // log that already exists.
    FakeMainView view{log};
    FakeSessionServices services{log};
    RecordingStudentCommands students;
    RecordingMainCommands mainCommands;
    std::optional<FakeViewWindows> viewWindows;
    std::optional<ConsoleViews> views;
    std::unique_ptr<MainController> controller;

private:
    // Built with the fixture, before SetUp changes the globals, so it captures the modes the test
    // started with and puts them back at destruction.
    ProgramModeScope mode_;
};

}  // namespace orvtest
