// The student list's and the entries' file-transfer operations: set-up,
// start, cancel and the counters, on the main thread.

#include "base/Logger.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/KemUserList.h"
#include "classroom/ServerConstants.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferNames.h"
#include "classroom/TransferReport.h"
#include "classroom/TransferSource.h"

#include <exception>
#include <memory>
#include <vector>

void CKemUser::StartTransfer() {
    if (State != kUserLoggedOn || !TransferSelected) return;
    std::string owner;
    {
        CAutoCritSec guard(KemUserListLock());
        owner = GetTransferName();
    }
    std::string source;
    // An empty list (a return without this student's files) ends here,
    // rather than counting as running for ever.
    std::shared_ptr<const std::string> text = FileList->Start(&source);
    if (!text) return;
    LogInfo("Starte DateiTransfer: %s  (%s)", owner.c_str(), source.c_str());
    SendText(*text, kSendDefaultTimeoutMs);
}

bool CKemUser::IsTransferEnded() { return FileList->IsEnded(); }

bool CKemUser::IsTransferCancelled() { return FileList->IsCancelled(); }

int CKemUser::GetTransferProgress() {
    if (!TransferSelected) return 0;
    return FileList->Progress();
}

void CKemUserList::StartTransfersAll() {
    std::vector<CKemUserRef> entries;
    {
        CAutoCritSec guard(&m_lock);
        for (size_t i = 1; i < m_users.size(); ++i) {
            if (m_users[i]) entries.push_back(CKemUserRef::Share(m_users[i]));
        }
    }
    // Each first block is sent outside the lock: a student that does not
    // read holds up only its own start, never the server thread.
    for (CKemUserRef& entry : entries) entry->StartTransfer();
}

void CKemUserList::ClearTransfersAll() {
    CAutoCritSec guard(&m_lock);
    for (size_t i = 1; i < m_users.size(); ++i) {
        try {
            if (m_users[i]) m_users[i]->FileList->Clear();
        } catch (...) {
        }
    }
}

void CKemUserList::CancelTransfersAll() {
    CAutoCritSec guard(&m_lock);
    for (size_t i = 1; i < m_users.size(); ++i) {
        if (m_users[i] != nullptr) m_users[i]->FileList->Cancel();
    }
}

int CKemUserList::CountTransferSelected() {
    CAutoCritSec guard(&m_lock);
    int count = 0;
    for (size_t i = 1; i < m_users.size(); ++i) {
        const CKemUser* entry = m_users[i];
        if (entry && entry->State == kUserLoggedOn && entry->TransferSelected) ++count;
    }
    return count;
}

int CKemUserList::CountTransferRunning() {
    CAutoCritSec guard(&m_lock);
    int count = 0;
    for (size_t i = 1; i < m_users.size(); ++i) {
        CKemUser* entry = m_users[i];
        if (entry && entry->State == kUserLoggedOn && entry->TransferSelected && entry->FileList->IsRunning()) ++count;
    }
    return count;
}

int CKemUserList::InitDistribution(const std::string& path, std::shared_ptr<CTransferReport> report) {
    CAutoCritSec guard(&m_lock);
    const std::string target = std::string(kRemoteExchangeDir) + LocalFileName(path);
    // Every student of this distribution reads the one open source, so each
    // block's element is built once for all of them.
    const auto source = std::make_shared<CTransferSource>(path, true);
    int count = 0;
    for (size_t i = 1; i < m_users.size(); ++i) {
        try {
            CKemUser* entry = m_users[i];
            if (entry == nullptr) {
                LogDebug("Initialisiere Austeilen: user(%u) = NULL", static_cast<unsigned>(i));
                continue;
            }
            if (entry->State != kUserLoggedOn) {
                if (entry->IsAll || (!entry->Name.empty() && !entry->Vorname.empty()))
                    LogDebug("Initialisiere Austeilen: \"%s\" nicht verbunden", entry->GetFirstNameName().c_str());
                continue;
            }
            if (!entry->TransferSelected) {
                LogDebug("Initialisiere Austeilen: \"%s\" nicht ausgewählt", entry->GetFirstNameName().c_str());
                continue;
            }
            entry->FileList->SetReport(report, entry->GetFirstNameName());
            if (entry->FileList->AddOrFind(path, target, 0, kTransferDistribute, source)) ++count;
            LogDebug("Initialisiere Austeilen: \"%s\" Dateien=%d", entry->GetFirstNameName().c_str(),
                     entry->FileList->Count());
        } catch (const std::exception&) {
            LogError(" Fehler bei Initialisierung Austeilen i=%u", static_cast<unsigned>(i));
        }
    }
    return count;
}

namespace {

// A file of a return that no logged-on, selected student takes, and why.
struct TStaying {
    std::string student;  // the first entry whose tag it carries; "" for none
    const char* reason = kReturnNoStudent;
};

}  // namespace

int CKemUserList::InitReturn(const std::vector<std::string>& files, std::shared_ptr<CTransferReport> report,
                             const std::map<std::string, std::string>& withheld) {
    CAutoCritSec guard(&m_lock);
    int count = 0;
    // Per file: taken by a recipient (sent or withheld from him), else why
    // it stays in the return folder.
    std::vector<bool> taken(files.size(), false);
    std::vector<TStaying> staying(files.size());
    for (size_t i = 1; i < m_users.size(); ++i) {
        try {
            CKemUser* entry = m_users[i];
            if (entry == nullptr) {
                LogDebug("Initialisiere Zurückgeben: user(%u) = NULL", static_cast<unsigned>(i));
                continue;
            }
            const std::string name = entry->GetFirstNameName();
            const std::string owner = entry->GetTransferName();
            const char* absent = nullptr;
            if (entry->State != kUserLoggedOn) {
                LogDebug("Initialisiere Zurückgeben: \"%s\"  nicht verbunden", name.c_str());
                absent = kReturnNotLoggedOn;
            } else if (!entry->TransferSelected) {
                LogDebug("Initialisiere Zurückgeben: \"%s\" nicht ausgewählt", name.c_str());
                absent = kReturnNotSelected;
            } else {
                entry->FileList->SetReport(report, name);
            }
            for (size_t f = 0; f < files.size(); ++f) {
                const std::string target = GetReturnFileName(owner, files[f]);
                if (target.empty()) continue;
                if (absent != nullptr) {
                    if (staying[f].student.empty()) staying[f] = {name, absent};
                    continue;
                }
                taken[f] = true;
                if (const auto held = withheld.find(files[f]); held != withheld.end()) {
                    entry->FileList->Withhold(LocalFileName(files[f]), held->second);
                    continue;
                }
                if (entry->FileList->AddOrFind(files[f], std::string(kRemoteExchangeDir) + target, 0, kTransferReturn))
                    ++count;
            }
            if (absent == nullptr)
                LogDebug("Initialisiere Zurückgeben: \"%s\" Dateien=%d", name.c_str(), entry->FileList->Count());
        } catch (const std::exception&) {
            LogError(" Fehler bei Initialisierung Zurückgeben i=%u", static_cast<unsigned>(i));
        }
    }
    // What stays in the return folder, said: a file is only ever sent to a
    // student who is there to take it.
    for (size_t f = 0; f < files.size(); ++f) {
        if (taken[f] || !report) continue;
        const auto held = withheld.find(files[f]);
        const bool problem = held != withheld.end();
        report->Refused({LocalFileName(files[f]), problem ? held->second : std::string(staying[f].reason),
                         staying[f].student, problem});
    }
    return count;
}
