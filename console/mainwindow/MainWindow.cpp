#include "console/mainwindow/MainWindow.h"

#include "base/Logger.h"
#include "classroom/KemUserList.h"
#include "console/dialogs/ConsoleDialogs.h"
#include "console/lockbar/LockBar.h"
#include "console/lockbar/LockBarPanel.h"
#include "console/mainwindow/MainCommandTexts.h"
#include "console/mainwindow/MainWindowCommands.h"
#include "console/mainwindow/MainWindowTexts.h"
#include "console/session/SessionServices.h"
#include "console/startup/ConsoleContext.h"
#include "console/studentlist/StudentListView.h"
#include "console/webweaver/SchoolPlatform.h"
#include "schooldata/MessageBoxes.h"
#include "schooldata/SettingsCatalogue.h"
#include "ui/PlainText.h"
#include "ui/WindowFrame.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmUserList* frmUserList = nullptr;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The images of the choice list by index: school, class, -, "..".
QIcon ChoiceIcon(const QStyle* style, int image) {
    switch (image) {
    case kSchoolImage: return style->standardIcon(QStyle::SP_DirHomeIcon);
    case kClassImage: return style->standardIcon(QStyle::SP_DirIcon);
    case kParentImage: return style->standardIcon(QStyle::SP_FileDialogToParent);
    default: return {};
    }
}

}  // namespace

TfrmUserList::TfrmUserList(ConsoleContext& context, ISessionServices& services, ViewWindows viewWindows,
                           QWidget* parent)
    : QMainWindow(parent), m_studentList(context.StudentList()), m_studentCommands(&m_studentList) {
    setObjectName("frmUserList");
    setWindowTitle(kDesignCaption);
    QFont font("Tahoma");
    font.setPointSize(8);
    setFont(font);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    setPalette(colours);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kDesignClientWidth, kDesignClientHeight);

    // The views first: the list, the commands and the controller use them.
    m_lockBar = dynamic_cast<LockBar*>(viewWindows.bar.get());
    m_views = std::make_unique<ConsoleViews>(m_studentCommands, std::move(viewWindows));
    BuildMenus();
    BuildPopups();
    m_commands = std::make_unique<MainWindowCommands>(*this, *m_views, context);
    BuildPanels();
    // Before the first show, which asks for the log-in.
    m_dialogs = std::make_unique<ConsoleDialogs>(context.DataModule(), this);

    InitTimer = new QTimer(this);
    InitTimer->setObjectName("InitTimer");
    InitTimer->setSingleShot(true);
    InitTimer->setInterval(kStartDelayMs);
    connect(InitTimer, &QTimer::timeout, this, [this] { m_controller->StartConsole(); });

    m_controller =
        std::make_unique<MainController>(*this, services, *m_views, m_commands->commands(), m_studentCommands);
    m_commands->commands().SetViewStyle(kStyleStored);
    FilesTabControls files{cbFileAction, cbAusteilen, btnClearAusteilen, btnTransfer,
                           findChild<QMenu*>("mmAuswaehlen"), this};
    m_filesTab = std::make_unique<FilesTab>(files, *this, m_transferEngine, m_classFolders, m_dialogs->FileDialogs());
    // A WebWeaver import into the distribute folder changes what the select menu offers.
    m_commands->platform().commands().hooks().rebuildSelectMenu = [this] {
        if (m_filesTab) m_filesTab->controller().BuildSelectMenu();
    };
    if (m_lockBar) {
        m_lockBar->Attach(*this, sbPanel, KvPopupMenu);
        connect(FindAction("mmMinimieren"), &QAction::triggered, this, [this] { m_lockBar->mmMinimierenClick(); });
    }
    // The form's pop-up menu, outside the bar.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!IsBarFace()) jolPopupMenu->popup(mapToGlobal(at));
    });
    ApplyAvailability();
    frmUserList = this;
}

TfrmUserList::~TfrmUserList() {
    if (frmUserList == this) frmUserList = nullptr;
    // The files tab's dialogs are the window's.
    m_filesTab.reset();
}

void TfrmUserList::BuildPanels() {
    m_stack = new QStackedWidget(this);
    setCentralWidget(m_stack);

    selPanel = new QWidget(m_stack);
    selPanel->setObjectName("selPanel");
    auto* selLayout = new QVBoxLayout(selPanel);
    lvHeader = new QLabel(selPanel);
    lvHeader->setObjectName("lvHeader");
    lvHeader->setTextFormat(Qt::RichText);
    lvHeader->setAlignment(Qt::AlignHCenter);
    lv = new QListWidget(selPanel);
    lv->setObjectName("lv");
    lv->setViewMode(QListView::IconMode);
    lv->setIconSize(QSize(48, 48));
    lv->setResizeMode(QListView::Adjust);
    lv->setMovement(QListView::Static);
    lv->setWordWrap(true);
    lv->setGridSize(QSize(120, 90));
    lv->installEventFilter(this);
    // A double click chooses; itemActivated would choose on a single click
    // with some desktop styles.
    connect(lv, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { ChoiceActivated(lv->row(item)); });
    selLayout->addWidget(lvHeader);
    selLayout->addWidget(lv, 1);
    m_stack->addWidget(selPanel);

    usrListPanel = new QWidget(m_stack);
    usrListPanel->setObjectName("usrListPanel");
    auto* listLayout = new QVBoxLayout(usrListPanel);
    auto* headerPanel = new QWidget(usrListPanel);
    headerPanel->setObjectName("listHeader");
    auto* headerLayout = new QVBoxLayout(headerPanel);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    listHeader = new QLabel(headerPanel);
    listHeader->setObjectName("listHeaderText");
    listHeader->setTextFormat(Qt::RichText);
    listHeader->setAlignment(Qt::AlignHCenter);
    TabSet1 = StudentListView::MakeTabBar(headerPanel);
    // Before the list follows the tab, so that its refresh sees the new
    // header state.
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int index) {
        if (m_controller) m_controller->SetTabIndex(index);
    });
    auto* toolRow = new QHBoxLayout();
    cbFileAction = new QComboBox(headerPanel);
    cbFileAction->setObjectName("cbFileAction");
    cbAusteilen = new QComboBox(headerPanel);
    cbAusteilen->setObjectName("cbAusteilen");
    cbAusteilen->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbAusteilen->setMinimumContentsLength(24);
    cbAusteilen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnClearAusteilen = new QToolButton(headerPanel);
    btnClearAusteilen->setObjectName("btnClearAusteilen");
    btnTransfer = new QToolButton(headerPanel);
    btnTransfer->setObjectName("btnTransfer");
    for (QWidget* widget : std::initializer_list<QWidget*>{cbFileAction, cbAusteilen, btnClearAusteilen, btnTransfer}) {
        widget->hide();
        // The chosen paths get the room that is left.
        toolRow->addWidget(widget, widget == cbAusteilen ? 8 : 0);
    }
    toolRow->addStretch(1);
    headerLayout->addWidget(listHeader);
    headerLayout->addWidget(TabSet1);
    headerLayout->addLayout(toolRow);
    UserList = new StudentListView(*this, *m_views, m_commands->commands(), m_studentCommands,
                                   &m_studentList, usrListPanel);
    UserList->setObjectName("UserList");
    UserList->AttachTabBar(TabSet1);
    listLayout->addWidget(headerPanel);
    listLayout->addWidget(UserList, 1);
    m_stack->addWidget(usrListPanel);

    sbPanel = new QWidget(m_stack);
    sbPanel->setObjectName("sbPanel");
    m_stack->addWidget(sbPanel);
    m_stack->setCurrentWidget(selPanel);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName("StatusText");
    // Hints name students and computers as they logged on.
    m_statusLabel->setTextFormat(Qt::PlainText);
    statusBar()->setObjectName("StatusBar");
    statusBar()->addWidget(m_statusLabel, 1);
}

QAction* TfrmUserList::AddAction(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    m_actions[name] = action;
    return action;
}

QMenu* TfrmUserList::AddMenu(QMenu* parent, const char* name, const QString& caption) {
    QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    m_actions[name] = menu->menuAction();
    return menu;
}

void TfrmUserList::BuildMenus() {
    menuBar()->setObjectName("MainMenuSchueler");
    QMenu* file = AddMenu(nullptr, "mmDatei", "&Datei");
    connect(AddAction(file, "mmKonfiguration", "Konfiguration..."), &QAction::triggered, this,
            [this] { m_controller->KonfigurationClick(); });
    AddAction(file, "menuOptions", "&Einstellungen...");
    AddAction(file, "Raumeinstellungen1", "Raumeinstellungen...");
    file->addSeparator();
    connect(AddAction(file, "mmBack", kBackQuit), &QAction::triggered, this, [this] { m_controller->BackClick(); });

    QMenu* view = AddMenu(nullptr, "mmAnsicht", "&Ansicht");
    AddAction(view, "miSymKlein", "Kleine Symbole");
    AddAction(view, "miSymMittel", QString::fromUtf8("Mittelgroße Symbole"));
    AddAction(view, "miSymGross", QString::fromUtf8("Große Symbole"));
    AddAction(view, "miShowListe", "Liste");
    QMenu* names = AddMenu(view, "mmAnzeigenamen", "Anzeigenamen");
    auto* nameGroup = new QActionGroup(this);
    for (auto [name, caption] : {std::pair{"mmFullName", "Voller Name"}, std::pair{"mmShortName", "Kurzer Name"},
                                 std::pair{"mmSureName", "Nur Nachname"}}) {
        QAction* action = AddAction(names, name, caption);
        action->setCheckable(true);
        nameGroup->addAction(action);
    }
    AddAction(view, "mmKleineSymbole", "Kleine Symbole")->setCheckable(true);
    AddAction(view, "mmMinimieren", "Minimieren");
    AddAction(view, "mmKlausurmodus", "Klausurmodus");

    QMenu* students = AddMenu(nullptr, "miSchueler", QString::fromUtf8("&Schüler"));
    AddAction(students, "mmMitNamenAnmelden", "Mit Namen anmelden")->setCheckable(true);
    AddAction(students, "AlleHinzufgen1", QString::fromUtf8("Alle  Übernehmen"));
    AddAction(students, "Alleentfernen1", "Alle  Entfernen");
    students->addSeparator();
    AddAction(students, "Einschalten1", "PC's Einschalten (WoL)");
    AddAction(students, "AlleNeustarten1", "PC's Neu starten");
    AddAction(students, "Herunterfahren1", "PC's Herunterfahren");

    AddMenu(nullptr, "mmAuswaehlen", QString::fromUtf8("&Auswählen"));
    QMenu* webWeaver = AddMenu(nullptr, "miWebWeaver", "WebWeaver");
    AddAction(webWeaver, "miWebWeaverImportAusteilen", "Import Austeilen...");
    AddAction(webWeaver, "miWebWeaverImportZurueckgeben", QString::fromUtf8("Import Zurückgeben..."));
    AddAction(webWeaver, "miWebWeaverExportEinsammeln", "Export Einsammeln...");
    AddAction(webWeaver, "ZumServergehen1", "WebWeaver starten");
    QMenu* tfk = AddMenu(nullptr, "miTfK", "TIME for kids");
    AddAction(tfk, "miTfKSchulfilterPlus", "Schulfilter Plus");
    // Always hidden; its items do nothing.
    QMenu* commSy = AddMenu(nullptr, "miCommSy", "&CommSy");
    AddAction(commSy, "miCommSyImportAusteilen", "Import Austeilen...");
    AddAction(commSy, "miCommSyImportZurueckgeben", QString::fromUtf8("Import Zurückgeben..."));
    AddAction(commSy, "miCommSyExportEinsammeln", "Export Einsammeln...");
    QMenu* help = AddMenu(nullptr, "mmHilfe", "&Hilfe");
    AddAction(help, "miHelp", "Inhalt");
    AddAction(help, "Info3", "Info");
}

void TfrmUserList::BuildPopups() {
    KvPopupMenu = new QMenu(this);
    KvPopupMenu->setObjectName("KvPopupMenu");
    connect(AddAction(KvPopupMenu, "KvZurueck", kBackQuit), &QAction::triggered, this, [this] { close(); });
    AddAction(KvPopupMenu, "pmRoomConfigKv", "Raumeinstellungen");
    jolPopupMenu = new QMenu(this);
    jolPopupMenu->setObjectName("jolPopupMenu");
    connect(AddAction(jolPopupMenu, "KvZurueck2", kBackReturn), &QAction::triggered, this, [this] { close(); });
    AddAction(jolPopupMenu, "pmRoomConfig", "Raumeinstellungen");
}

void TfrmUserList::ApplyAvailability() {
    // "Minimieren" shrinks the window to its lock bar.
    FindAction("mmMinimieren")->setEnabled(m_views->HasBar());
    // Items whose windows or commands the program does not have yet are
    // disabled, not silent: CommSy's items do nothing (and their menu is
    // never shown). The select menu is enabled once the files tab has built it.
    for (const char* name : {"miCommSyImportAusteilen", "miCommSyImportZurueckgeben", "miCommSyExportEinsammeln"})
        FindAction(name)->setEnabled(false);
}

QAction* TfrmUserList::FindAction(const std::string& name) const {
    auto found = m_actions.find(name);
    return found == m_actions.end() ? nullptr : found->second;
}

void TfrmUserList::ApplyState(const MainViewState& state) {
    SetPlainWindowTitle(*this, Q(state.caption));
    SetPlainText(*m_statusLabel, Q(state.statusText));
    switch (state.face) {
    case MainFace::Choice: m_stack->setCurrentWidget(selPanel); break;
    case MainFace::Class: m_stack->setCurrentWidget(usrListPanel); break;
    case MainFace::Bar: m_stack->setCurrentWidget(sbPanel); break;
    }
    const bool full = state.face != MainFace::Bar;
    menuBar()->setVisible(full);
    statusBar()->setVisible(full);
    ApplyFaceFrame(state.face);
    if (full && state.minimumWidth > 0) setMinimumSize(state.minimumWidth, state.minimumHeight);

    SetMarkup(*lvHeader, Q(state.choiceHeader));
    ApplyChoiceList(state);

    SetMarkup(*listHeader, Q(state.listHeader));
    // Not silently: the list follows every change of the tab, also one of
    // the program (a class opens on the first tab), or it would take the
    // teacher's next click on the tab shown before for one already handled.
    if (TabSet1->currentIndex() != state.tabIndex) TabSet1->setCurrentIndex(state.tabIndex);
    if (cbFileAction->currentIndex() != state.fileActionIndex) {
        const QSignalBlocker block(cbFileAction);
        cbFileAction->setCurrentIndex(state.fileActionIndex);
    }
    ApplyMenuVisibility(state);
    for (const auto& [name, checked] : state.menuChecked) {
        if (QAction* action = FindAction(name)) action->setChecked(checked);
    }
    if (QAction* back = FindAction("mmBack")) back->setText(Q(state.backCaption));
    m_backAction = state.backAction;
    if (!state.barBackCaption.empty()) FindAction("KvZurueck")->setText(Q(state.barBackCaption));
    if (!state.formBackCaption.empty()) FindAction("KvZurueck2")->setText(Q(state.formBackCaption));
}

void TfrmUserList::ApplyMenuVisibility(const MainViewState& state) {
    for (const auto& [name, visible] : state.menuVisible) {
        if (QAction* action = FindAction(name)) action->setVisible(visible);
    }
}

void TfrmUserList::ApplyChoiceList(const MainViewState& state) {
    m_choiceKind = state.choiceKind;
    if (state.choiceItems != m_shownItems) {
        m_shownItems = state.choiceItems;
        lv->clear();
        for (const ChoiceItem& item : m_shownItems) new QListWidgetItem(ChoiceIcon(style(), item.image), Q(item.text), lv);
    }
    if (state.choiceSelected >= 0 && state.choiceSelected < lv->count()) lv->setCurrentRow(state.choiceSelected);
}

void TfrmUserList::ChoiceActivated(int row) {
    if (row < 0) return;
    if (m_choiceKind == ChoiceKind::Schools) m_controller->SchoolChosen(row);
    else if (m_choiceKind == ChoiceKind::Classes) m_controller->ClassChosen(row);
}

void TfrmUserList::RefreshRows() { UserList->RefreshUserList(); }

void TfrmUserList::RefreshUserList() { m_controller->RefreshUserList(); }

void TfrmUserList::RepaintUserEntries(const std::vector<CKemUserRef>& entries) {
    UserList->RepaintEntries(entries);
}

void TfrmUserList::CloseWindow() {
    // Queued: the controller may be in the middle of a step.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// The position is the frame's, as move() takes it, so that a position that
// is kept and given back never drifts by the frame; the size is the inner
// one, as resize() takes it.
WindowRect TfrmUserList::WindowBounds() const { return {x(), y(), width(), height()}; }

void TfrmUserList::SetWindowBounds(const WindowRect& bounds) {
    // The bar's fixed size must not hold the full window small.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    move(bounds.left, bounds.top);
    resize(bounds.width, bounds.height);
}

void TfrmUserList::ApplyFaceFrame(MainFace face) {
    const bool bar = face == MainFace::Bar;
    if (bar == (windowType() == Qt::Tool)) return;
    // The stack is as large as its largest page: the other faces' pages
    // must not hold the bar wide.
    const QSizePolicy::Policy pages = bar ? QSizePolicy::Ignored : QSizePolicy::Preferred;
    for (QWidget* page : {selPanel, usrListPanel}) page->setSizePolicy(pages, pages);
    // A change of the window's flags hides it; it comes back where it was.
    const bool wasVisible = isVisible();
    const QPoint at = pos();
    if (bar) {
        // The bar's own fixed size (ApplyBar) stays.
        UserList->Presenter().ResetHover();
        setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setWindowFlags(Qt::Window);
    }
    move(at);
    if (wasVisible) show();
}

void TfrmUserList::StartWithoutShowing() {
    if (m_controller->OnShow()) InitTimer->start();
}

void TfrmUserList::SetInputEnabled(bool enabled) {
    if (enabled) {
        // Input that queued up meanwhile goes to disabled windows and is
        // dropped, so that no click starts a command after the editor ends.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) window->setEnabled(enabled);
    m_inputEnabled = enabled;
}

std::vector<std::string> TfrmUserList::ChooseComputers(const std::string& heading,
                                                       const std::vector<std::string>& computers) {
    return m_dialogs->ChooseComputers(heading, computers);
}

bool TfrmUserList::AskLogin() { return m_dialogs->AskLogin(); }

void TfrmUserList::SessionStarted() {
    if (m_filesTab) m_filesTab->controller().SessionStarted();
}

void TfrmUserList::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The design's size, or the bounds kept from another screen, may not
    // fit this one; the bar keeps itself on the work area.
    if (!event->spontaneous() && !IsBarFace() && windowType() != Qt::Tool) KeepWindowOnScreen(*this);
    if (m_controller->OnShow()) InitTimer->start();
}

void TfrmUserList::closeEvent(QCloseEvent* event) {
    // The console waits for the editor it started; a system that ends the
    // program meanwhile leaves the loop without this window's consent.
    if (!m_inputEnabled || !m_controller->OnClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // The program ends with its window. Qt's own rule (the last window
    // closed) counts neither the lock bar, a tool window, nor a window that
    // was never shown (a Kv start that failed), and counts every box that
    // closes while only the bar is left.
    QCoreApplication::quit();
}

void TfrmUserList::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitDisplayColumns();
}

void TfrmUserList::FitDisplayColumns() {
    if (UserList == nullptr) return;
    const int rowWidth = UserList->GetRowWidth();
    if (rowWidth <= 0) return;
    UserList->SetDisplayColumns(std::max(1, UserList->viewport()->width() / rowWidth));
}

void TfrmUserList::SetStatusText(const std::string& text) {
    if (!m_controller) return;
    m_controller->SetStatusText(text);
    SetPlainText(*m_statusLabel, Q(m_controller->state().statusText));
}

void TfrmUserList::UpdateCaption() {
    if (!m_controller) return;
    m_controller->UpdateCaption();
    SetPlainWindowTitle(*this, Q(m_controller->state().caption));
}

void TfrmUserList::UpdateListHeader() {
    if (!m_controller) return;
    m_controller->UpdateListHeader();
    SetMarkup(*listHeader, Q(m_controller->state().listHeader));
}

void TfrmUserList::SetExamMode(bool on) {
    if (m_controller) m_controller->SetExamMode(on);
}

NameStyle TfrmUserList::NameChoice() {
    switch (ReadSettingInt(settings::SchowNames)) {
    case 1: return NameStyle::Short;
    case 2: return NameStyle::Surname;
    default: return NameStyle::Full;
    }
}

int TfrmUserList::IconSize() { return m_controller ? m_controller->state().iconSize : kLargeIconSize; }

void TfrmUserList::ApplyTabControls(int tab) {
    constexpr int kFilesTab = 2;
    if (!m_controller || !m_filesTab) return;
    m_controller->SetTabMenus(tab);
    // After the tab's columns: the files tab runs its file action's update.
    m_filesTab->ShowTab(tab == kFilesTab);
    ApplyMenuVisibility(m_controller->state());
}

void TfrmUserList::ListLayoutChanged() { FitDisplayColumns(); }

int32_t TfrmUserList::GetTransferActive() { return m_filesTab ? m_filesTab->controller().TransferActive() : 0; }

void TfrmUserList::SetTransferActive(int32_t kind) {
    if (m_filesTab) m_filesTab->controller().SetTransferActive(kind);
}

void TfrmUserList::SetSelectMenuVisible(bool visible) {
    if (m_controller) m_controller->SetMenuVisible("mmAuswaehlen", visible);
}

void TfrmUserList::FileActionShown(int index) {
    if (m_controller && m_controller->state().fileActionIndex != index) m_controller->SetFileActionIndex(index);
}

void TfrmUserList::RepaintList() { UserList->RepaintRows(); }

void TfrmUserList::CloseScreenView() { m_views->CloseScreenView(); }

void TfrmUserList::CloseMosaic() { m_views->CloseMosaic(); }

WindowRect TfrmUserList::FrameBounds() {
    const QRect frame = WindowFrameBounds(*this);
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

BarRect TfrmUserList::WorkArea() {
    QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
    if (screen == nullptr) screen = this->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QRect area = screen->availableGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}

void TfrmUserList::MoveWindow(int left, int top) {
    m_barPlace = QPoint(left, top);
    MoveWindowFrame(*this, m_barPlace);
}

void TfrmUserList::KeepFramedBarOnWorkArea() {
    if (!IsBarFace()) return;
    // The size is the bar's own, fixed; the place the one it was given.
    const QSize outer = WindowFrameBounds(*this).size();
    const BarRect placed{m_barPlace.x(), m_barPlace.y(), outer.width(), outer.height()};
    const BarRect kept = KeepOnWorkArea(placed, WorkArea());
    if (kept.left != placed.left || kept.top != placed.top) MoveWindow(kept.left, kept.top);
}

void TfrmUserList::SetSessionOpen(bool open) { m_controller->SetSessionOpen(open); }

void TfrmUserList::SetSavedBounds(const WindowRect& bounds) { m_controller->SetSavedBounds(bounds); }

void TfrmUserList::BarChanged(int size, bool vertical) {
    m_controller->SetBarButtonSize(size);
    m_controller->SetBarVertical(vertical);
}

void TfrmUserList::EnterBarFace(const std::string& backCaption) { m_controller->EnterBarFace(backCaption); }

bool TfrmUserList::IsBarFace() const { return m_controller && m_controller->state().face == MainFace::Bar; }

void TfrmUserList::LeaveBar() { close(); }

void TfrmUserList::ApplyBar(const LockBarState& state) {
    m_lockBar->Panel()->Apply(state);
    setFixedSize(state.layout.clientWidth, state.layout.clientHeight);
    // The Kv mode's first show: the bar, laid out, where it belongs.
    if (!isVisible()) show();
    // The bar is kept on the work area with its frame, which the window
    // manager tells only once it shows the bar.
    if (!IsFrameReported(*this)) WhenFrameReported(*this, [this] { KeepFramedBarOnWorkArea(); });
}

bool TfrmUserList::AllRowLock(int type) {
    CAutoCritSec guard(&m_studentList.LockSection());
    CKemUser* all = m_studentList.GetUser(0);
    return all != nullptr && all->IsBlocked(type);
}

void TfrmUserList::SetBlockAll(int type, bool on) { m_studentCommands.SetBlockAll(type, on); }
void TfrmUserList::StopScreenStreamsAll() { m_studentCommands.StopScreenStreamsAll(); }
void TfrmUserList::SetScreenViewAll(bool on) { m_studentCommands.SetScreenViewAll(on); }
int TfrmUserList::CountScreenViews() { return m_studentCommands.CountScreenViews(); }
bool TfrmUserList::IsMosaicShown() { return m_views->IsMosaicShown(); }
void TfrmUserList::ShowMosaic() { m_views->ShowMosaic(); }

bool TfrmUserList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lv && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ChoiceActivated(lv->currentRow());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void RefreshUserListForm() {
    if (frmUserList) frmUserList->RefreshUserList();
}

void UserListChanged(const TListChange& change) {
    if (change.structure) return RefreshUserListForm();
    if (frmUserList) frmUserList->RepaintUserEntries(change.entries);
}

void ConnectionsCrowding(const std::string& address, bool crowded) {
    if (!frmUserList) return;
    const std::string notice = kConnectionsRefusedBegin + address + kConnectionsRefusedEnd;
    if (crowded) {
        frmUserList->SetStatusText(notice);
        return;
    }
    if (frmUserList->controller().ShowsStatusText(notice)) frmUserList->SetStatusText("");
}

std::unique_ptr<TfrmUserList> CreateMainWindow(ConsoleContext& context, ISessionServices& services,
                                               ViewWindows viewWindows) {
    return std::make_unique<TfrmUserList>(context, services, std::move(viewWindows));
}
