/*
 * A modal dialog in which the teacher ticks computer names. Choose fills the list, ticks every
 * entry, runs the dialog and then replaces the caller's vector with the ticked names. Loading and
 * saving go through the injected IFileDialogs. The last chosen file sets the folder and name for
 * the next file dialog; before any file is chosen, the defaultFolder callback gives the starting
 * folder.
 */
#include "console/dialogs/ChoosePcDialog.h"

#include "console/dialogs/DialogTexts.h"
#include "console/dialogs/PcListFile.h"
#include "schooldata/MessageBoxes.h"
#include "ui/FileDialogs.h"
#include "ui/PlainText.h"
#include "ui/WindowPlacement.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The length is passed explicitly, so the whole std::string is converted, including any embedded
// null bytes.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// autoDefault is off, so pressing Enter only triggers the button made default, the take button.
QPushButton* AddButton(QWidget* parent, QLayout* layout, const char* name, const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    if (name != nullptr) button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

// Splits at the last '/' only. Example: "a/b/c.pcdata" gives "a/b" here and "c.pcdata" from
// NameOf; a path without a slash gives an empty folder and the whole path as the name.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TfrmChoosePC::TfrmChoosePC(IFileDialogs& fileDialogs, std::function<std::string()> defaultFolder, QWidget* owner)
    : QDialog(owner), m_fileDialogs(fileDialogs), m_defaultFolder(std::move(defaultFolder)) {
    setObjectName(QStringLiteral("frmChoosePC"));
    setWindowTitle(QString::fromUtf8(kChoosePcCaption));
    // The built-in caption is kept so that Choose can restore it when a call brings no heading.
    m_designCaption = windowTitle();

    auto* group = new QGroupBox(QString::fromUtf8(kChoosePcGroup), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("LMDCheckListBox1"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_list);

    auto* buttons = new QVBoxLayout;
    QPushButton* mark = AddButton(this, buttons, "btnMarkPcs", kMarkPcsText);
    QPushButton* unmark = AddButton(this, buttons, "btnUnmarkPcs", kUnmarkPcsText);
    buttons->addSpacing(12);
    QPushButton* load = AddButton(this, buttons, "btnLoadPcs", kLoadPcsText);
    QPushButton* save = AddButton(this, buttons, "btnSavePcs", kSavePcsText);
    buttons->addStretch(1);
    QPushButton* take = AddButton(this, buttons, "btnOk", kTakePcsText);
    take->setDefault(true);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    resize(420, 340);

    connect(mark, &QPushButton::clicked, this, [this] { btnMarkPcsClick(); });
    connect(unmark, &QPushButton::clicked, this, [this] { btnUnmarkPcsClick(); });
    connect(load, &QPushButton::clicked, this, [this] { btnLoadPcsClick(); });
    connect(save, &QPushButton::clicked, this, [this] { btnSavePcsClick(); });
    // Only this button accepts, but Choose ignores exec's result, so Escape or the close box also
    // returns the ticked entries.
    connect(take, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmChoosePC::~TfrmChoosePC() = default;

int TfrmChoosePC::Choose(const std::string& heading, std::vector<std::string>& list) {
    // A heading of "0" counts as no heading, the same as an empty one.
    const bool noHeading = heading.empty() || heading == "0";
    // The room's comment, as the system configuration holds it.
    SetPlainWindowTitle(*this, noHeading ? m_designCaption : FromUtf8(heading));
    m_list->clear();
    for (const std::string& entry : list) m_list->addItem(FromUtf8(entry));
    // Newly added items are not checkable until SetAllTicks adds the flag, so this call both
    // enables the check boxes and ticks every entry.
    btnMarkPcsClick();
    CenterWindow(this, parentWidget());
    exec();
    list = TickedEntries();
    return static_cast<int>(list.size());
}

void TfrmChoosePC::btnMarkPcsClick() { SetAllTicks(true); }

void TfrmChoosePC::btnUnmarkPcsClick() { SetAllTicks(false); }

FileDialogRequest TfrmChoosePC::ListFileRequest(const char* title) const {
    FileDialogRequest request;
    request.title = title;
    request.filter = kPcListFilter;
    request.defaultSuffix = kPcListSuffix;
    // The remembered file wins over the default folder; the callback is only asked when no file
    // was chosen yet.
    if (!m_lastListFile.empty()) {
        request.folder = FolderOf(m_lastListFile);
        request.fileName = NameOf(m_lastListFile);
    } else if (m_defaultFolder) {
        request.folder = m_defaultFolder();
    }
    return request;
}

void TfrmChoosePC::btnLoadPcsClick() {
    FileDialogRequest request = ListFileRequest(kLoadPcsText);
    request.mustExist = true;
    const std::optional<std::string> path = m_fileDialogs.OpenFile(this, request);
    if (!path) return;
    m_lastListFile = *path;
    // Read first: a file that cannot be read leaves the teacher's ticks.
    std::vector<std::string> names;
    if (!ReadPcListFile(*path, names)) {
        PlainMessageBox(kErrorCaptionText, kPcListReadError);
        return;
    }
    // MatchPcList returns one flag per entry in row order. The loop indexes that result by row, so
    // it must have as many flags as the list has rows.
    const std::vector<bool> ticks = MatchPcList(Entries(), names);
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setCheckState(ticks[static_cast<size_t>(row)] ? Qt::Checked : Qt::Unchecked);
}

void TfrmChoosePC::btnSavePcsClick() {
    const std::optional<std::string> path = m_fileDialogs.SaveFile(this, ListFileRequest(kSavePcsText));
    if (!path) return;
    // The path is remembered even when the write then fails.
    m_lastListFile = *path;
    if (!WritePcListFile(*path, TickedEntries())) PlainMessageBox(kErrorCaptionText, kPcListSaveError);
}

std::vector<std::string> TfrmChoosePC::Entries() const {
    std::vector<std::string> entries;
    for (int row = 0; row < m_list->count(); ++row) entries.push_back(m_list->item(row)->text().toStdString());
    return entries;
}

std::vector<std::string> TfrmChoosePC::TickedEntries() const {
    std::vector<std::string> ticked;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        if (item->checkState() == Qt::Checked) ticked.push_back(item->text().toStdString());
    }
    return ticked;
}

// Sets the checkable flag on every call, so unticking also works on items that were never made
// checkable.
void TfrmChoosePC::SetAllTicks(bool ticked) {
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}
