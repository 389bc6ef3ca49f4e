/*
 * Binds the files tab's widgets to a FilesTabController and draws the state it decides. The
 * constructor fills and styles the action box, then connects each control's user signal to a
 * controller method. The controller answers through the IFilesTabHost overrides, chiefly
 * ApplyFilesState, which copies the whole state into the widgets and keeps it for ApplyVisibility.
 * Window requests go on to IFilesTabWindow, and Post defers work to the event loop.
 */
#include "console/files/FilesTab.h"

#include "console/files/FilesTabTexts.h"
#include "ui/PlainText.h"
#include "ui/WaitWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace {

// The length is passed, so the whole string is converted, zero bytes included.
QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A file name as a menu caption: "&" would otherwise mark a shortcut key.
QString MenuCaption(const std::string& text) { return PlainCaption(Q(text)); }

}  // namespace

FilesTab::FilesTab(const FilesTabControls& controls, IFilesTabWindow& window, ITransferEngine& engine,
                   IClassFolders& folders, IFileDialogs& dialogs)
    : QObject(controls.owner), m_controls(controls), m_window(window), m_controller(*this, engine, folders, dialogs) {
    QComboBox* actions = m_controls.cbFileAction;
    // Captions are added only when the box comes empty; items already there are kept and only made
    // bold.
    if (actions->count() == 0) {
        for (const char* caption : kFileActionCaptions) actions->addItem(QString::fromUtf8(caption));
    }
    for (int i = 0; i < actions->count(); ++i) {
        QFont bold = actions->font();
        bold.setBold(true);
        actions->setItemData(i, bold, Qt::FontRole);
    }
    // The box measures its items in its own font; the bold ones need more,
    // or the pop-up cuts "Zurückgeben" short.
    QAbstractItemView* popup = actions->view();
    popup->setMinimumWidth(popup->sizeHintForColumn(0) + 2 * popup->frameWidth());
    actions->setCurrentIndex(kActionDistribute);
    m_controls.btnClearAusteilen->setText(QString::fromUtf8(kClearLinesCaption));
    // Nothing to choose from until the tab has built the menu.
    m_controls.mmAuswaehlen->menuAction()->setEnabled(false);
    // activated fires only on a choice by the user, never on setCurrentIndex, so the resets from
    // the state do not loop back here; hence byUser true.
    connect(actions, &QComboBox::activated, this, [this](int index) { m_controller.cbFileActionSelect(index, true); });
    connect(m_controls.cbAusteilen, &QComboBox::activated, this,
            [this](int index) { m_controller.cbAusteilenSelect(index); });
    connect(m_controls.btnClearAusteilen, &QToolButton::clicked, this,
            [this] { m_controller.btnClearAusteilenClick(); });
    connect(m_controls.btnTransfer, &QToolButton::clicked, this, [this] { m_controller.btnTransferClick(); });
    // The window starts with an empty list and the button in its start role.
    m_controller.ClearFileLines();
    m_controller.SetTransferActive(0);
}

FilesTab::~FilesTab() = default;

void FilesTab::ShowTab(bool filesTab) {
    m_tabShown = filesTab;
    ApplyVisibility();
    // With byUser false, the controller neither shows a box nor repaints the list for this
    // refresh.
    if (filesTab) m_controller.cbFileActionSelect(m_controls.cbFileAction->currentIndex(), false);
}

void FilesTab::ApplyVisibility() {
    // The list box and its clear button need both the tab and the distribute action; the action
    // box and the transfer button need only the tab.
    const bool lines = m_tabShown && m_shown.fileControlsVisible;
    m_controls.cbFileAction->setVisible(m_tabShown);
    m_controls.btnTransfer->setVisible(m_tabShown);
    m_controls.cbAusteilen->setVisible(lines);
    m_controls.btnClearAusteilen->setVisible(lines);
}

void FilesTab::ApplyFilesState(const FilesTabState& state) {
    m_shown = state;
    QComboBox* actions = m_controls.cbFileAction;
    if (actions->currentIndex() != state.fileActionIndex) {
        // Blocked, so that setting the box from the state emits no index signals to any listener.
        const QSignalBlocker block(actions);
        actions->setCurrentIndex(state.fileActionIndex);
    }
    actions->setEnabled(state.actionEnabled);
    m_window.FileActionShown(state.fileActionIndex);

    QComboBox* lines = m_controls.cbAusteilen;
    const QSignalBlocker block(lines);
    // The items are rebuilt only when the count or any text differs; an equal list keeps its items
    // as they are.
    bool same = lines->count() == static_cast<int>(state.lines.size());
    for (int i = 0; same && i < lines->count(); ++i) same = lines->itemText(i) == Q(state.lines[static_cast<size_t>(i)]);
    if (!same) {
        lines->clear();
        for (const std::string& line : state.lines) lines->addItem(Q(line));
    }
    // A selectedLine of -1 leaves the box with no current item.
    lines->setCurrentIndex(state.selectedLine);
    lines->setToolTip(PlainToolTip(Q(state.hint)));
    m_controls.btnClearAusteilen->setEnabled(state.clearEnabled);
    m_controls.btnTransfer->setText(Q(state.transferCaption));
    m_controls.btnTransfer->setEnabled(state.transferEnabled);
    ApplyVisibility();
}

void FilesTab::ShowSelectMenu(const std::vector<SelectMenuItem>& items) {
    // clear() removes the sub-menus' items but leaves the sub-menus
    // themselves, each holding its files, for every rebuild of the day.
    for (QMenu* sub : m_controls.mmAuswaehlen->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
    m_controls.mmAuswaehlen->clear();
    FillMenu(m_controls.mmAuswaehlen, items);
    // With no items, the menu cannot be opened.
    m_controls.mmAuswaehlen->menuAction()->setEnabled(!items.empty());
}

void FilesTab::FillMenu(QMenu* menu, const std::vector<SelectMenuItem>& items) {
    for (const SelectMenuItem& item : items) {
        switch (item.kind) {
        case SelectItemKind::ChooseFiles:
            connect(menu->addAction(MenuCaption(item.caption)), &QAction::triggered, this,
                    [this] { m_controller.miFileSearchClick(); });
            break;
        case SelectItemKind::ChooseFolder:
            connect(menu->addAction(MenuCaption(item.caption)), &QAction::triggered, this,
                    [this] { m_controller.miDirSearchClick(); });
            break;
        case SelectItemKind::Separator: menu->addSeparator(); break;
        case SelectItemKind::File: {
            QAction* action = menu->addAction(MenuCaption(item.caption));
            action->setData(Q(item.hint));
            action->setStatusTip(Q(item.hint));
            action->setToolTip(PlainToolTip(Q(item.hint)));
            // Copied into the lambda, because items lives only for this call.
            const std::string hint = item.hint;
            connect(action, &QAction::triggered, this, [this, hint] { m_controller.FileMenuItemClick(hint); });
            break;
        }
        // Sub-menus recurse as deep as the items nest; addMenu makes each new QMenu a child of
        // menu, which the delete loop in ShowSelectMenu relies on.
        case SelectItemKind::SubMenu: FillMenu(menu->addMenu(MenuCaption(item.caption)), item.items); break;
        }
    }
}

// These forward straight to the window; the tab adds nothing.
void FilesTab::SetSelectMenuVisible(bool visible) { m_window.SetSelectMenuVisible(visible); }
void FilesTab::UpdateListHeader() { m_window.UpdateListHeader(); }
void FilesTab::RepaintList() { m_window.RepaintList(); }
void FilesTab::CloseScreenView() { m_window.CloseScreenView(); }
void FilesTab::CloseMosaic() { m_window.CloseMosaic(); }

void FilesTab::BeginWait(const std::string& caption, const std::string& text) {
    // A wait window still held is handed to WaitAndFree before the next one, so m_wait holds at
    // most one.
    WaitAndFree(std::move(m_wait));
    m_wait = ShowWaitWindow(kWaitSeconds, kWaitAnimation, caption, "%s", text.c_str());
}

void FilesTab::EndWait() { WaitAndFree(std::move(m_wait)); }

QWidget* FilesTab::DialogParent() { return m_controls.owner; }

// A zero-delay single shot runs the task from the event loop after the current event; with this as
// context, Qt drops the task if the tab is destroyed first.
void FilesTab::Post(std::function<void()> task) { QTimer::singleShot(0, this, std::move(task)); }
