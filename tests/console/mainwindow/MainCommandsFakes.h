#pragma once
// A recording window side and exchange share for the tests of the main
// window's commands, and a fixture with a class "5a" of the school "Gym"
// opened in glbKemXml and row 0 in glbKemUserList, and views whose windows
// record into the host's calls.

#include "console/mainwindow/MainCommands.h"
#include "console/views/ConsoleViews.h"
#include "tests/console/MainWindowFixture.h"
#include "tests/support/FakeViewWindows.h"
#include "tests/support/StudentListFakes.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvtest {

class FakeCommandsHost : public IMainCommandsHost {
public:
    bool IsMenuChecked(const std::string& name) override { return ticks[name]; }
    void SetMenuChecked(const std::string& name, bool checked) override { ticks[name] = checked; }
    void SetChoiceStyle(int style) override { choiceStyle = style; }
    void SetListIconSize(int size) override { iconSize = size; }
    void RefreshUserList() override { ++refreshes; }
    WindowRect WindowBounds() override { return bounds; }
    void ShowOptionsDialog() override {
        calls.push_back("Options");
        if (whileOptionsShown) whileOptionsShown();
    }
    void ShowRoomConfig(int top, int left) override {
        calls.push_back("RoomConfig " + std::to_string(top) + " " + std::to_string(left));
    }
    void ShowSplashFor(const std::string& modeWord, int ms) override {
        calls.push_back("Splash " + modeWord + " " + std::to_string(ms));
    }
    void PopupAddDelAllUser() override { calls.push_back("PopupAddDelAllUser"); }
    int ShowExamDialog() override {
        calls.push_back("ExamDialog");
        return examDialogResult;
    }

    // The ticked items among names.
    std::vector<std::string> Ticked(const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const std::string& name : names)
            if (ticks[name]) out.push_back(name);
        return out;
    }

    std::map<std::string, bool> ticks;
    int choiceStyle = -99;
    int iconSize = 0;
    int refreshes = 0;
    std::vector<std::string> calls;
    WindowRect bounds{100, 50, 499, 727};
    std::function<void()> whileOptionsShown;
    int examDialogResult = kExamNothing;
};

class FakeExchangeShare : public IExchangeShare {
public:
    std::string GetNetShareDir() override { return dir; }
    bool CreateNetShare(const std::string& shareName, const std::string& folder) override {
        calls.push_back("Create " + shareName + " " + folder);
        return result;
    }
    bool ConnectNetShare(const std::string& networkPath, const std::string& linkFileName) override {
        calls.push_back("Connect " + networkPath + " " + linkFileName);
        return result;
    }
    void DeleteShareLinks() override { calls.push_back("DeleteShareLinks"); }
    std::string ComputerName() override { return "LEHRER"; }

    std::string dir = "/srv/tausch";
    bool result = true;
    std::vector<std::string> calls;
};

class MainCommandsFixture : public MainWindowFixture {
protected:
    // The class 5a with the given members, opened; row 0 in the list.
    void OpenClass(const std::vector<MemberSpec>& members, bool select = true) {
        AddSchool("s", "Gym", {{"5a", members, ""}, {"6b", {}, ""}});
        StartWith();
        ASSERT_TRUE(glbKemXml->GetSchule("Gym"));
        if (select) {
            ASSERT_TRUE(glbKemXml->SelectKlasse("5a"));
        }
        auto* all = new CKemUser("Alle", "", "", "Computer");
        all->IsAll = true;
        all->State = kUserLoggedOn;
        glbKemUserList->Add(all);
    }

    // A row of the list as the log-on leaves it.
    static CKemUser* AddRow(const std::string& name, const std::string& vorname, const std::string& pc,
                            bool accepted, bool loggedOn, bool computerOnly = false) {
        auto* row = new CKemUser(name, vorname, "", pc);
        row->Accepted = accepted;
        row->State = loggedOn ? kUserLoggedOn : kUserNotConnected;
        row->ComputerOnly = computerOnly;
        glbKemUserList->Add(row);
        return row;
    }

    // The logins of the class 5a in the school file on disk.
    std::vector<std::string> LoginsOnDisk() {
        TKemXml fresh;
        std::vector<std::string> logins;
        if (!fresh.GetSchule("Gym") || !fresh.SelectKlasse("5a")) return {"(no class)"};
        for (int i = 0; i < fresh.GetMemberCount(); ++i) logins.push_back(fresh.GetMember(i).GetLogin());
        return logins;
    }

    FakeCommandsHost host;
    FakeExchangeShare share;
    // The views with both windows, recording into the host's calls; a test
    // opens them to see a command close them.
    RecordingStudentCommands streams;
    FakeViewWindows commandViews{host.calls};
    ConsoleViews viewsOfCommands{streams, std::move(commandViews.windows)};
    MainCommands commands{host, share, viewsOfCommands};
};

}  // namespace orvtest
