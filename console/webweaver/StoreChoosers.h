#pragma once
// What the store commands ask of the windows: a connection to the class's
// store (the connect dialog) and the choice of files and folders in it. The
// commands ask through these interfaces, so tests can answer without
// dialogs.

#include "webstore/StoreClient.h"

#include <optional>
#include <string>
#include <vector>

class QWidget;

class IStoreConnector {
public:
    virtual ~IStoreConnector() = default;
    // Asks for the password of the class's store and logs on; true with an
    // open Session().
    virtual bool ConnectClassStore() = 0;
    virtual IStoreSession* Session() const = 0;
    virtual void Disconnect() = 0;
    // The class's platform page in the browser.
    virtual void OpenWebWeaverPage() = 0;
};

class IStoreChoosers {
public:
    virtual ~IStoreChoosers() = default;
    // Files of the store, as paths below the session's root; empty when
    // cancelled.
    virtual std::vector<std::string> ChooseFiles(QWidget* owner, IStoreSession& session, const std::string& title) = 0;
    // A folder of the store, starting at start (below the root, "" for the
    // root); the folder below the root, nothing when cancelled.
    virtual std::optional<std::string> ChooseFolder(QWidget* owner, IStoreSession& session,
                                                    const std::string& start) = 0;
};
