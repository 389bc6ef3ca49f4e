#include "console/files/FilesTabController.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "classroom/FileList.h"
#include "classroom/TransferReport.h"
#include "console/files/ClassFolders.h"
#include "console/files/FilesTabTexts.h"
#include "console/files/TransferReportText.h"
#include "console/studentlist/StudentListTexts.h"
#include "schooldata/MessageBoxes.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <utility>

// The wait windows around a start's slow steps, captioned by the action.
class FilesTabController::WaitSteps : public IExchangeSteps {
public:
    WaitSteps(IFilesTabHost& host, const char* caption) : m_host(host), m_caption(caption) {}
    void BeginStep(TExchangeStep step) override {
        m_host.BeginWait(m_caption, step == TExchangeStep::Packing ? kWaitPacking : kWaitInitialising);
    }
    void EndStep(TExchangeStep) override { m_host.EndWait(); }

private:
    IFilesTabHost& m_host;
    std::string m_caption;
};

namespace {

// The order of a sorted combo box: without regard to case, then exactly, so
// that two names differing only in case keep one place each.
bool LineBefore(const std::string& a, const std::string& b) {
    const std::string upperA = StrToUpper(a);
    const std::string upperB = StrToUpper(b);
    if (upperA != upperB) return upperA < upperB;
    return a < b;
}

// An error box when something the teacher expected did not happen, an
// information when files only came under other names, stayed for students
// who were not there or were left by a cancel; its details hold the whole
// list where its text cannot.
void ShowReport(const CTransferReport& report) {
    const BoxListing listing = TransferReportListing(report);
    if (listing.Empty()) return;
    if (report.HasProblems())
        ListingBox(kErrorCaption, listing, kErrorBoxFlags);
    else
        ListingBox(kInfoCaption, listing, kInfoBoxFlags);
}

}  // namespace

FilesTabController::FilesTabController(IFilesTabHost& host, ITransferEngine& engine, IClassFolders& folders,
                                       IFileDialogs& dialogs)
    : m_host(host), m_engine(engine), m_folders(folders), m_dialogs(dialogs) {
    SetTransferActive(0);
}

void FilesTabController::Apply() { m_host.ApplyFilesState(m_state); }

bool FilesTabController::RefuseWhileRunning() {
    if (m_transferActive == 0) return false;
    InfoBox(kTransferActiveInfo);
    return true;
}

void FilesTabController::cbFileActionSelect(int index, bool byUser) {
    if (index < kActionDistribute || index > kActionReturn) return;
    const int32_t kind = index + 1;
    if (m_transferActive != 0 && kind != m_transferKind) {
        // The box shows the running action again.
        if (byUser) InfoBox(kTransferActiveInfo);
        Apply();
        return;
    }
    m_state.fileActionIndex = index;
    const bool distribute = index == kActionDistribute;
    m_state.fileControlsVisible = distribute;
    m_host.SetSelectMenuVisible(distribute);
    if (distribute) {
        if (m_transferKind != kind) {
            BuildSelectMenu();
            ClearFileLines();
            m_engine.ClearTransfersAll();
            m_transferKind = kind;
        }
    } else if (m_transferKind != kind) {
        m_engine.ClearTransfersAll();
        m_transferKind = kind;
    }
    Apply();
    m_host.UpdateListHeader();
    if (byUser) m_host.RepaintList();
}

bool FilesTabController::BuildSelectMenu() {
    SelectMenuBuilder builder(m_folders.MenuOptions());
    const std::vector<SelectMenuItem> items = builder.Build(m_folders.DistributeFolder(), m_folders.SharedFolder());
    m_menuFileCount = builder.MenuFileCount();
    m_host.ShowSelectMenu(items);
    return true;
}

void FilesTabController::FileMenuItemClick(const std::string& hint) {
    if (m_transferActive != 0) return;
    AddFileLine(hint);
}

void FilesTabController::miFileSearchClick() {
    if (m_transferActive != 0) return;
    if (m_openDialogFolder.empty()) m_openDialogFolder = m_folders.DistributeFolder();
    FileDialogRequest request;
    request.title = kOpenFilesTitle;
    request.folder = m_openDialogFolder;
    request.mustExist = true;
    for (const std::string& path : m_dialogs.OpenFiles(m_host.DialogParent(), request)) AddFileLine(path);
}

void FilesTabController::miDirSearchClick() {
    if (m_transferActive != 0) return;
    if (m_folderDialogFolder.empty()) m_folderDialogFolder = m_folders.DistributeFolder();
    FolderDialogRequest request;
    request.title = kFolderDialogTitle;
    request.prompt = kFolderDialogPrompt;
    request.folder = m_folderDialogFolder;
    if (const std::optional<std::string> folder = m_dialogs.ChooseFolder(m_host.DialogParent(), request))
        AddFolderLine(*folder);
}

void FilesTabController::AddFileLine(const std::string& path) {
    if (path.empty()) return;
    AddLine(kLineFilePrefix + path);
}

void FilesTabController::AddFolderLine(const std::string& path) {
    if (path.empty()) return;
    AddLine(kLineFolderPrefix + path);
}

void FilesTabController::AddLine(const std::string& line) {
    std::vector<std::string>& lines = m_state.lines;
    // Linux names differ in case: "A.doc" and "a.doc" are two files.
    auto found = std::find(lines.begin(), lines.end(), line);
    if (found == lines.end()) found = lines.insert(std::upper_bound(lines.begin(), lines.end(), line, LineBefore), line);
    m_state.selectedLine = static_cast<int>(found - lines.begin());
    Apply();
}

void FilesTabController::ClearFileLines() {
    m_state.lines.clear();
    m_state.selectedLine = -1;
    Apply();
}

void FilesTabController::cbAusteilenSelect(int index) {
    const bool valid = index >= 0 && index < static_cast<int>(m_state.lines.size());
    m_state.selectedLine = valid ? index : -1;
    m_state.hint = valid ? m_state.lines[static_cast<size_t>(index)] : std::string();
    Apply();
}

void FilesTabController::btnClearAusteilenClick() {
    // The package may be what a running distribution still reads.
    if (RefuseWhileRunning()) return;
    m_engine.DeletePackage();
    ClearFileLines();
}

void FilesTabController::btnTransferClick() {
    if (m_transferActive != 0)
        CancelTransferClick();
    else
        StartTransferClick();
}

void FilesTabController::SetTransferActive(int32_t kind) {
    const int32_t ended = kind == 0 ? m_transferActive : 0;
    m_transferActive = kind;
    const bool running = kind != 0;
    m_state.transferCaption = running ? kTransferCancelCaption : kTransferStartCaption;
    m_state.actionEnabled = !running;
    m_state.clearEnabled = !running;
    Apply();
    if (ended != 0) TransferEnded(ended);
}

void FilesTabController::TransferEnded(int32_t kind) {
    // Nobody reads the package any more; it may be large.
    if (kind == kTransferDistribute) m_engine.DeletePackage();
    std::shared_ptr<CTransferReport> report = std::exchange(m_report, nullptr);
    if (!report || report->Empty()) return;
    // Never on top of a box about a student's error, nor under the next
    // one: after them, one box at a time. Not inside the list's refresh
    // that ended the transfer either.
    std::function<void()> show = [report] { ShowReport(*report); };
    if (!m_engine.ShowAfterStudentBoxes(show)) m_host.Post(std::move(show));
}

void FilesTabController::StartTransferClick() {
    if (RefuseWhileRunning()) return;
    m_state.transferEnabled = false;
    Apply();
    // The button comes back on every way out; the list is repainted after a
    // start that got past the checks.
    bool repaint = false;
    struct Enable {
        FilesTabController& self;
        bool& repaint;
        ~Enable() {
            self.m_state.transferEnabled = true;
            self.Apply();
            if (repaint) self.m_host.RepaintList();
        }
    } enable{*this, repaint};

    m_engine.ClearTransfersAll();
    m_host.RepaintList();
    if (m_engine.CountLoggedOn() == 0) {
        ErrorBox(kNoStudentLoggedOn);
        return;
    }
    if (m_engine.CountTransferSelected() == 0) {
        ErrorBox(kNoStudentSelected);
        return;
    }
    m_engine.StopScreenStreamsAll();
    m_host.CloseScreenView();
    m_host.CloseMosaic();
    repaint = true;
    switch (m_transferKind) {
    case kTransferDistribute: StartDistribute(); break;
    case kTransferCollect: StartCollect(); break;
    case kTransferReturn: StartReturn(); break;
    default: break;
    }
}

void FilesTabController::ShowUnsendable(const TransferOutcome& outcome) {
    if (!outcome.student.empty())
        ErrorBox(kUnsendableStudentBegin + outcome.student + kUnsendableStudentEnd);
    else
        ErrorBox(kUnsendablePathBegin + outcome.path + kUnsendablePathEnd);
}

void FilesTabController::StartDistribute() {
    if (m_state.lines.empty()) {
        m_engine.DeletePackage();
        ErrorBox(kNoFilesChosen);
        return;
    }
    WaitSteps steps(m_host, kWaitDistribute);
    const TransferOutcome outcome = m_engine.Distribute(m_state.lines, steps);
    if (outcome.refused) return ShowUnsendable(outcome);
    switch (outcome.exchange.result) {
    case TExchangeResult::Started:
        m_report = outcome.exchange.report;
        SetTransferActive(kTransferDistribute);
        break;
    case TExchangeResult::NoFiles: ErrorBox(kNoFilesChosen); break;
    case TExchangeResult::PackageFailed:
        ListingBox(kErrorCaption, PackageFailedListing(outcome.exchange.unreadable), kErrorBoxFlags);
        break;
    default: ErrorBox(kNoRecipientReady); break;
    }
}

void FilesTabController::StartCollect() {
    const TransferOutcome outcome = m_engine.Collect();
    if (outcome.refused) return ShowUnsendable(outcome);
    if (outcome.exchange.result == TExchangeResult::Started) {
        m_report = outcome.exchange.report;
        SetTransferActive(kTransferCollect);
    } else {
        ErrorBox(kNoRecipientReady);
    }
}

void FilesTabController::StartReturn() {
    const std::string folder = m_folders.ReturnFolder();
    if (folder.empty()) {
        InfoBox(kNoReturnFolder);
        return;
    }
    WaitSteps steps(m_host, kWaitReturn);
    const TransferOutcome outcome = m_engine.Return(folder, steps);
    if (outcome.refused) return ShowUnsendable(outcome);
    const std::shared_ptr<CTransferReport>& report = outcome.exchange.report;
    if (outcome.exchange.result != TExchangeResult::Started && report && report->HasProblems()) {
        // Every file there was for these students stayed behind: the box
        // says which and why, which "no recipient" would not.
        ShowReport(*report);
        return;
    }
    switch (outcome.exchange.result) {
    case TExchangeResult::Started:
        m_report = report;
        SetTransferActive(kTransferReturn);
        break;
    case TExchangeResult::NoReturnFolder: InfoBox(kNoReturnFolder); break;
    case TExchangeResult::NoReturnFiles: InfoBox(kNoReturnFiles); break;
    default: {
        // The files stay for students who are not there: which ones, the
        // details say.
        InfoBoxWithDetails(kNoReturnRecipient, report ? TransferReportListing(*report).Text() : std::string());
        break;
    }
    }
}

void FilesTabController::CancelTransferClick() {
    if (!ConfirmBox(kCancelQuestion)) return;
    m_engine.CancelTransfersAll();
    SetTransferActive(0);
}

void FilesTabController::SessionStarted() {
    const std::string folder = m_folders.DistributeFolder();
    m_openDialogFolder = folder;
    m_folderDialogFolder = folder;
    // Another class: its own folders in the menu at the next show of the
    // tab, and none of the last class's files left to hand out.
    m_transferKind = 0;
    ClearFileLines();
}
