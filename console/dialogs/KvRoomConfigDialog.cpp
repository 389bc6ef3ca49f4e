/*
 * Builds the room dialog's widgets and hands every action to the free functions of
 * RoomConfigActions over the IRoomConfigStore given by SetStore. Without a store, each action
 * returns at once. ShowAt fills the list from the store and runs the dialog modally. showEvent
 * then sets the dynamic-choice box from the store, and only a user click on it writes back.
 * AddToList keeps the list free of names that differ only in case. The import remembers its last
 * file, so the next file dialog starts beside it.
 */
#include "console/dialogs/KvRoomConfigDialog.h"

#include "base/Paths.h"
#include "base/StringFunctions.h"
#include "console/dialogs/DataModuleRoomConfigStore.h"
#include "console/dialogs/DialogTexts.h"
#include "console/dialogs/RoomConfigActions.h"
#include "console/dialogs/RoomConfigStore.h"
#include "ui/WindowPlacement.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>


namespace {

// Passes the string's own length, so the whole byte content is converted, not just the part before
// a first null byte.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // With auto-default off, no button becomes the dialog's default, so Enter in the name field
    // presses none of them.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TfrmKvRoomConfig::TfrmKvRoomConfig(IFileDialogs& fileDialogs, std::function<std::string()> programFolder,
                                   QWidget* parent)
    : QDialog(parent), m_fileDialogs(fileDialogs), m_programFolder(std::move(programFolder)) {
    setObjectName(QStringLiteral("frmKvRoomConfig"));
    setWindowTitle(QString::fromUtf8(kRoomConfigCaption));

    auto* nameLabel = new QLabel(QString::fromUtf8(kComputerNameLabel), this);
    nameLabel->setObjectName(QStringLiteral("Label2"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edComputerName"));
    // The label's shortcut then moves focus to the name field.
    nameLabel->setBuddy(m_name);
    QPushButton* add = MakeButton(this, "btnNeu", kAddComputerText);

    auto* group = new QGroupBox(QString::fromUtf8(kRoomMembersGroup), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    // Extended selection lets several computers be deleted in one click.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting makes the shown order alphabetical rather than configuration order, so
    // btnDeleteClick takes names from the rows as shown.
    m_list->setSortingEnabled(true);
    m_dynGroup = new QCheckBox(QString::fromUtf8(kDynGroupText), group);
    m_dynGroup->setObjectName(QStringLiteral("cbDynGroup"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_list, 1);
    groupLayout->addWidget(m_dynGroup);

    QPushButton* remove = MakeButton(this, "btnDelete", kDeleteComputerText);
    QPushButton* import = MakeButton(this, "Button1", kImportText);
    QPushButton* exit = MakeButton(this, "btnExit", kExitText);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(add);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(remove);
    buttonRow->addWidget(import);
    buttonRow->addStretch(1);
    buttonRow->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameLabel);
    layout->addLayout(nameRow);
    layout->addWidget(group, 1);
    layout->addLayout(buttonRow);
    resize(360, 420);

    connect(add, &QPushButton::clicked, this, [this] { btnNeuClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(import, &QPushButton::clicked, this, [this] { Import1Click(); });
    // Exit only closes. Every add, delete, import and box click has already saved through the
    // store, so there is nothing left to apply.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // clicked, not toggled: filling the box on show must not save anything.
    connect(m_dynGroup, &QCheckBox::clicked, this, [this] { cbDynGroupClick(); });
}

TfrmKvRoomConfig::~TfrmKvRoomConfig() = default;

// Emptying first keeps rows and text from an earlier showing out of this one. Without a store, the
// dialog is emptied but never shown.
void TfrmKvRoomConfig::ShowAt(int top, int left) {
    m_name->clear();
    m_list->clear();
    if (m_store == nullptr) return;
    for (const std::string& name : RoomComputerNames(*m_store)) AddToList(name);
    // The requested place is set first, and KeepWindowOnScreen then corrects it against the
    // screen.
    move(left, top);
    // Beside the bar, wherever the bar stands: inside the screen.
    KeepWindowOnScreen(*this);
    exec();
}

void TfrmKvRoomConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // setChecked emits toggled but not clicked, so loading the stored value here does not write it
    // back.
    if (m_store != nullptr) m_dynGroup->setChecked(m_store->GetRoomSelection());
}

void TfrmKvRoomConfig::cbDynGroupClick() {
    if (m_store != nullptr) m_store->SetRoomSelection(m_dynGroup->isChecked());
}

// Typed names carry no MAC list. The name field keeps its text after adding.
void TfrmKvRoomConfig::btnNeuClick() { AddComputer(m_name->text().toStdString(), std::string()); }

// AddRoomComputer gives the trimmed name or "", so "  PC07 " is listed as "PC07", and an empty
// name or a failed add lists nothing.
void TfrmKvRoomConfig::AddComputer(const std::string& name, const std::string& macText) {
    if (m_store == nullptr) return;
    const std::string added = AddRoomComputer(*m_store, name, macText);
    if (!added.empty()) AddToList(added);
}

// Compares upper-cased texts row by row, so with "PC07" listed, "pc07" is not added again.
void TfrmKvRoomConfig::AddToList(const std::string& name) {
    // The configuration holds a computer once, so the list does too.
    const std::string key = StrToUpper(name);
    for (int row = 0; row < m_list->count(); ++row) {
        if (StrToUpper(m_list->item(row)->text().toStdString()) == key) return;
    }
    m_list->addItem(FromUtf8(name));
}

void TfrmKvRoomConfig::btnDeleteClick() {
    if (m_store == nullptr) return;
    std::vector<std::string> names;
    // Walking from the last row back means taking an item out never shifts a row still to be
    // visited. Inserting at the front keeps the names in top-to-bottom order.
    for (int row = m_list->count() - 1; row >= 0; --row) {
        if (!m_list->item(row)->isSelected()) continue;
        names.insert(names.begin(), m_list->item(row)->text().toStdString());
        // takeItem gives up the list's ownership, so the item has to be deleted here.
        delete m_list->takeItem(row);
    }
    DeleteRoomComputers(*m_store, names);
}

// The file dialog starts at the last imported file's folder and name, otherwise in the program
// folder. Cancelling changes nothing, and a chosen path is remembered even when reading it then
// fails.
void TfrmKvRoomConfig::Import1Click() {
    if (m_store == nullptr) return;
    FileDialogRequest request;
    request.title = kImportText;
    request.filter = kImportFilter;
    request.defaultSuffix = kImportSuffix;
    request.mustExist = true;
    if (!m_lastImportFile.empty()) {
        request.folder = ExtractDirectory(m_lastImportFile);
        request.fileName = ExtractFileName(m_lastImportFile);
    } else if (m_programFolder) {
        request.folder = m_programFolder();
    }
    const std::optional<std::string> path = m_fileDialogs.OpenFile(this, request);
    if (!path) return;
    m_lastImportFile = *path;
    ImportRoomComputerFile(*m_store, *path, [this](const std::string& name) { AddToList(name); });
}

int TfrmKvRoomConfig::ImportComputers(const std::vector<std::string>& lines) {
    if (m_store == nullptr) return 0;
    // The leading :: selects the free function, which the member of the same name would otherwise
    // hide.
    return ::ImportComputers(*m_store, lines, [this](const std::string& name) { AddToList(name); });
}

// Dialog and store exist only for this call. ShowAt returns only after the modal run, so the
// dialog's uses of the store all fall within the store's lifetime.
void ShowRoomConfigDialog(IFileDialogs& fileDialogs, TglbDataModule& dataModule, QWidget* owner, int top, int left) {
    TfrmKvRoomConfig dialog(fileDialogs, [] { return ModuleDirectory(); }, owner);
    DataModuleRoomConfigStore store(dataModule);
    dialog.SetStore(&store);
    dialog.ShowAt(top, left);
}
