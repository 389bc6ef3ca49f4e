/*
 * Builds the main window from three fixed page descriptions, sends every widget signal to the
 * controller, and redraws the widgets from the view state the controller supplies. The constructor
 * builds the menu, then one stacked page per entry of kAllPages, then the start timer, and creates
 * the controller last. Line edits and memos are held in maps keyed by field, and buttons in
 * per-page maps keyed by role; the Apply and Focus methods reach the widgets only through these
 * maps. While ApplyState runs, m_applying blocks the memo and list signals that the redraw itself
 * sets off. Line edits need no such guard, because they report only textEdited.
 */
#include "configeditor/mainwindow/MainConfigForm.h"

#include "configeditor/mainwindow/ButtonRowLayout.h"
#include "configeditor/mainwindow/ConfigTexts.h"
#include "ui/PlainText.h"
#include "ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Starting size of the window; the minimum below is the smallest size the user can drag it to.
constexpr int kClientWidth = 579;
constexpr int kClientHeight = 463;
constexpr int kMinWidth = 440;
constexpr int kMinHeight = 400;
// Delay between a show that OnShow accepts and the controller's TimerStartTimer call.
constexpr int kStartDelayMs = 500;
// The light yellow of the Windows tool-tip background (clInfoBk).
constexpr QRgb kInfoBackground = 0xFFFFE1;

using Handler = void (TConfigController::*)();

// One line edit or memo: its field is the key in m_lineEdits or m_memos, and a null hint leaves
// the tool tip unset.
struct EditSpec {
    TConfigField field;
    const char* objectName;
    const char* label;
    const char* hint;  // nullptr: none
};

// One button of a page's button row; role is its key in the page's button map and in
// TConfigButtons.
struct ButtonSpec {
    TConfigButton role;
    const char* objectName;
    const char* caption;
    const char* hint;
    Handler handler;
};

// Every entry in edits gets a label with the required star; the memo gets a plain label spanning
// both columns. Buttons appear in the row in vector order.
struct PageSpec {
    const char* objectName;
    const char* caption;
    const char* listName;
    std::vector<EditSpec> edits;
    EditSpec memo;
    std::vector<ButtonSpec> buttons;
};

// The descriptions are function-local statics, built on the first call and shared afterwards. Any
// page other than Schools or Classes gets the students description. Only the schools page sets
// hints on its edit and its buttons.
const PageSpec& SpecOf(TConfigPage page) {
    using C = TConfigController;
    static const PageSpec schools{
        "tabSchulen",
        kTabSchulen,
        "SchulenListBox",
        {{TConfigField::SchoolName, "edSchulName", kLabelName, kHintSchulName}},
        {TConfigField::SchoolMemo, "MemoSchule", kLabelInformationen, nullptr},
        {{TConfigButton::Loeschen, "btnSchuleDelete", kButtonLoeschen, kHintSchuleLoeschen, &C::btnSchuleDeleteClick},
         {TConfigButton::Bearbeiten, "btnSchuleBearbeiten", kButtonBearbeiten, kHintSchuleBearbeiten,
          &C::btnSchuleBearbeitenClick},
         {TConfigButton::Hinzufuegen, "btnSchuleNew", kButtonHinzufuegen, kHintHinzufuegen, &C::btnSchuleNewClick},
         {TConfigButton::Aendern, "btnSchuleSave", kButtonAendern, kHintAendern, &C::btnSchuleSaveClick},
         {TConfigButton::Verwerfen, "btnSchuleCancel", kButtonVerwerfen, kHintVerwerfen, &C::btnSchuleCancelClick}}};
    static const PageSpec classes{
        "tabKlassen",
        kTabKlassen,
        "KlassenListBox",
        {{TConfigField::ClassName, "edKlassenName", kLabelKlasse, kHintKlassenName}},
        {TConfigField::ClassMemo, "MemoKlasse", kLabelInformationen, nullptr},
        {{TConfigButton::Loeschen, "btnKlasseDelete", kButtonLoeschen, nullptr, &C::btnKlasseDeleteClick},
         {TConfigButton::Bearbeiten, "btnKlasseBearbeiten", kButtonBearbeiten, nullptr, &C::btnKlasseBearbeitenClick},
         {TConfigButton::Hinzufuegen, "btnKlasseNew", kButtonHinzufuegen, nullptr, &C::btnKlasseNewClick},
         {TConfigButton::Aendern, "btnKlasseSave", kButtonAendern, nullptr, &C::btnKlasseSaveClick},
         {TConfigButton::Verwerfen, "btnKlasseCancel", kButtonVerwerfen, nullptr, &C::btnKlasseCancelClick},
         {TConfigButton::Zurueck, "btnKlasseBack", kButtonZurueck, nullptr, &C::btnKlasseBackClick}}};
    static const PageSpec students{
        "tabSchueler",
        kTabSchueler,
        "lbSchueler",
        {{TConfigField::StudentName, "edSchuelerName", kLabelName, nullptr},
         {TConfigField::StudentVorname, "edSchuelerVorname", kLabelVorname, nullptr}},
        {TConfigField::StudentMemo, "MemoSchueler", kLabelInformationen, nullptr},
        {{TConfigButton::Loeschen, "btnSchuelerDelete", kButtonLoeschen, nullptr, &C::btnSchuelerDeleteClick},
         {TConfigButton::Hinzufuegen, "btnSchuelerNew", kButtonHinzufuegen, nullptr, &C::btnSchuelerNewClick},
         {TConfigButton::Aendern, "btnSchuelerSave", kButtonAendern, nullptr, &C::btnSchuelerSaveClick},
         {TConfigButton::Verwerfen, "btnSchuelerCancel", kButtonVerwerfen, nullptr, &C::btnSchuelerCancelClick},
         {TConfigButton::Zurueck, "btnSchuelerBack", kButtonZurueck, nullptr, &C::btnSchuelerBackClick}}};
    switch (page) {
    case TConfigPage::Schools: return schools;
    case TConfigPage::Classes: return classes;
    default: return students;
    }
}

// The order in which pages enter the stacked widget. ApplyState and FocusField call
// setCurrentIndex(static_cast<int>(page)), and Widgets indexes m_pages the same way, so this order
// must match the enum's values.
constexpr TConfigPage kAllPages[] = {TConfigPage::Schools, TConfigPage::Classes, TConfigPage::Students};

// Converts a UTF-8 std::string using its explicit length, so the text is not cut at an embedded
// NUL.
QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Maps a role to its flag in TConfigButtons; a value outside the enum falls through to false.
bool Enabled(const TConfigButtons& buttons, TConfigButton role) {
    switch (role) {
    case TConfigButton::Loeschen: return buttons.loeschen;
    case TConfigButton::Bearbeiten: return buttons.bearbeiten;
    case TConfigButton::Hinzufuegen: return buttons.hinzufuegen;
    case TConfigButton::Aendern: return buttons.aendern;
    case TConfigButton::Verwerfen: return buttons.verwerfen;
    case TConfigButton::Zurueck: return buttons.zurueck;
    }
    return false;
}

// The label of a required edit: its caption and a red star.
QWidget* RequiredLabel(const char* caption, QWidget* parent) {
    // Zero margins and 2 px spacing keep the star directly beside the caption in the form's first
    // column.
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(QString::fromUtf8(caption), box));
    auto* star = new QLabel(QString::fromUtf8(kRequiredMark), box);
    star->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    layout->addWidget(star);
    return box;
}

}  // namespace

TMainConfigForm::TMainConfigForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainConfigForm"));
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kMinWidth, kMinHeight);
    // Paints the window background in the tool-tip yellow; without autofill the palette colour
    // would not be drawn.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(kInfoBackground));
    setPalette(colours);
    setAutoFillBackground(true);

    BuildMenu();
    MainPageControl = new QStackedWidget(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    for (TConfigPage page : kAllPages)
        MainPageControl->addWidget(BuildPage(page));
    setCentralWidget(MainPageControl);

    TimerStart = new QTimer(this);
    TimerStart->setObjectName(QStringLiteral("TimerStart"));
    TimerStart->setInterval(kStartDelayMs);
    TimerStart->setSingleShot(true);
    // The timer is single-shot, so each start gives exactly one TimerStartTimer call.
    connect(TimerStart, &QTimer::timeout, this, [this] {
        TimerStart->stop();
        m_controller->TimerStartTimer();
    });

    // Created after every widget and map exists, because the controller is given the whole form as
    // its view. The signal lambdas use m_controller and so depend on it being set before any of
    // them fires.
    m_controller = std::make_unique<TConfigController>(*this);
}

// FormDestroy: the controller's lists go with it.
TMainConfigForm::~TMainConfigForm() = default;

void TMainConfigForm::BuildMenu() {
    // "Beenden" is an action placed directly on the menu bar, not an entry inside a menu.
    QAction* beenden = menuBar()->addAction(QString::fromUtf8(kMenuBeenden));
    beenden->setObjectName(QStringLiteral("Beenden1"));
    connect(beenden, &QAction::triggered, this, [this] { m_controller->Beenden1Click(); });
    QMenu* hilfe = menuBar()->addMenu(QString::fromUtf8(kMenuHilfe));
    hilfe->setObjectName(QStringLiteral("Hilfe1"));
    QAction* inhalt = hilfe->addAction(QString::fromUtf8(kMenuInhalt));
    inhalt->setObjectName(QStringLiteral("miInhalt"));
    inhalt->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 works on every page, whatever has the focus.
    addAction(inhalt);
    connect(inhalt, &QAction::triggered, this, [this] { m_controller->miInhaltClick(); });
}

// Lays out a page as a header, then the list beside a tab widget holding the edits (list and tabs
// stretched 2:3), then the button row. The middle row takes all the extra height.
QWidget* TMainConfigForm::BuildPage(TConfigPage page) {
    const PageSpec& spec = SpecOf(page);
    PageWidgets& widgets = Widgets(page);
    auto* pageWidget = new QWidget;
    pageWidget->setObjectName(QString::fromUtf8(spec.objectName));
    pageWidget->setWindowTitle(QString::fromUtf8(spec.caption));
    auto* layout = new QVBoxLayout(pageWidget);

    widgets.header = new QLabel(pageWidget);
    widgets.header->setObjectName(QString::fromUtf8(spec.objectName) + QStringLiteral("Header"));
    // The run-time headers start with their frame, so that the page is laid
    // out for their large font from the start.
    const char* header = page == TConfigPage::Schools   ? kSchoolsHeader
                         : page == TConfigPage::Classes ? kClassesHeaderBegin
                                                        : kStudentsHeaderBegin;
    // Only the class and student headers get kHeaderEnd. ApplyState later replaces those two
    // headers, but only when the state carries a non-empty header text.
    SetMarkup(*widgets.header, QString::fromUtf8(header) +
                                   QString::fromUtf8(page == TConfigPage::Schools ? "" : kHeaderEnd));
    layout->addWidget(widgets.header);

    auto* middle = new QHBoxLayout;
    widgets.list = new QListWidget(pageWidget);
    widgets.list->setObjectName(QString::fromUtf8(spec.listName));
    middle->addWidget(widgets.list, 2);

    widgets.tabs = new QTabWidget(pageWidget);
    auto* general = new QWidget(widgets.tabs);
    auto* form = new QGridLayout(general);
    int row = 0;
    // Each edit takes one grid row, with its label in column 0 and the edit in column 1. The memo
    // label takes the next row and the memo the row after it, which is the row that stretches. For
    // students this gives name in row 0, Vorname in row 1, memo label in row 2 and memo in row 3.
    for (const EditSpec& edit : spec.edits) {
        form->addWidget(RequiredLabel(edit.label, general), row, 0);
        AddLineEdit(general, edit.field, row++);
        // AddLineEdit stores the edit in the map, so the name and the hint are set through the map
        // afterwards.
        m_lineEdits[edit.field]->setObjectName(QString::fromUtf8(edit.objectName));
        if (edit.hint != nullptr)
            m_lineEdits[edit.field]->setToolTip(QString::fromUtf8(edit.hint));
    }
    form->addWidget(new QLabel(QString::fromUtf8(spec.memo.label), general), row++, 0, 1, 2);
    AddMemo(general, spec.memo.field, row);
    m_memos[spec.memo.field]->setObjectName(QString::fromUtf8(spec.memo.objectName));
    form->setRowStretch(row, 1);
    form->setColumnStretch(1, 1);
    widgets.tabs->addTab(general, QString::fromUtf8(kTabAllgemein));
    middle->addWidget(widgets.tabs, 3);
    layout->addLayout(middle, 1);

    AddButtons(page, pageWidget);
    ConnectList(page);
    return pageWidget;
}

// The static_cast requires the form's layout to be a QGridLayout. Return in an edit goes to the
// controller as EnterPressed for that field.
void TMainConfigForm::AddLineEdit(QWidget* form, TConfigField field, int row) {
    auto* edit = new QLineEdit(form);
    static_cast<QGridLayout*>(form->layout())->addWidget(edit, row, 1);
    m_lineEdits[field] = edit;
    // textEdited, not textChanged: only the user's typing edits the page.
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { m_controller->FieldChanged(field, Utf8(text)); });
    connect(edit, &QLineEdit::returnPressed, this, [this, field] { m_controller->EnterPressed(field); });
}

void TMainConfigForm::AddMemo(QWidget* form, TConfigField field, int row) {
    auto* memo = new QPlainTextEdit(form);
    static_cast<QGridLayout*>(form->layout())->addWidget(memo, row, 0, 1, 2);
    m_memos[field] = memo;
    // textChanged also fires for setPlainText, so the m_applying guard stops ApplyField's redraws
    // from coming back as user edits.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, field, memo] {
        if (!m_applying)
            m_controller->FieldChanged(field, Utf8(memo->toPlainText()));
    });
}

// Builds the page's buttons in spec order, records each in the page's map under its role, and adds
// the row below the middle row.
void TMainConfigForm::AddButtons(TConfigPage page, QWidget* pageWidget) {
    auto* row = new ButtonRowLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (const ButtonSpec& spec : SpecOf(page).buttons) {
        auto* button = new QPushButton(QString::fromUtf8(spec.caption), pageWidget);
        button->setObjectName(QString::fromUtf8(spec.objectName));
        if (spec.hint != nullptr)
            button->setToolTip(QString::fromUtf8(spec.hint));
        button->setAutoDefault(false);
        // The handler is copied into the lambda and is called on the controller that exists when
        // the click happens.
        const Handler handler = spec.handler;
        connect(button, &QPushButton::clicked, this, [this, handler] { (m_controller.get()->*handler)(); });
        Widgets(page).buttons[spec.role] = button;
        row->addWidget(button);
    }
    // The static_cast requires the page widget's layout to be the QVBoxLayout made in BuildPage.
    static_cast<QVBoxLayout*>(pageWidget->layout())->addLayout(row);
}

void TMainConfigForm::ConnectList(TConfigPage page) {
    QListWidget* list = Widgets(page).list;
    // Ignores row changes caused by ApplyPage and the row -1 that a cleared list or a removed
    // selection reports.
    connect(list, &QListWidget::currentRowChanged, this, [this, page](int row) {
        if (!m_applying && row >= 0)
            m_controller->ListClicked(page, row);
    });
    // Double clicks are not guarded by m_applying; the row is looked up from the clicked item.
    connect(list, &QListWidget::itemDoubleClicked, this, [this, page, list](QListWidgetItem* item) {
        m_controller->ListDoubleClicked(page, list->row(item));
    });
}

// Draws the state in a fixed order: caption, current page, the two run-time headers, then every
// page's list and buttons, then every field. Headers whose text is empty keep what they showed
// before.
void TMainConfigForm::ApplyState(const TConfigViewState& state) {
    m_applying = true;
    SetPlainWindowTitle(*this, Text(state.caption));
    MainPageControl->setCurrentIndex(static_cast<int>(state.page));
    if (!state.classesHeader.empty())
        SetMarkup(*Widgets(TConfigPage::Classes).header, Text(state.classesHeader));
    if (!state.studentsHeader.empty())
        SetMarkup(*Widgets(TConfigPage::Students).header, Text(state.studentsHeader));
    for (TConfigPage page : kAllPages)
        ApplyPage(page, state.Page(page));
    // Fields are visited by index 0 to kConfigFieldCount - 1, each cast back to TConfigField.
    for (size_t i = 0; i < kConfigFieldCount; ++i)
        ApplyField(static_cast<TConfigField>(i), state.fields[i]);
    m_applying = false;
}

void TMainConfigForm::ApplyPage(TConfigPage page, const TConfigPageState& state) {
    PageWidgets& widgets = Widgets(page);
    QStringList items;
    for (const std::string& item : state.items)
        items.append(Text(item));
    // The list is rebuilt only when the count or any item text differs, so an unchanged list keeps
    // its items and current row.
    bool same = widgets.list->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = widgets.list->item(i)->text() == items[i];
    if (!same) {
        widgets.list->clear();
        widgets.list->addItems(items);
    }
    // Setting the row only when it differs avoids firing currentRowChanged with no change. The
    // signal is ignored anyway while m_applying is set.
    if (widgets.list->currentRow() != state.selected)
        widgets.list->setCurrentRow(state.selected);
    // Every button of the page is set from the flag for its role.
    for (auto& [role, button] : widgets.buttons)
        button->setEnabled(Enabled(state.buttons, role));
}

// A line edit is updated only when its text differs, so a field whose text is unchanged keeps its
// cursor. A field held in neither map is ignored.
void TMainConfigForm::ApplyField(TConfigField field, const std::string& text) {
    const QString shown = Text(text);
    if (auto edit = m_lineEdits.find(field); edit != m_lineEdits.end()) {
        if (edit->second->text() != shown)
            edit->second->setText(shown);
        return;
    }
    if (auto memo = m_memos.find(field); memo != m_memos.end() && memo->second->toPlainText() != shown)
        memo->second->setPlainText(shown);
}

// Switches to the field's page and to its first tab ("Allgemein") before focusing. selectAll
// applies only to line edits.
void TMainConfigForm::FocusField(TConfigField field, bool selectAll) {
    const TConfigPage page = PageOf(field);
    MainPageControl->setCurrentIndex(static_cast<int>(page));
    Widgets(page).tabs->setCurrentIndex(0);
    if (auto edit = m_lineEdits.find(field); edit != m_lineEdits.end()) {
        edit->second->setFocus();
        if (selectAll)
            edit->second->selectAll();
        return;
    }
    if (auto memo = m_memos.find(field); memo != m_memos.end())
        memo->second->setFocus();
}

void TMainConfigForm::FocusList(TConfigPage page) { Widgets(page).list->setFocus(); }

void TMainConfigForm::CloseWindow() { close(); }

void TMainConfigForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only shows made by the program are moved onto the screen; spontaneous shows coming from the
    // window system are left alone.
    if (!event->spontaneous()) KeepWindowOnScreen(*this);
    // The timer starts on each show for which OnShow returns true; the controller decides whether
    // a show counts.
    if (m_controller->OnShow())
        TimerStart->start();
}

// Every close is accepted, without asking the controller first.
void TMainConfigForm::closeEvent(QCloseEvent* event) { event->accept(); }
