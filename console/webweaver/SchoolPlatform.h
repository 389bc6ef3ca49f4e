#pragma once
// The school platform links of the main window: the WebWeaver store client,
// the connect dialog (frmWebWeaverConnect), the store choosers and the
// WebWeaver and TIME for kids commands, with the menu items connected to
// them. CommSy's items stay hidden and do nothing.
//
// Main thread only.

#include "console/webweaver/StoreChoosers.h"
#include "console/webweaver/WebWeaverCommands.h"
#include "webstore/StoreClient.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QWidget;
class TfrmWebWeaverConnect;

// The console's store client: libcurl with the console's time-outs. Every
// store call of the platform's windows and commands runs through
// StoreCallRunner over the client's cancel, so "Abbrechen" ends it.
std::unique_ptr<IStoreClient> MakeConsoleStoreClient();

class TSchoolPlatform : public QObject {
public:
    // owner owns the windows and must outlive this object. client null: the
    // console's; choosers null: the console's windows.
    explicit TSchoolPlatform(QWidget* owner, std::unique_ptr<IStoreClient> client = nullptr,
                             std::unique_ptr<IStoreChoosers> choosers = nullptr);
    ~TSchoolPlatform() override;

    // Connects the items that find gives by name (the main window's).
    void ConnectMenus(const std::function<QAction*(const char* name)>& find);

    IStoreClient& client() { return *m_client; }
    IStoreChoosers& choosers() { return *m_choosers; }
    TfrmWebWeaverConnect& connectDialog() { return *m_connect; }
    TWebWeaverCommands& commands() { return *m_commands; }

private:
    std::unique_ptr<IStoreClient> m_client;
    std::unique_ptr<IStoreChoosers> m_choosers;
    std::unique_ptr<TfrmWebWeaverConnect> m_connect;
    std::unique_ptr<TWebWeaverCommands> m_commands;
};
