#pragma once
// The main window's menu commands on the Qt side: connects the menu and
// pop-up items to MainCommands and gives the commands what they need of
// the window (ticks, the choice list's look, the list's icon size, the
// dialogs). The ticks and the icon size live in the window's controller
// state, so that every later drawing keeps them.

#include "console/mainwindow/DataModuleExchangeShare.h"
#include "console/mainwindow/MainCommands.h"

#include <QObject>

#include <functional>
#include <string>

class ISessionServices;
class QAction;
class QMenu;
class TfrmUserList;

class MainWindowCommands : public QObject, public IMainCommandsHost {
public:
    // Parts of the console that are not part of the program yet are reached
    // through these; without one the command is logged and does nothing.
    struct Hooks {
        std::function<void()> showOptions;
        std::function<void(const std::string& modeWord, int ms)> showSplash;
        // Replaces the room configuration dialog (tests).
        std::function<void(int top, int left)> showRoomConfig;
    };

    // Connects the window's items; the window and the services must outlive
    // this object. share null: the data module's.
    MainWindowCommands(TfrmUserList& window, ISessionServices& services, IExchangeShare* share = nullptr);
    ~MainWindowCommands() override;

    MainCommands& commands() { return m_commands; }
    Hooks& hooks() { return m_hooks; }
    // "Alle übernehmen", "Alle entfernen" at the mouse cursor.
    void PopupAddDelAllUser();
    QMenu* PopupAddDelAllUserMenu() const { return m_popupAddDelAllUser; }

    bool IsMenuChecked(const std::string& name) override;
    void SetMenuChecked(const std::string& name, bool checked) override;
    void SetChoiceStyle(int style) override;
    void SetListIconSize(int size) override;
    void RefreshUserList() override;
    void CloseScreenView() override;
    void CloseMosaic() override;
    WindowRect WindowBounds() override;
    void ShowOptionsDialog() override;
    void ShowRoomConfig(int top, int left) override;
    void ShowSplashFor(const std::string& modeWord, int ms) override;

private:
    void BuildPopupItems();
    void ConnectMenus();
    // The window's item of that name, else one added to the menu.
    QAction* ItemIn(QMenu* menu, const char* name, const char* caption);
    void Connect(const char* name, const std::function<void()>& command);

    TfrmUserList& m_window;
    ISessionServices& m_services;
    DataModuleExchangeShare m_dataModuleShare;
    MainCommands m_commands;
    Hooks m_hooks;
    QMenu* m_popupAddDelAllUser = nullptr;
};
