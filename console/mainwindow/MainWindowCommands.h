#pragma once
// The main window's menu commands on the Qt side: connects the menu and
// pop-up items to the console's command set (MainCommands, which it owns)
// and gives the commands what they need of the window (ticks, the choice
// list's look, the list's icon size, the dialogs and pop-ups). The ticks
// and the icon size live in the window's controller state, so that every
// later drawing keeps them.

#include "console/mainwindow/DataModuleExchangeShare.h"
#include "console/mainwindow/MainCommands.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class ConsoleContext;
class ConsoleViews;
class QAction;
class QMenu;
class TfrmUserList;

class MainWindowCommands : public QObject, public IMainCommandsHost {
public:
    // Connects the window's items; the window, the views and the context
    // must outlive this object. share null: the data module's.
    MainWindowCommands(TfrmUserList& window, ConsoleViews& views, ConsoleContext& context,
                       IExchangeShare* share = nullptr);
    ~MainWindowCommands() override;

    MainCommands& commands() { return m_commands; }
    QMenu* PopupAddDelAllUserMenu() const { return m_popupAddDelAllUser; }

    bool IsMenuChecked(const std::string& name) override;
    void SetMenuChecked(const std::string& name, bool checked) override;
    void SetChoiceStyle(int style) override;
    void SetListIconSize(int size) override;
    void RefreshUserList() override;
    WindowRect WindowBounds() override;
    void ShowOptionsDialog() override;
    void ShowRoomConfig(int top, int left) override;
    void ShowSplashFor(const std::string& modeWord, int ms) override;
    void PopupAddDelAllUser() override;
    int ShowExamDialog() override;

private:
    void BuildPopupItems();
    void ConnectMenus();
    // The window's item of that name, else one added to the menu.
    QAction* ItemIn(QMenu* menu, const char* name, const char* caption);
    void Connect(const char* name, const std::function<void()>& command);

    TfrmUserList& m_window;
    ConsoleContext& m_context;
    DataModuleExchangeShare m_dataModuleShare;
    MainCommands m_commands;
    QMenu* m_popupAddDelAllUser = nullptr;
};
