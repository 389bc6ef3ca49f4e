/*
 * Builds the console's store platform: a libcurl store client set to the console's time-outs, the
 * store choosers, the connect dialog and the WebWeaver commands. It then wires the main window's
 * named menu actions to those commands.
 */
#include "console/webweaver/SchoolPlatform.h"

#include "base/Logger.h"
#include "console/webweaver/QtStoreChoosers.h"
#include "console/webweaver/WebWeaverConnectDialog.h"
#include "console/webweaver/WebWeaverTexts.h"
#include "webstore/CurlStoreClient.h"

#include <QAction>

// Copies the connect, request and stall time-outs from the console's constants into the options
// before the client is built.
std::unique_ptr<IStoreClient> MakeConsoleStoreClient() {
    CurlStoreOptions options;
    options.timeouts.connectMs = kStoreConnectTimeoutMs;
    options.timeouts.requestMs = kStoreRequestTimeoutMs;
    options.timeouts.stallSeconds = kStoreStallSeconds;
    return std::make_unique<CurlStoreClient>(options);
}

// Member order matters here. m_client is built first so that the default choosers and the commands
// can take its cancellation. m_connect is built before m_commands, which holds a reference to it.
// Every runner made by StoreCallRunner shares the client's single cancel.
TSchoolPlatform::TSchoolPlatform(QWidget* owner, std::unique_ptr<IStoreClient> client,
                                 std::unique_ptr<IStoreChoosers> choosers)
    : m_client(client ? std::move(client) : MakeConsoleStoreClient()),
      m_choosers(choosers ? std::move(choosers)
                          : std::make_unique<QtStoreChoosers>(StoreCallRunner(m_client->Cancellation()))),
      m_connect(std::make_unique<TfrmWebWeaverConnect>(*m_client, owner)),
      m_commands(std::make_unique<TWebWeaverCommands>(*m_connect, *m_choosers, owner,
                                                      StoreCallRunner(m_client->Cancellation()))) {}

TSchoolPlatform::~TSchoolPlatform() = default;

void TSchoolPlatform::ConnectMenus(const std::function<QAction*(const char* name)>& find) {
    TWebWeaverCommands& c = *m_commands;
    const std::pair<const char*, std::function<void()>> items[] = {
        {"miWebWeaverImportAusteilen", [&c] { c.miWebWeaverImportAusteilenClick(); }},
        {"miWebWeaverImportZurueckgeben", [&c] { c.miWebWeaverImportZurueckgebenClick(); }},
        {"miWebWeaverExportEinsammeln", [&c] { c.miWebWeaverExportEinsammelnClick(); }},
        {"ZumServergehen1", [&c] { c.ZumServergehen1Click(); }},
        {"miTfKSchulfilterPlus", [&c] { c.miTfKSchulfilterPlusClick(); }},
    };
    // A missing action is logged and skipped, so the remaining items still get connected.
    for (const auto& [name, command] : items) {
        QAction* action = find(name);
        if (action == nullptr) {
            LogWarning("Menu item %s is missing", name);
            continue;
        }
        // With this object as the context, the connection ends when the platform is destroyed.
        connect(action, &QAction::triggered, this, command);
    }
}
