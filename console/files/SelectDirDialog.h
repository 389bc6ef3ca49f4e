#pragma once
// The folder chooser "Auswählen" (TfrmSelectDir): a folder tree over a
// folder source (the local disk, or a remote store), the buttons "Neu",
// "Ok" and "Abbrechen", and a status bar that shows the chosen folder's
// path. Execute opens it at FDirectory (or at the nearest folder of it that
// exists) and leaves the choice there.
//
// Main thread only.

#include "console/files/FolderSource.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

inline constexpr const char* kSelectDirCaption = "Auswählen";
inline constexpr const char* kNewFolderTitle = "Neues Verzeichnis eingeben";
inline constexpr const char* kNewFolderPrompt = "Name";
inline constexpr const char* kNewFolderDefault = "Neuer Ordner";

class TfrmSelectDir : public QDialog {
public:
    // Asks for a text (caption, prompt, default); nothing when cancelled.
    using TextAsker = std::function<std::optional<std::string>(QWidget* owner, const std::string& caption,
                                                               const std::string& prompt, const std::string& value)>;

    // The source must outlive the dialog. asker empty: Qt's input box.
    explicit TfrmSelectDir(IFolderSource& source, QWidget* owner = nullptr, TextAsker asker = {});

    // Shows the chooser modally, with "Neu" when allowNew; true with the
    // chosen folder in FDirectory, false (FDirectory as shown at the start)
    // when cancelled.
    bool Execute(bool allowNew);

    // The folder the tree shows now.
    std::string CurrentFolder() const;
    // Opens the tree at the folder or its nearest existing parent; the path
    // of what it opened.
    std::string SetFolder(const std::string& folder);

    void btnNewClick();

    // The starting folder on entry, the chosen folder on return.
    std::string FDirectory;

private:
    void DirectoryListBoxClick(QTreeWidgetItem* item);
    void DirectoryListBoxChange(QTreeWidgetItem* item);
    // The sub-folders of item read now (again), the item opened.
    void LoadChildren(QTreeWidgetItem* item);
    QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const std::string& name);
    static std::string PathOf(const QTreeWidgetItem* item);

    IFolderSource& m_source;
    TextAsker m_asker;
    QTreeWidget* DirectoryListBox = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* m_statusPanel = nullptr;
};
