/*
 * The menu handlers of the WebWeaver commands. Import and export connect to the class's store, let
 * the teacher choose through m_choosers, run the transfer under a wait window and disconnect
 * through ConnectionScope on every way out. The export gathers the collect folder's files before
 * it connects. The class folders come from glbKemXml, and are "" when it is absent.
 */
#include "console/webweaver/WebWeaverCommands.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "console/webweaver/StoreTransfer.h"
#include "console/webweaver/WebPages.h"
#include "console/webweaver/WebWeaverTexts.h"
#include "platform/PartialFile.h"
#include "schooldata/KemXml.h"
#include "schooldata/MessageBoxes.h"
#include "ui/WaitWindow.h"

#include <QString>

#include <memory>
#include <optional>

namespace {

// The wait window's message is HTML; file names are not.
std::string HtmlText(const std::string& text) {
    // The escaping makes a name with "<" or "&" show as text rather than as markup.
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// Disconnects at the end of a command, on every way out.
class ConnectionScope {
public:
    explicit ConnectionScope(IStoreConnector& connector) : m_connector(connector) {}
    // Disconnect runs on every way out of the scope, also after a failed connect.
    ~ConnectionScope() { m_connector.Disconnect(); }
    ConnectionScope(const ConnectionScope&) = delete;
    ConnectionScope& operator=(const ConnectionScope&) = delete;

private:
    IStoreConnector& m_connector;
};

}  // namespace

TWebWeaverCommands::TWebWeaverCommands(IStoreConnector& connector, IStoreChoosers& choosers, QWidget* owner,
                                       BackgroundRunner run)
    : m_connector(connector), m_choosers(choosers), m_owner(owner), m_run(std::move(run)) {}

void TWebWeaverCommands::miWebWeaverImportAusteilenClick() {
    // true marks the distribute folder, whose import rebuilds the select menu afterwards.
    ImportInto(glbKemXml ? glbKemXml->GetAusteilenDir() : std::string(), true);
}

void TWebWeaverCommands::miWebWeaverImportZurueckgebenClick() {
    ImportInto(glbKemXml ? glbKemXml->GetZurueckgebenDir() : std::string(), false);
}

void TWebWeaverCommands::ImportInto(const std::string& targetFolder, bool distribute) {
    if (targetFolder.empty()) {
        LogError("WebWeaver import: no class folder to import into");
        return;
    }
    ConnectionScope connection(m_connector);
    // Returning here still disconnects, because the scope is already in place.
    if (!m_connector.ConnectClassStore() || m_connector.Session() == nullptr) return;
    IStoreSession& session = *m_connector.Session();
    const std::vector<std::string> files = m_choosers.ChooseFiles(m_owner, session, kImportChooserTitle);
    // An empty choice is a cancel or no files, and it returns before any wait window is shown.
    if (files.empty()) return;
    auto wait = ShowWaitWindowMs(kImportWaitMs, kImportWaitAnimation, kImportWaitCaption, "%s",
                                 files.size() == 1 ? kImportWaitOne : kImportWaitMany);
    const ImportOutcome outcome = ImportStoreFiles(session, files, targetFolder, m_run);
    LogInfo("WebWeaver import: %d of %zu files into '%s'%s", outcome.imported, files.size(), targetFolder.c_str(),
            outcome.cancelled ? " (cancelled)" : "");
    // The select menu is rebuilt after any import into the distribute folder, whether or not all
    // the files came.
    if (distribute && m_hooks.rebuildSelectMenu) m_hooks.rebuildSelectMenu();
    WaitAndFree(std::move(wait));
}

std::vector<std::string> TWebWeaverCommands::CollectedFiles() {
    const std::string folder = glbKemXml ? glbKemXml->GetEinsammelnDir() : std::string();
    const std::string mask = folder + "/*.*";
    // A missing class folder or a collect folder with no files gives the error box, and nothing is
    // exported.
    if (folder.empty() || CountFiles(mask, false) == 0) {
        ErrorBox(kNothingCollected);
        return {};
    }
    std::vector<std::string> files;
    auto wait = ShowWaitWindowMs(kCheckWaitMs, kCheckWaitAnimation, kCheckWaitCaption, "%s", kCheckWaitText);
    ListFiles(files, mask, false);
    // A file still being collected is not the student's work yet: sent now,
    // the half would be stored and the whole lost when its delivery finds it gone.
    std::erase_if(files, [](const std::string& path) { return plat::IsPartialFileName(LastPathPart(path)); });
    WaitAndFree(std::move(wait));
    // Every file found was still being collected.
    if (files.empty()) FlaggedBox(kInfoCaption, kNothingToExport, kMbIconError);
    return files;
}

void TWebWeaverCommands::miWebWeaverExportEinsammelnClick() {
    const std::vector<std::string> files = CollectedFiles();
    if (files.empty()) return;
    std::optional<ExportCounts> counts;
    {
        ConnectionScope connection(m_connector);
        std::optional<std::string> target;
        if (m_connector.ConnectClassStore() && m_connector.Session() != nullptr)
            target = m_choosers.ChooseFolder(m_owner, *m_connector.Session(), "");
        // target is set only when the session was there, so the dereference is covered by the
        // check above.
        if (target) counts = ExportTo(*m_connector.Session(), files, *target);
    }
    // A failed connect and a cancelled folder choice both leave counts empty and are both reported
    // as a cancelled export.
    if (!counts) {
        FlaggedBox(kInfoCaption, kExportCancelled, kMbIconError);
        return;
    }
    ShowExportSummary(*counts);
}

ExportCounts TWebWeaverCommands::ExportTo(IStoreSession& session, const std::vector<std::string>& files,
                                          const std::string& folder) {
    ExportSteps steps;
    steps.run = m_run;
    std::unique_ptr<TfrmWaitMsgWindow> wait;
    // Each file replaces the wait window, and afterFile frees it. The lambdas hold wait by
    // reference, and ExportFilesToStore returns before ExportTo does.
    steps.beforeFile = [&wait](int number, int count, const std::string& name) {
        std::string caption;
        FormatString(caption, kExportWaitCaption, number, count);
        wait = ShowWaitWindowMs(kExportWaitMs, kExportWaitAnimation, caption, kExportWaitText, HtmlText(name).c_str());
    };
    steps.afterFile = [&wait] { WaitAndFree(std::move(wait)); };
    return ExportFilesToStore(session, files, folder, steps);
}

void TWebWeaverCommands::ZumServergehen1Click() { m_connector.OpenWebWeaverPage(); }

void TWebWeaverCommands::miTfKSchulfilterPlusClick() {
    // An empty server text opens nothing and is only logged.
    if (!OpenTfkPage(glbKemXml ? glbKemXml->GetTfKServer() : std::string()))
        LogInfo("Schulfilter Plus: no TIME for kids server set for the class");
}
