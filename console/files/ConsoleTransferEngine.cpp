#include "console/files/ConsoleTransferEngine.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "classroom/Advertiser.h"
#include "classroom/DistributionPackage.h"
#include "classroom/FileExchange.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemTcpServer.h"
#include "classroom/KemUserList.h"
#include "classroom/TeacherQuestions.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferNames.h"
#include "console/files/FilesTabTexts.h"
#include "platform/TextCodec.h"
#include "schooldata/KemXml.h"
#include "schooldata/SettingsCatalogue.h"

#include <vector>

namespace {

TransferOutcome Ran(const TExchangeOutcome& exchange) {
    TransferOutcome outcome;
    outcome.exchange = exchange;
    return outcome;
}

// Logged on and selected, with the names the checks need, taken under the
// list's lock.
struct Recipient {
    CKemUserRef entry;
    std::string owner;     // GetTransferName
    std::string fullName;  // GetFirstNameName
};

std::vector<Recipient> Recipients(CKemUserList& list) {
    std::vector<Recipient> recipients;
    CAutoCritSec guard(&list.LockSection());
    for (int i = 1; i < list.Count(); ++i) {
        CKemUser* entry = list.GetUser(i);
        if (entry == nullptr || entry->State != kUserLoggedOn || !entry->TransferSelected) continue;
        recipients.push_back({CKemUserRef::Share(entry), entry->GetTransferName(), entry->GetFirstNameName()});
    }
    return recipients;
}

TransferOutcome Unsendable(const std::string& path, const std::string& student = "") {
    if (student.empty())
        LogError("Dateitransfer abgelehnt: <%s> ist nicht in Windows-1252 darstellbar", path.c_str());
    else
        LogError("Dateitransfer abgelehnt: der Name von <%s> ist nicht in Windows-1252 darstellbar", student.c_str());
    TransferOutcome outcome;
    outcome.refused = true;
    outcome.path = path;
    outcome.student = student;
    return outcome;
}

}  // namespace

bool CanSendToStudents(const std::string& text) {
    bool lossless = true;
    plat::Utf8ToCp1252(text, &lossless);
    return lossless;
}

std::string DistributedFilePath(const std::vector<std::string>& lines) {
    if (lines.size() == 1 && IsFileLine(lines[0])) {
        const std::string path = StripListPrefix(lines[0]);
        if (IsCompressedFile(path)) return path;
    }
    return GetPackagePath(kPackagePrefix);
}

CKemUserList* ConsoleTransferEngine::List() const { return m_list ? m_list : glbKemUserList; }

int ConsoleTransferEngine::CountLoggedOn() {
    CKemUserList* list = List();
    return list ? list->CountLoggedOn() : 0;
}

int ConsoleTransferEngine::CountTransferSelected() {
    CKemUserList* list = List();
    return list ? list->CountTransferSelected() : 0;
}

void ConsoleTransferEngine::ClearTransfersAll() {
    if (CKemUserList* list = List()) list->ClearTransfersAll();
}

void ConsoleTransferEngine::CancelTransfersAll() {
    if (CKemUserList* list = List()) list->CancelTransfersAll();
}

void ConsoleTransferEngine::StopScreenStreamsAll() {
    if (CKemUserList* list = List()) list->StopScreenStreamsAll();
}

void ConsoleTransferEngine::DeletePackage() { DeleteDistributionPackage(); }

TransferOutcome ConsoleTransferEngine::Distribute(const std::vector<std::string>& lines, IExchangeSteps& steps) {
    CKemUserList* list = List();
    if (list == nullptr) return {};
    // The file's path goes out as "from", its name as the target's.
    if (!lines.empty()) {
        const std::string sent = DistributedFilePath(lines);
        if (!CanSendToStudents(sent)) return Unsendable(sent);
    }
    TPackingRules rules;
    rules.followLinks = ReadSettingBool(settings::FollowLinks);
    if (glbKemXml) rules.avoidFolders = {glbKemXml->GetEinsammelnDir(), glbKemXml->GetZurueckgebenDir()};
    return Ran(DistributeFiles(*list, lines, &steps, rules));
}

TransferOutcome ConsoleTransferEngine::Collect() {
    CKemUserList* list = List();
    if (list == nullptr) return {};
    const std::string folder = glbKemXml ? AddBackslash(glbKemXml->GetEinsammelnDir()) : std::string();
    // Each collected file's target (folder, name, owner tag) comes back in
    // every block the student sends.
    for (const Recipient& recipient : Recipients(*list)) {
        if (!CanSendToStudents(folder)) return Unsendable(folder);
        if (!CanSendToStudents(MakeOwnerTag(recipient.owner))) return Unsendable("", recipient.fullName);
    }
    return Ran(CollectFiles(*list));
}

TransferOutcome ConsoleTransferEngine::Return(const std::string& returnFolder, IExchangeSteps& steps) {
    CKemUserList* list = List();
    if (list == nullptr) return {};
    std::vector<std::string> files;
    ListFiles(files, AddBackslash(returnFolder) + "*.*", false, TFileLinks::Skip);
    // A returned file's path goes out as "from", its name as the target's.
    // One such file stays behind, listed for the teacher; the others go.
    const std::vector<Recipient> recipients = Recipients(*list);
    std::vector<TWithheldFile> withheld;
    for (const std::string& file : files) {
        for (const Recipient& recipient : recipients) {
            const std::string name = GetReturnFileName(recipient.owner, file);
            if (name.empty() || (CanSendToStudents(file) && CanSendToStudents(name))) continue;
            withheld.push_back({file, kUnsendableReason});
            break;
        }
    }
    return Ran(ReturnFiles(*list, returnFolder, &steps, withheld));
}

bool ConsoleTransferEngine::ShowAfterStudentBoxes(std::function<void()> show) {
    // The server the students' connections belong to; the session's when
    // none is connected any more (a box of one who left may still be open).
    TKemTcpServer* server = nullptr;
    // A connection's end may drop every other reference meanwhile: this one
    // is given back once the list's lock is left.
    RefPtr<TKemSrvConn> conn;
    if (CKemUserList* list = List()) {
        CAutoCritSec guard(&list->LockSection());
        for (int i = 1; i < list->Count() && !conn; ++i) {
            if (CKemUser* entry = list->GetUser(i)) conn = entry->GetConn();
        }
    }
    if (conn) server = conn->Server();
    if (server == nullptr && glbAdvertiser != nullptr) server = glbAdvertiser->ControlServer();
    if (server == nullptr || server->IsStopping()) return false;
    ShowAfterTeacherQuestions(*server, std::move(show));
    return true;
}
