#include "console/files/ConsoleTransferEngine.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/Paths.h"
#include "classroom/DistributionPackage.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/KemUserList.h"
#include "classroom/ServerConstants.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferNames.h"
#include "platform/TextCodec.h"
#include "schooldata/KemXml.h"

#include <exception>
#include <vector>

namespace {

// Runs work between the step's begin and end, also when it throws.
template <typename Work>
auto InStep(ITransferSteps& steps, TransferStep step, Work&& work) {
    struct End {
        ITransferSteps& steps;
        TransferStep step;
        ~End() { steps.EndStep(step); }
    };
    steps.BeginStep(step);
    End end{steps, step};
    return work();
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
    outcome.result = TransferStart::Unsendable;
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

TransferOutcome ConsoleTransferEngine::Distribute(const std::vector<std::string>& lines, ITransferSteps& steps) {
    TransferOutcome outcome;
    CKemUserList* list = List();
    if (lines.empty()) {
        DeleteDistributionPackage();
        outcome.result = TransferStart::NoFiles;
        return outcome;
    }
    // The file's path goes out as "from", its name as the target's.
    const std::string sent = DistributedFilePath(lines);
    if (!CanSendToStudents(sent)) return Unsendable(sent);
    outcome.path = InStep(steps, TransferStep::Packing, [&] { return PrepareDistributionPackage(lines); });
    if (outcome.path.empty()) {
        outcome.result = TransferStart::PackageFailed;
        return outcome;
    }
    if (list == nullptr) return outcome;
    list->ClearTransfersAll();
    outcome.count = InStep(steps, TransferStep::Initialising, [&] { return list->InitDistribution(outcome.path); });
    if (outcome.count == 0) return outcome;
    outcome.result = TransferStart::Started;
    list->StartTransfersAll();
    return outcome;
}

TransferOutcome ConsoleTransferEngine::Collect() {
    TransferOutcome outcome;
    CKemUserList* list = List();
    if (list == nullptr) return outcome;
    const std::string folder = glbKemXml ? AddBackslash(glbKemXml->GetEinsammelnDir()) : std::string();
    const std::vector<Recipient> recipients = Recipients(*list);
    // Each collected file's target (folder, name, owner tag) comes back in
    // every block the student sends.
    for (const Recipient& recipient : recipients) {
        if (!CanSendToStudents(folder)) return Unsendable(folder);
        if (!CanSendToStudents(MakeOwnerTag(recipient.owner))) return Unsendable("", recipient.fullName);
    }
    list->ClearTransfersAll();
    const std::string command = BuildListFileCmd(kCollectMask, "");
    for (const Recipient& recipient : recipients) {
        try {
            LogDebug("Starte Einsammeln: \"%s\"", recipient.fullName.c_str());
            recipient.entry->SendText(command, kSendDefaultTimeoutMs);
            ++outcome.count;
        } catch (const std::exception&) {
            LogError(" Fehler bei Initialisierung Einsammeln (%s)", recipient.fullName.c_str());
        }
    }
    if (outcome.count > 0) outcome.result = TransferStart::Started;
    return outcome;
}

TransferOutcome ConsoleTransferEngine::Return(const std::string& returnFolder, ITransferSteps& steps) {
    TransferOutcome outcome;
    CKemUserList* list = List();
    std::vector<std::string> files;
    ListFiles(files, AddBackslash(returnFolder) + "*.*", false);
    if (files.empty()) {
        outcome.result = TransferStart::NoReturnFiles;
        return outcome;
    }
    if (list == nullptr) return outcome;
    // A returned file's path goes out as "from", its name as the target's.
    for (const Recipient& recipient : Recipients(*list)) {
        for (const std::string& file : files) {
            const std::string name = GetReturnFileName(recipient.owner, file);
            if (!name.empty() && (!CanSendToStudents(file) || !CanSendToStudents(name))) return Unsendable(file);
        }
    }
    list->ClearTransfersAll();
    outcome.count = InStep(steps, TransferStep::Initialising, [&] { return list->InitReturn(files); });
    if (outcome.count == 0) return outcome;
    outcome.result = TransferStart::Started;
    list->StartTransfersAll();
    return outcome;
}
