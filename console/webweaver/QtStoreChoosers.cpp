#include "console/webweaver/QtStoreChoosers.h"

#include "console/webweaver/StoreFileDialog.h"

std::vector<std::string> QtStoreChoosers::ChooseFiles(QWidget* owner, IStoreSession& session,
                                                      const std::string& title) {
    TStoreFileDialog dialog(session, title, owner, m_run);
    return dialog.Choose();
}

std::optional<std::string> QtStoreChoosers::ChooseFolder(QWidget* owner, IStoreSession& session,
                                                         const std::string& start) {
    TStoreFileDialog dialog(session, kStoreFolderCaption, owner, m_run);
    return dialog.ChooseFolder(start);
}
