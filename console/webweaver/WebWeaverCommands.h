#pragma once
// The main window's WebWeaver and TIME for kids commands: import of store
// files into the class's distribute or return folder, export of the
// collected files into a store folder, the platform's page and the TIME for
// kids page. Each store command connects at its start and disconnects at its
// end, whatever happens between.
//
// Main thread only; the store calls run off the GUI thread through the
// runner while the wait windows show.

#include "console/webweaver/BackgroundCall.h"
#include "console/webweaver/StoreChoosers.h"
#include "console/webweaver/StoreTransfer.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

class TWebWeaverCommands {
public:
    struct Hooks {
        // The files tab's select menu, built again after an import into the
        // distribute folder.
        std::function<void()> rebuildSelectMenu;
    };

    // connector and choosers must outlive the commands; owner (may be null)
    // owns the choosers' windows; run runs the store calls (StoreCallRunner
    // in the console, empty for in line).
    TWebWeaverCommands(IStoreConnector& connector, IStoreChoosers& choosers, QWidget* owner, BackgroundRunner run);

    void miWebWeaverImportAusteilenClick();
    void miWebWeaverImportZurueckgebenClick();
    void miWebWeaverExportEinsammelnClick();
    // "WebWeaver starten".
    void ZumServergehen1Click();
    void miTfKSchulfilterPlusClick();

    Hooks& hooks() { return m_hooks; }

private:
    void ImportInto(const std::string& targetFolder, bool distribute);
    // The collected files, or empty after the box that says why.
    std::vector<std::string> CollectedFiles();
    // Each file to the folder, with a wait window per file.
    ExportCounts ExportTo(IStoreSession& session, const std::vector<std::string>& files, const std::string& folder);

    IStoreConnector& m_connector;
    IStoreChoosers& m_choosers;
    QWidget* m_owner;
    BackgroundRunner m_run;
    Hooks m_hooks;
};
