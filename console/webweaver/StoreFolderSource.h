#pragma once
// The folders of an open store session for the folder chooser: the export's
// target and the class's store folder are chosen in the same chooser as the
// disk's folders. Paths are below the session's root ("" is the root), with
// "/" between folders. The requests run through the runner, off the GUI
// thread, since each may take up to its time-outs.

#include "console/files/FolderSource.h"
#include "console/webweaver/BackgroundCall.h"
#include "webstore/StoreClient.h"

class StoreFolderSource : public IFolderSource {
public:
    // The session must outlive the source.
    explicit StoreFolderSource(IStoreSession& session, BackgroundRunner run = OffGuiThreadRunner())
        : m_session(session), m_run(std::move(run)) {}

    std::string Root() const override { return ""; }
    bool ListFolders(const std::string& folder, std::vector<std::string>& names) override;
    FolderCreation MakeFolder(const std::string& folder, const std::string& name) override;

private:
    StoreResult Run(const std::function<StoreResult()>& request);

    IStoreSession& m_session;
    BackgroundRunner m_run;
};
