#include "console/webweaver/QtStoreChoosers.h"

#include "base/Logger.h"
#include "console/webweaver/StoreFileDialog.h"

std::vector<std::string> QtStoreChoosers::ChooseFiles(QWidget* owner, IStoreSession& session,
                                                      const std::string& title) {
    TStoreFileDialog dialog(session, title, owner, m_run);
    return dialog.Choose();
}

std::optional<std::string> QtStoreChoosers::ChooseFolder(QWidget*, IStoreSession& session, const std::string& start) {
    // The folder chooser over the store comes with the files tab's chooser.
    LogWarning("ChooseFolder( '%s', '%s'): the folder chooser is not available", session.Address().c_str(),
               start.c_str());
    return std::nullopt;
}
