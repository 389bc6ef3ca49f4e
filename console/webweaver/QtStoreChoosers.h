#pragma once
// The store choosers with the console's windows: the store's open dialog for
// files, and the folder chooser "Auswählen" (the one of the files tab) over
// the store's folders.

#include "console/files/SelectDirDialog.h"
#include "console/webweaver/BackgroundCall.h"
#include "console/webweaver/StoreChoosers.h"

class QtStoreChoosers : public IStoreChoosers {
public:
    // asker empty: the chooser's own input box for a new folder's name.
    explicit QtStoreChoosers(BackgroundRunner run = OffGuiThreadRunner(), TfrmSelectDir::TextAsker asker = {})
        : m_run(std::move(run)), m_asker(std::move(asker)) {}

    std::vector<std::string> ChooseFiles(QWidget* owner, IStoreSession& session, const std::string& title) override;
    std::optional<std::string> ChooseFolder(QWidget* owner, IStoreSession& session, const std::string& start) override;

private:
    BackgroundRunner m_run;
    TfrmSelectDir::TextAsker m_asker;
};
