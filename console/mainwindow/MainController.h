#pragma once
// The logic of the console's main window, without widgets: its three faces,
// the choice of school and class, the class session's start and end, the
// caption and the list header. The window (TfrmUserList) forwards its events
// here and draws the state that this decides.
//
// The choice of school and class is a flat state machine: each step returns
// the next, and a school or class is opened on its own at most once per
// choice cycle, so that declining to set up a class or a start that keeps
// failing leads back to a list instead of round again.
//
// Main thread only.

#include "console/mainwindow/MainView.h"
#include "console/mainwindow/MainViewState.h"
#include "console/session/SessionServices.h"

#include <string>
#include <vector>

class ConsoleViews;
class IMainCommands;
class IStudentCommands;

class MainController {
public:
    // The construction of the window: state, caption, the distribution
    // package removed, the choice face. Everything given must outlive the
    // controller; the session's end closes the views, tells the students and
    // disconnects them through the console's command set.
    MainController(IMainView& view, ISessionServices& services, ConsoleViews& views, IMainCommands& commands,
                   IStudentCommands& students);
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    // The window is shown: true exactly once, when the start timer is to be
    // started (after the start-up password, which always passes).
    bool OnShow();
    // The start timer's tick: the choice (full mode) or the bar (Kv mode).
    void StartConsole();
    // The window is asked to close: true lets it close.
    bool OnClose();

    // Choice of school and class.
    void RestartChoice();
    void ChooseSchool();
    void ChooseClass();
    void SchoolChosen(int index);
    void ClassChosen(int index);
    bool OpenSchool(const std::string& name);
    bool OpenClass(const std::string& name);
    // The menu's back item ("Beenden" or "Zurück").
    void BackClick();
    void BackToChoice();

    // The class session.
    bool StartSession();
    int FillClassList(const std::vector<std::string>* chosenPcs);
    bool EndSession();

    // Menu "Konfiguration...": ends the session, runs the editor with the
    // windows disabled, then chooses again.
    void KonfigurationClick();

    void ShowFullWindow();
    void UpdateCaption();
    void UpdateListHeader();
    void SetStatusText(const std::string& text);
    // Whether the status line shows text, as SetStatusText put it there.
    bool ShowsStatusText(const std::string& text) const;
    // The list refresh after any change (the server's change notice among
    // them): caption, header and rows.
    void RefreshUserList();

    void SetExamMode(bool on);
    bool examMode() const { return m_examMode; }
    // The menus that follow the student list's tab and the class settings
    // (TIME for kids; WebWeaver and the choice menu outside the files tab).
    void SetTabMenus(int tab);
    void SetTabIndex(int index);
    void SetFileActionIndex(int index);
    // The bar face keeps the full window's bounds here while shrunk.
    void SetSavedBounds(const WindowRect& bounds) { m_savedBounds = bounds; }
    void SetBarVertical(bool vertical) { m_barVertical = vertical; }
    void SetBarButtonSize(int size) { m_barButtonSize = size; }
    // The bar shows the window's session without the end question (the Kv
    // mode, or the full console shrunk to the bar).
    void SetSessionOpen(bool open) { m_sessionOpen = open; }
    // The bar face: tab 0 with its status text and the return item's
    // caption; the list refresh then lays the bar out.
    void EnterBarFace(const std::string& backCaption);
    // The ticks and the list's icon size that the menu commands set, kept in
    // the state so that every later drawing shows them.
    void SetMenuChecked(const std::string& name, bool checked);
    void SetMenuVisible(const std::string& name, bool visible);
    bool IsMenuChecked(const std::string& name) const;
    void SetIconSize(int size);

    std::string GetSessionRoom() const;
    std::string GetSchoolName();
    std::string GetClassName();

    const MainViewState& state() const { return m_state; }
    const std::string& baseCaption() const { return m_baseCaption; }
    bool sessionOpen() const { return m_sessionOpen; }
    int schoolCount() const { return m_schoolCount; }
    int classCount() const { return m_classCount; }
    bool computersListed() const { return m_computersListed; }
    int barButtonSize() const { return m_barButtonSize; }

private:
    enum class ChoiceStep { School, Class, Stop };

    void RunChoice(ChoiceStep step);
    ChoiceStep SchoolStep();
    ChoiceStep ClassStep();
    void ShowSchoolList();
    void ShowClassList();
    // Both true when a new choice cycle begins.
    void BeginChoiceCycle();
    bool ShowClassFace();
    ChoiceStep AfterFailedStart();
    bool StartClass();
    void ShowChoiceMenus();
    void ShowClassMenus();
    void SetMenus(const std::vector<const char*>& names, bool visible);
    void SaveWindowPosition();
    void EndSessionSteps();
    int AddChosenComputers(const std::vector<std::string>& chosenPcs);
    void Apply();

    IMainView& m_view;
    ISessionServices& m_services;
    ConsoleViews& m_views;
    IMainCommands& m_commands;
    IStudentCommands& m_students;
    MainViewState m_state;
    std::string m_baseCaption;

    int m_schoolCount = 0;
    int m_classCount = 0;
    bool m_sessionOpen = false;
    WindowRect m_savedBounds;  // width 0: not shrunk to the bar
    int m_barButtonSize = 32;
    bool m_barVertical = false;
    bool m_examMode = false;
    bool m_firstShow = true;
    bool m_autoOpenSchool = true;
    bool m_autoOpenClass = true;
    bool m_computersListed = false;
    // The computers chosen for the running session; the advertiser reads it
    // while the session lives.
    std::vector<std::string> m_chosenPcs;
};

// Every computer of the room as a computer-only row of glbKemUserList, each
// also an accepted computer; the number added.
int AddRoomComputers();
