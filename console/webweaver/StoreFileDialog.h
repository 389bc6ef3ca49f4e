#pragma once
// Choosing files in an open store session: the import's open dialog, which
// on Windows is the file dialog on the mapped drive. It lists one folder of
// the store at a time (folders first, then files), opens a folder on a
// double click, goes up with "..", and returns the chosen files as paths
// below the session's root. Several files may be chosen at once.
//
// The listings run off the GUI thread through the given runner.
//
// Main thread only.

#include "console/webweaver/BackgroundCall.h"
#include "webstore/StoreClient.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

inline constexpr const char* kStoreFilesOpen = "Öffnen";
inline constexpr const char* kStoreFilesCancel = "Abbrechen";
inline constexpr const char* kStoreFilesUp = "..";

class TStoreFileDialog : public QDialog {
public:
    // The session must outlive the dialog.
    TStoreFileDialog(IStoreSession& session, const std::string& title, QWidget* owner = nullptr,
                     BackgroundRunner run = OffGuiThreadRunner());

    // Shows the dialog at the session's root; the chosen files, empty when
    // cancelled or none was chosen.
    std::vector<std::string> Choose();

    // Lists folder (below the root) in the dialog; false when it cannot be
    // read (the list is then empty).
    bool OpenFolder(const std::string& folder);
    const std::string& CurrentFolder() const { return m_folder; }
    // The files selected now, as paths below the root.
    std::vector<std::string> SelectedFiles() const;

private:
    void ItemActivated(QListWidgetItem* item);
    void OpenClicked();

    IStoreSession& m_session;
    BackgroundRunner m_run;
    std::string m_folder;
    std::vector<std::string> m_chosen;
    QLabel* lbFolder = nullptr;
    QListWidget* lvFiles = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnCancel = nullptr;
};
