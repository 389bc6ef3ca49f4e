#pragma once
// The store choosers with the console's windows: the store's open dialog for
// files and the folder chooser "Auswählen" over the store's folders.

#include "console/webweaver/BackgroundCall.h"
#include "console/webweaver/StoreChoosers.h"

class QtStoreChoosers : public IStoreChoosers {
public:
    explicit QtStoreChoosers(BackgroundRunner run = OffGuiThreadRunner()) : m_run(std::move(run)) {}

    std::vector<std::string> ChooseFiles(QWidget* owner, IStoreSession& session, const std::string& title) override;
    std::optional<std::string> ChooseFolder(QWidget* owner, IStoreSession& session, const std::string& start) override;

private:
    BackgroundRunner m_run;
};
