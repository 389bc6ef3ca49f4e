#include "console/webweaver/QtStoreChoosers.h"

#include "console/files/SelectDirDialog.h"
#include "console/webweaver/StoreFileDialog.h"
#include "console/webweaver/StoreFolderSource.h"

std::vector<std::string> QtStoreChoosers::ChooseFiles(QWidget* owner, IStoreSession& session,
                                                      const std::string& title) {
    TStoreFileDialog dialog(session, title, owner, m_run);
    return dialog.Choose();
}

std::optional<std::string> QtStoreChoosers::ChooseFolder(QWidget* owner, IStoreSession& session,
                                                         const std::string& start) {
    StoreFolderSource source(session, m_run);
    TfrmSelectDir chooser(source, owner, m_asker);
    chooser.FDirectory = start;
    // A new folder for the export or the class may be made in the store, as on the mapped drive.
    if (!chooser.Execute(true)) return std::nullopt;
    return chooser.FDirectory;
}
