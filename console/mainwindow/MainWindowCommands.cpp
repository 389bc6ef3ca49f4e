/*
 * Connects the main window's menu and pop-up items to the console's command set and answers that
 * command set's requests for window-side work. The constructor first makes sure the pop-up items
 * exist, then connects every item by object name, then lets the school platform connect its own
 * items. Items are looked up first among the window's registered actions and then among all
 * QAction descendants of the window. Menu ticks and the list icon size are read and written
 * through the window's controller, not through the QActions. Each dialog is created on the stack,
 * run modally and destroyed when its method returns.
 */
#include "console/mainwindow/MainWindowCommands.h"

#include "base/Logger.h"
#include "console/dialogs/KlausurOptionsDialog.h"
#include "console/dialogs/KvRoomConfigDialog.h"
#include "console/mainwindow/MainCommandTexts.h"
#include "console/mainwindow/MainWindow.h"
#include "console/options/OptionsForm.h"
#include "console/startup/ConsoleContext.h"
#include "console/startup/Splash.h"
#include "console/webweaver/SchoolPlatform.h"
#include "schooldata/DataModule.h"
#include "ui/FileDialogs.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>

#include <memory>

namespace {

// The choice list's icon sizes by style; the list style shows small icons.
int ChoiceIconSize(int style) {
    // Small icons and the list style give 24, large icons give 48, and any other style gives 32.
    switch (style) {
    case kStyleSmallIcons:
    case kStyleList: return 24;
    case kStyleLargeIcons: return 48;
    default: return 32;
    }
}

}  // namespace

// m_dataModuleShare is declared before m_commands, so it is already built when m_commands binds to
// it because share is null.
MainWindowCommands::MainWindowCommands(TfrmUserList& window, ConsoleViews& views, ConsoleContext& context,
                                       IExchangeShare* share)
    : m_window(window),
      m_context(context),
      m_dataModuleShare(context.DataModule()),
      m_commands(*this, share ? *share : m_dataModuleShare, views, &context.StudentList()),
      m_platform(std::make_unique<TSchoolPlatform>(&window)) {
    // Must run before ConnectMenus: Connect finds items only by name, and without the pop-up items
    // it would log them as missing and skip them.
    BuildPopupItems();
    ConnectMenus();
    m_platform->ConnectMenus([this](const char* name) { return m_window.FindAction(name); });
}

MainWindowCommands::~MainWindowCommands() = default;

// A null menu with no existing item gives null; callers skip such items.
QAction* MainWindowCommands::ItemIn(QMenu* menu, const char* name, const char* caption) {
    if (QAction* action = m_window.FindAction(name)) return action;
    if (QAction* action = m_window.findChild<QAction*>(name)) return action;
    if (!menu) return nullptr;
    // The new item is a child of the menu, which descends from the window, so the findChild lookup
    // in Connect reaches it.
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    return action;
}

void MainWindowCommands::BuildPopupItems() {
    // The pop-up menus carry the power and help items of the main menu.
    QMenu* form = m_window.findChild<QMenu*>("jolPopupMenu");
    QMenu* bar = m_window.findChild<QMenu*>("KvPopupMenu");
    // One item may sit in both menus.
    QAction* power[] = {ItemIn(form, "MenuItem15", "PC's Einschalten (WoL)"),
                        ItemIn(form, "MenuItem17", "PC's Neu starten"),
                        ItemIn(form, "MenuItem18", "PC's Herunterfahren")};
    ItemIn(form, "MenuItem20", "Hilfe");
    if (bar) {
        for (QAction* action : power) {
            // The contains check keeps an item from being added twice when the bar menu already
            // holds it.
            if (action && !bar->actions().contains(action)) bar->addAction(action);
        }
        ItemIn(bar, "pmKvHelp", "Hilfe");
    }
    // Parented to the window, so Qt deletes it with the window; the destructor does not.
    m_popupAddDelAllUser = new QMenu(&m_window);
    m_popupAddDelAllUser->setObjectName("PopupAddDelAllUser");
    ItemIn(m_popupAddDelAllUser, "miAddAllUser", "Alle übernehmen");
    ItemIn(m_popupAddDelAllUser, "miDelAllUser", "Alle entfernen");
}

void MainWindowCommands::Connect(const char* name, const std::function<void()>& command) {
    QAction* action = m_window.FindAction(name);
    if (!action) action = m_window.findChild<QAction*>(name);
    if (!action) {
        LogWarning("Menu item %s is missing", name);
        return;
    }
    // The command is copied into the lambda. Because this object is the connection's context, the
    // connection ends when this object is destroyed, so the lambdas' references to m_commands stay
    // valid.
    QObject::connect(action, &QAction::triggered, this, [command] { command(); });
}

void MainWindowCommands::ConnectMenus() {
    MainCommands& c = m_commands;
    // Indexed by the style value, so kStyleSmallIcons through kStyleList must be 0 to 3 in this
    // order.
    const char* styles[] = {"miSymKlein", "miSymMittel", "miSymGross", "miShowListe"};
    for (int style = kStyleSmallIcons; style <= kStyleList; ++style) {
        if (QAction* action = m_window.FindAction(styles[style])) action->setCheckable(true);
        Connect(styles[style], [&c, style] { c.SetViewStyle(style); });
    }
    Connect("mmKleineSymbole", [&c] { c.mmKleineSymboleClick(); });
    Connect("mmFullName", [&c] { c.mmFullNameClick(); });
    Connect("mmShortName", [&c] { c.mmShortNameClick(); });
    Connect("mmSureName", [&c] { c.mmSureNameClick(); });
    Connect("mmMitNamenAnmelden", [&c] { c.mmMitNamenAnmeldenClick(); });
    // The main menu item and the pop-up item run the same command.
    for (const char* name : {"AlleHinzufgen1", "miAddAllUser"}) Connect(name, [&c] { c.AddAllToClass(); });
    for (const char* name : {"Alleentfernen1", "miDelAllUser"}) Connect(name, [&c] { c.RemoveAllFromClass(); });
    for (const char* name : {"Raumeinstellungen1", "pmRoomConfigKv", "pmRoomConfig"})
        Connect(name, [&c] { c.pmRoomConfigKvClick(); });
    Connect("menuOptions", [&c] { c.menuOptionsClick(); });
    for (const char* name : {"Einschalten1", "MenuItem15"}) Connect(name, [&c] { c.WakeAllUsers(); });
    for (const char* name : {"AlleNeustarten1", "MenuItem17"})
        Connect(name, [&c] { c.RebootAllUsers(); });
    for (const char* name : {"Herunterfahren1", "MenuItem18"})
        Connect(name, [&c] { c.ShutdownAllUsers(); });
    // Only the main menu's help item gets F1; the pop-up help items share its command without the
    // key.
    if (QAction* help = m_window.FindAction("miHelp")) help->setShortcut(QKeySequence(Qt::Key_F1));
    for (const char* name : {"miHelp", "pmKvHelp", "MenuItem20"}) Connect(name, [&c] { c.miHelpClick(); });
    Connect("Info3", [&c] { c.Info3Click(); });
}

void MainWindowCommands::PopupAddDelAllUser() { m_popupAddDelAllUser->popup(QCursor::pos()); }

bool MainWindowCommands::IsMenuChecked(const std::string& name) {
    // The controller's tick, not the item's: a checkable item has flipped
    // its own tick already when its command runs.
    return m_window.controller().IsMenuChecked(name);
}

void MainWindowCommands::SetMenuChecked(const std::string& name, bool checked) {
    m_window.controller().SetMenuChecked(name, checked);
}

void MainWindowCommands::SetChoiceStyle(int style) {
    auto* lv = m_window.findChild<QListWidget*>("lv");
    if (!lv) return;
    const int size = ChoiceIconSize(style);
    lv->setIconSize(QSize(size, size));
    // An empty QSize drops the grid for list mode. In icon mode the large style gives 48-pixel
    // icons in a 120 by 90 grid.
    if (style == kStyleList) {
        lv->setViewMode(QListView::ListMode);
        lv->setGridSize(QSize());
        return;
    }
    lv->setViewMode(QListView::IconMode);
    // Room for the icon and two lines of a name below it.
    lv->setGridSize(QSize(size + 72, size + 42));
}

void MainWindowCommands::SetListIconSize(int size) { m_window.controller().SetIconSize(size); }

void MainWindowCommands::RefreshUserList() { m_window.RefreshUserList(); }

WindowRect MainWindowCommands::WindowBounds() {
    const QRect frame = m_window.frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

void MainWindowCommands::ShowOptionsDialog() {
    TOptionsForm form(m_platform->client(), m_platform->choosers(), &m_window);
    form.SetHelp([this] { m_commands.miHelpClick(); });
    form.exec();
}

void MainWindowCommands::ShowRoomConfig(int top, int left) {
    QtFileDialogs fileDialogs;
    ShowRoomConfigDialog(fileDialogs, m_context.DataModule(), &m_window, top, left);
}

void MainWindowCommands::ShowSplashFor(const std::string& modeWord, int ms) {
    ShowSplash(modeWord);
    ShowSplashProgress("");
    // Keeps the splash up until ms milliseconds from now and then closes it, so the call blocks
    // for about that long.
    SplashWaitUntil(SplashTickCount() + static_cast<uint64_t>(ms));
    CloseSplash();
}

// Passes on the dialog's answer from Ask unchanged.
int MainWindowCommands::ShowExamDialog() {
    TfrmKlausurOptions dialog(&m_window);
    return dialog.Ask();
}
