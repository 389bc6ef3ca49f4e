/*
 * Shows one folder of a store session at a time in a modal list, for choosing files to import.
 * Choose clears the last choice, lists the root and runs the dialog. OpenFolder gets a listing
 * through the runner and refills the list, with a ".." row above it everywhere but at the root.
 * Each row stores its kind and the store's own name bytes as item data, so SelectedFiles and
 * ItemActivated build paths from m_folder and that data, not from the text shown. "Öffnen" or a
 * double click accepts with the selected files; on a lone folder or ".." it moves into that folder
 * instead.
 */
#include "console/webweaver/StoreFileDialog.h"

#include "base/Logger.h"
#include "ui/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A row with no kind data reads as 0 through toInt and so matches none of these kinds.
enum ItemKind { kFolderItem = 1, kFileItem = 2, kUpItem = 3 };
// Both roles are at or above Qt::UserRole, so they do not touch the text and icon roles that Qt
// reads.
constexpr int kKindRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// "" is the root, so Join("", "a") is "a" and Join("a", "b") is "a/b".
std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// Parent("a/b") is "a", and Parent("a") is "", the root.
std::string Parent(const std::string& folder) {
    const size_t cut = folder.rfind('/');
    return cut == std::string::npos ? std::string() : folder.substr(0, cut);
}

// Folders sort before files; within one kind, names compare without case, so "b.txt" comes before
// "C.txt".
bool NameBefore(const StoreEntry& a, const StoreEntry& b) {
    if (a.kind != b.kind) return a.kind == StoreEntryKind::Folder;
    return QString::compare(Q(a.name), Q(b.name), Qt::CaseInsensitive) < 0;
}

}  // namespace

TStoreFileDialog::TStoreFileDialog(IStoreSession& session, const std::string& title, QWidget* owner,
                                   BackgroundRunner run)
    : QDialog(owner), m_session(session), m_run(std::move(run)) {
    setObjectName("frmStoreFiles");
    setWindowTitle(Q(title));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    lbFolder = new QLabel(this);
    lbFolder->setObjectName("lbFolder");
    lbFolder->setTextFormat(Qt::PlainText);
    lvFiles = new QListWidget(this);
    lvFiles->setObjectName("lvFiles");
    lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFiles->setMinimumSize(360, 260);
    // A double click on any row goes through ItemActivated, which chooses by the row's kind.
    connect(lvFiles, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { ItemActivated(item); });
    auto* buttons = new QHBoxLayout();
    btnOpen = new QPushButton(QString::fromUtf8(kStoreFilesOpen), this);
    btnOpen->setObjectName("btnOpen");
    btnOpen->setDefault(true);
    btnCancel = new QPushButton(QString::fromUtf8(kStoreFilesCancel), this);
    btnCancel->setObjectName("btnCancel");
    connect(btnOpen, &QPushButton::clicked, this, [this] { OpenClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnCancel);
    layout->addWidget(lbFolder);
    layout->addWidget(lvFiles, 1);
    layout->addLayout(buttons);
}

std::vector<std::string> TStoreFileDialog::Choose() {
    // The choice is cleared first, so a cancelled run returns nothing from an earlier one.
    m_chosen.clear();
    OpenFolder("");
    if (parentWidget()) CenterWindow(this, parentWidget());
    if (exec() != QDialog::Accepted) return {};
    return m_chosen;
}

bool TStoreFileDialog::OpenFolder(const std::string& folder) {
    std::vector<StoreEntry> entries;
    StoreResult result;
    // This blocks until the runner returns; result and entries are filled through the captured
    // references.
    RunThrough(m_run, [&] { result = m_session.List(folder, entries); });
    // The folder and label change even when the listing fails: the dialog then shows that folder,
    // empty but for "..", and the user can still go up.
    m_folder = folder;
    lbFolder->setText(Q("/" + folder));
    lvFiles->clear();
    if (!folder.empty()) {
        auto* up = new QListWidgetItem(style()->standardIcon(QStyle::SP_FileDialogToParent), kStoreFilesUp, lvFiles);
        up->setData(kKindRole, kUpItem);
    }
    // On failure the ".." row is already in place, so only the entries are missing.
    if (!result.Ok()) {
        LogError("TStoreFileDialog: '%s' not listed: %s (%s)", folder.c_str(), StoreErrorText(result.error),
                 result.detail.c_str());
        return false;
    }
    std::sort(entries.begin(), entries.end(), NameBefore);
    for (const StoreEntry& entry : entries) {
        const bool isFolder = entry.kind == StoreEntryKind::Folder;
        const QIcon icon = style()->standardIcon(isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
        auto* item = new QListWidgetItem(icon, Q(entry.name), lvFiles);
        item->setData(kKindRole, isFolder ? kFolderItem : kFileItem);
        // The store's own bytes: a name that is no UTF-8 would come back as another name.
        item->setData(kNameRole, QByteArray::fromStdString(entry.name));
    }
    return true;
}

std::vector<std::string> TStoreFileDialog::SelectedFiles() const {
    std::vector<std::string> files;
    for (int row = 0; row < lvFiles->count(); ++row) {
        const QListWidgetItem* item = lvFiles->item(row);
        // Only selected file rows count; selected folders and ".." are passed over.
        if (item->isSelected() && item->data(kKindRole).toInt() == kFileItem)
            files.push_back(Join(m_folder, item->data(kNameRole).toByteArray().toStdString()));
    }
    return files;
}

void TStoreFileDialog::ItemActivated(QListWidgetItem* item) {
    switch (item->data(kKindRole).toInt()) {
    case kUpItem: OpenFolder(Parent(m_folder)); break;
    case kFolderItem: OpenFolder(Join(m_folder, item->data(kNameRole).toByteArray().toStdString())); break;
    // A double click on a file row acts like "Öffnen" on the current selection.
    default: OpenClicked(); break;
    }
}

void TStoreFileDialog::OpenClicked() {
    const std::vector<std::string> files = SelectedFiles();
    if (!files.empty()) {
        m_chosen = files;
        accept();
        return;
    }
    // "Öffnen" on a selected folder opens it, as the file dialogs do.
    const QList<QListWidgetItem*> selected = lvFiles->selectedItems();
    // Only one selected folder or ".." row is opened; several folders selected without any file do
    // nothing.
    if (selected.size() == 1 && selected[0]->data(kKindRole).toInt() != kFileItem) ItemActivated(selected[0]);
}
