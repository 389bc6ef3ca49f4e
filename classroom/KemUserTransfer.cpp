// The student list's and the entries' file-transfer operations: set-up,
// start, cancel and the counters, on the main thread.

#include "base/Logger.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/KemUserList.h"
#include "classroom/ServerConstants.h"
#include "classroom/TransferConstants.h"
#include "classroom/TransferNames.h"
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

int CKemUserList::InitReturn(const std::vector<std::string>& files, std::shared_ptr<CTransferReport> report) {
    CAutoCritSec guard(&m_lock);
    int count = 0;
    for (size_t i = 1; i < m_users.size(); ++i) {
        try {
            CKemUser* entry = m_users[i];
            if (entry == nullptr) {
                LogDebug("Initialisiere Zurückgeben: user(%u) = NULL", static_cast<unsigned>(i));
                continue;
            }
            if (entry->State != kUserLoggedOn) {
                LogDebug("Initialisiere Zurückgeben: \"%s\"  nicht verbunden", entry->GetFirstNameName().c_str());
                continue;
            }
            if (!entry->TransferSelected) {
                LogDebug("Initialisiere Zurückgeben: \"%s\" nicht ausgewählt", entry->GetFirstNameName().c_str());
                continue;
            }
            const std::string owner = entry->GetTransferName();
            entry->FileList->SetReport(report, entry->GetFirstNameName());
            for (const std::string& file : files) {
                const std::string name = GetReturnFileName(owner, file);
                if (name.empty()) continue;
                if (entry->FileList->AddOrFind(file, std::string(kRemoteExchangeDir) + name, 0, kTransferReturn))
                    ++count;
            }
            LogDebug("Initialisiere Zurückgeben: \"%s\" Dateien=%d", entry->GetFirstNameName().c_str(),
                     entry->FileList->Count());
        } catch (const std::exception&) {
            LogError(" Fehler bei Initialisierung Zurückgeben i=%u", static_cast<unsigned>(i));
        }
    }
    return count;
}
