/*
 * Implements the folder chooser as a QTreeWidget that is filled lazily from an IFolderSource. Each
 * item carries its source path and its own name as raw bytes in data roles, plus a flag marking it
 * as loaded. Children are read on first expansion and on every click, and items already present
 * are kept by name. SetFolder walks a path's FolderParts down from the single top item, loading
 * each level; Execute opens at FDirectory and stores CurrentFolder on accept. "Neu" asks for a
 * name through the asker, creates the folder through the source and reloads the current item.
 */
#include "console/files/SelectDirDialog.h"

#include "base/Logger.h"
#include "schooldata/MessageBoxes.h"
#include "ui/GermanDialogTexts.h"
#include "ui/PlainText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace {

// The path and name as the source's own bytes: a name that is no UTF-8
// (a Linux file name, a store that answers in Latin-1) would come back from
// the shown text as another name, naming a folder that does not exist.
constexpr int kPathRole = Qt::UserRole;
// Set once an item's children have been listed; only expansion checks it, while clicks always
// reload.
constexpr int kLoadedRole = Qt::UserRole + 1;
// The name bytes that children are matched by on reload; the top item has none.
constexpr int kNameRole = Qt::UserRole + 2;

// Decodes as UTF-8 for display only; bytes that are not valid UTF-8 do not survive, which is why
// the roles keep the source's bytes.
QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::optional<std::string> AskWithInputBox(QWidget* owner, const std::string& caption, const std::string& prompt,
                                           const std::string& value) {
    QInputDialog box(owner);
    box.setWindowTitle(Q(caption));
    box.setLabelText(Q(prompt));
    box.setTextValue(Q(value));
    box.setOkButtonText(GermanButtonText(QDialogButtonBox::Ok));
    box.setCancelButtonText(GermanButtonText(QDialogButtonBox::Cancel));
    // Cancel gives nothing; OK with an empty text gives "", which btnNewClick ignores.
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue().toStdString();
}

std::string NameOf(const QTreeWidgetItem* item) { return item->data(0, kNameRole).toByteArray().toStdString(); }

std::string NotMadeText(const std::string& name) {
    return "Das Verzeichnis '" + name + "' konnte nicht angelegt werden";
}

}  // namespace

TfrmSelectDir::TfrmSelectDir(IFolderSource& source, QWidget* owner, TextAsker asker)
    : QDialog(owner), m_source(source), m_asker(asker ? std::move(asker) : TextAsker(AskWithInputBox)) {
    setObjectName("frmSelectDir");
    setWindowTitle(Q(kSelectDirCaption));
    resize(360, 420);

    DirectoryListBox = new QTreeWidget(this);
    DirectoryListBox->setObjectName("DirectoryListBox");
    DirectoryListBox->setHeaderHidden(true);
    DirectoryListBox->setColumnCount(1);
    DirectoryListBox->header()->setStretchLastSection(true);
    connect(DirectoryListBox, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { DirectoryListBoxClick(item); });
    connect(DirectoryListBox, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // Only the first expansion lists the folder; collapsing and reopening shows the old
        // children.
        if (!item->data(0, kLoadedRole).toBool()) LoadChildren(item);
    });
    connect(DirectoryListBox, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { DirectoryListBoxChange(item); });

    btnNew = new QPushButton(QStringLiteral("Neu"), this);
    btnNew->setObjectName("btnNew");
    btnNew->setAutoDefault(false);
    connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    m_statusPanel = new QLabel(StatusBar1);
    m_statusPanel->setObjectName("StatusPanel0");
    // A folder's path, local or the store's, is shown as its characters.
    m_statusPanel->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(m_statusPanel, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(btnNew);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(DirectoryListBox, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);

    const std::string root = m_source.Root();
    // The top item shows "/" for a store's empty root, but its path data keeps "", so paths built
    // below it stay relative to the real root.
    auto* top = new QTreeWidgetItem(DirectoryListBox, QStringList(Q(root.empty() ? std::string("/") : root)));
    top->setData(0, kPathRole, QByteArray::fromStdString(root));
    // The expander is shown before the children are known, so an unread folder can be opened.
    top->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

std::string TfrmSelectDir::PathOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kPathRole).toByteArray().toStdString() : std::string();
}

void TfrmSelectDir::LoadChildren(QTreeWidgetItem* item) {
    const std::string path = PathOf(item);
    std::vector<std::string> names;
    // An unreadable folder is only logged; the reconciliation below still runs with whatever names
    // came back.
    if (!m_source.ListFolders(path, names)) LogInfo("Auswählen: <%s> kann nicht gelesen werden", path.c_str());
    // Read again: folders made or removed meanwhile show up or go, the
    // others keep their items (and what is open below them).
    std::map<std::string, QTreeWidgetItem*> kept;
    // All children are detached; those listed again are re-added in the new order, and the rest
    // are deleted below.
    for (QTreeWidgetItem* child : item->takeChildren()) kept[NameOf(child)] = child;
    const std::string root = m_source.Root();
    // The parent's parts are computed once, and each new child's path is those parts plus its
    // name: root "/", path "/home", name "a" gives "/home/a".
    std::vector<std::string> parts = FolderParts(root, path);
    for (const std::string& name : names) {
        QTreeWidgetItem* child = nullptr;
        if (auto found = kept.find(name); found != kept.end()) {
            child = found->second;
            kept.erase(found);
        } else {
            child = new QTreeWidgetItem(QStringList(Q(name)));
            parts.push_back(name);
            child->setData(0, kPathRole, QByteArray::fromStdString(JoinFolder(root, parts)));
            child->setData(0, kNameRole, QByteArray::fromStdString(name));
            parts.pop_back();
            child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        item->addChild(child);
    }
    // Children no longer listed are deleted, with everything below them.
    for (auto& [name, child] : kept) delete child;
    // The flag must be set before setExpanded, which fires itemExpanded; otherwise the handler
    // would call LoadChildren again.
    item->setData(0, kLoadedRole, true);
    // A folder found empty drops its expander; items with children keep ShowIndicator.
    if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    item->setExpanded(true);
}

QTreeWidgetItem* TfrmSelectDir::ChildNamed(QTreeWidgetItem* item, const std::string& name) {
    for (int i = 0; i < item->childCount(); ++i) {
        // Matches on the stored name bytes, not the shown text.
        if (NameOf(item->child(i)) == name) return item->child(i);
    }
    return nullptr;
}

std::string TfrmSelectDir::SetFolder(const std::string& folder) {
    QTreeWidgetItem* item = DirectoryListBox->topLevelItem(0);
    // For "/home/a/b" when "b" is gone, this loads "/", "/home" and "/home/a", then stops at "a".
    for (const std::string& part : FolderParts(m_source.Root(), folder)) {
        LoadChildren(item);
        QTreeWidgetItem* child = ChildNamed(item, part);
        // A folder that is gone (or never was): its nearest existing parent.
        if (child == nullptr) break;
        item = child;
    }
    // The final item is loaded too, so it opens showing its sub-folders.
    LoadChildren(item);
    DirectoryListBox->setCurrentItem(item);
    DirectoryListBox->scrollToItem(item);
    // setCurrentItem signals only on a change; the direct call keeps the status bar right when the
    // item was already current.
    DirectoryListBoxChange(item);
    return PathOf(item);
}

// No current item gives "".
std::string TfrmSelectDir::CurrentFolder() const { return PathOf(DirectoryListBox->currentItem()); }

void TfrmSelectDir::DirectoryListBoxClick(QTreeWidgetItem* item) {
    if (item == nullptr) return;
    LoadChildren(item);
    // Every click reloads, so folders made elsewhere appear.
    DirectoryListBox->setCurrentItem(item);
}

void TfrmSelectDir::DirectoryListBoxChange(QTreeWidgetItem* item) { SetPlainText(*m_statusPanel, Q(PathOf(item))); }

void TfrmSelectDir::btnNewClick() {
    const std::optional<std::string> answer = m_asker(this, kNewFolderTitle, kNewFolderPrompt, kNewFolderDefault);
    if (!answer || answer->empty()) return;
    const std::string& name = *answer;
    QTreeWidgetItem* current = DirectoryListBox->currentItem();
    // With nothing selected, the new folder goes below the top item.
    if (current == nullptr) current = DirectoryListBox->topLevelItem(0);
    // Invalid names never reach the source; Exists counts as success and just reloads.
    const FolderCreation made = IsValidFolderName(name) ? m_source.MakeFolder(PathOf(current), name)
                                                        : FolderCreation::Failed;
    if (made == FolderCreation::Failed) {
        ErrorBox(NotMadeText(name));
        return;
    }
    LoadChildren(current);
}

bool TfrmSelectDir::Execute(bool allowNew) {
    btnNew->setVisible(allowNew);
    // FDirectory becomes what was actually opened, so a cancel leaves the nearest existing folder
    // there.
    FDirectory = SetFolder(FDirectory);
    if (exec() != QDialog::Accepted) return false;
    FDirectory = CurrentFolder();
    return true;
}
