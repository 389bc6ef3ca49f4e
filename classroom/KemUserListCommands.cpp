// The teacher's commands to every student and the counters over the list.
//
// The loops take their entries under the list's lock and work through them
// after leaving it: a send waits for a student that does not read (bounded by
// its connection, which then closes), and meanwhile the server thread's
// handlers must still reach the list. The order of the entries and of the
// elements on the wire is the list's order at the start of the loop.

#include "classroom/KemUserList.h"

#include "base/Logger.h"
#include "classroom/KemUserListSnapshot.h"

#include <exception>

std::vector<CKemUserRef> SnapshotUsers(CKemUserList& list, int from) {
    std::vector<CKemUserRef> entries;
    CAutoCritSec guard(&list.LockSection());
    const int count = list.Count();
    if (count > from) entries.reserve(static_cast<size_t>(count - from));
    for (int i = from; i < count; ++i) entries.push_back(CKemUserRef::Share(list.GetUser(i)));
    return entries;
}

namespace {

template <typename Action>
void ForEachFrom(CKemUserList& list, int from, const char* what, Action action) {
    try {
        for (CKemUserRef& entry : SnapshotUsers(list, from)) {
            if (entry) action(entry.Get());
        }
    } catch (const std::exception&) {
        LogError("ERROR catch: CKemUserList::%s", what);
    }
}

}  // namespace

void CKemUserList::WakeAll() {
    ForEachFrom(*this, 1, "WakeAll", [](CKemUser* entry) { entry->SendWakeup(); });
}

void CKemUserList::DisconnectAll() {
    StopScreenStreamsAll();
    // A snapshot, so an entry that leaves the list is simply passed by and no
    // entry is visited twice.
    ForEachFrom(*this, 1, "DisconnectAll", [this](CKemUser* entry) {
        if (entry->State != kUserLoggedOn) return;
        if (entry->Accepted) {
            Delete(entry, false);
        } else {
            entry->Disconnect();
        }
    });
}

void CKemUserList::RebootAll() {
    StopScreenStreamsAll();
    ForEachFrom(*this, 1, "RebootAll", [](CKemUser* entry) { entry->Reboot(); });
}

void CKemUserList::ShutdownAll() {
    StopScreenStreamsAll();
    ForEachFrom(*this, 1, "ShutdownAll", [](CKemUser* entry) { entry->Shutdown(); });
}

void CKemUserList::ClearDataPartitionAll() {
    ForEachFrom(*this, 1, "ClearDataPartitionAll", [](CKemUser* entry) { entry->ClearDataPartition(); });
}

void CKemUserList::RequestIdentifyAll() {
    ForEachFrom(*this, 1, "RequestIdentifyAll", [](CKemUser* entry) { entry->RequestIdentify(false); });
}

bool CKemUserList::AnyExamMode() {
    CAutoCritSec guard(&m_lock);
    for (size_t i = 1; i < m_users.size(); ++i) {
        if (m_users[i]->IsExamMode()) return true;
    }
    return false;
}

void CKemUserList::SetScreenViewAt(int index, bool on) {
    CKemUserRef entry;
    {
        CAutoCritSec guard(&m_lock);
        entry = CKemUserRef::Share(GetUser(index));
    }
    if (entry) entry->SetScreenView(on);
}

void CKemUserList::SetShareOpenAt(int index, bool on) {
    CKemUserRef entry;
    {
        CAutoCritSec guard(&m_lock);
        entry = CKemUserRef::Share(GetUser(index));
    }
    if (entry) entry->SetShareOpen(on, GetShareState());
}

void CKemUserList::SetShareOpen(CKemUser* entry, bool on) {
    if (entry) entry->SetShareOpen(on, GetShareState());
}

void CKemUserList::SetTransferSelected(int index, bool on) {
    CAutoCritSec guard(&m_lock);
    if (CKemUser* entry = GetUser(index)) entry->TransferSelected = on;
}

void CKemUserList::SetScreenViewAll(bool on) {
    ForEachFrom(*this, 0, "SetScreenViewAll", [on](CKemUser* entry) { entry->SetScreenView(on); });
}

void CKemUserList::SetShareOpenAll(bool on) {
    const ShareState share = GetShareState();
    ForEachFrom(*this, 0, "SetShareOpenAll", [on, &share](CKemUser* entry) { entry->SetShareOpen(on, share); });
}

void CKemUserList::SetTransferSelectedAll(bool on) {
    CAutoCritSec guard(&m_lock);
    for (CKemUser* entry : m_users) entry->TransferSelected = on;
}

int CKemUserList::CountSharesOpen() {
    CAutoCritSec guard(&m_lock);
    int count = 0;
    for (size_t i = 1; i < m_users.size(); ++i) {
        if (m_users[i]->ShareOpen && m_users[i]->State == kUserLoggedOn) ++count;
    }
    return count;
}

int CKemUserList::CountScreenViews() {
    CAutoCritSec guard(&m_lock);
    int count = 0;
    for (size_t i = 1; i < m_users.size(); ++i) {
        if (m_users[i]->ScreenView && m_users[i]->State == kUserLoggedOn) ++count;
    }
    return count;
}
