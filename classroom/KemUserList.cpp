/*
 * Keeps the console's list of student entries, with one reference per entry in m_users, and
 * installs the handler that connections call when they end. Look-ups, updates and the
 * admitted-name and admitted-computer sets run under the recursive list lock. Work that can block
 * is done after that lock is left, using references or LockSend copies taken under it. This covers
 * releasing an entry, closing a connection and sending locks. AddOrUpdate finds an entry by
 * computer, then by names, and otherwise builds one outside the lock and checks again before
 * taking it in.
 */
#include "classroom/KemUserList.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "classroom/KemSrvConn.h"
#include "classroom/ScreenShots.h"
#include "classroom/UserListSort.h"
#include "schooldata/KemXml.h"

#include <algorithm>
#include <exception>

CKemUserList* glbKemUserList = nullptr;

namespace {

// The end of a student's connection: the entry that it was linked to is
// unlinked and handed back to the list, unless the entry has meanwhile been
// linked to a newer connection of the same student (a PC that logged on
// again before its old connection was found dead) or has left the list.
void UnlinkEndedConnection(TKemSrvConn* conn, CKemUser* user) {
    // With no list, there is nothing to hand the entry back to.
    CKemUserList* list = glbKemUserList;
    if (list == nullptr) return;
    // Given back once the list's lock is left: an admitted guest's entry
    // leaves the list below, and this may be its last reference.
    CKemUserRef keep;
    // keep is declared before guard and so is destroyed after it. The reference it may hold is
    // therefore dropped only once the list's lock has been left.
    CAutoCritSec guard(&list->LockSection());
    // Only an entry still in the list is known to be alive here.
    if (!list->Contains(user)) return;
    keep = CKemUserRef::Share(user);
    // If the entry is already linked to a newer connection, this old connection's end changes
    // nothing.
    if (!user->ClearConnIf(conn)) return;
    user->FileList->PeerGone();
    ScreenShotPeerGone(conn, user);
    user->State = kUserNotConnected;
    // The connection is already unlinked, so Delete skips the closing step. It only returns
    // borrowed names or removes an accepted entry.
    list->Delete(user, false);
}

}  // namespace

// Null when no list exists, and also for an index outside the list.
CKemUser* GetKemUser(int index) { return glbKemUserList ? glbKemUserList->GetUser(index) : nullptr; }

CCritSec1* KemUserListLock() { return glbKemUserList ? &glbKemUserList->LockSection() : nullptr; }

CKemUserList::CKemUserList() : m_order(std::make_unique<CUserListOrder>()) {
    TKemSrvConn::SetUserUnlinkHandler(UnlinkEndedConnection);
}

CKemUserList::~CKemUserList() {
    try {
        StopScreenStreamsAll();
        ReleaseAll();
    } catch (...) {
        LogError("ERROR catch: CKemUserList::~CKemUserList");
    }
}

void CKemUserList::Clear() {
    ReleaseAll();
    CAutoCritSec guard(&m_lock);
    m_users.clear();
    m_knownNames.clear();
    m_knownComputers.clear();
}

void CKemUserList::ReleaseAll() {
    for (;;) {
        CKemUser* first = nullptr;
        {
            // Entries are taken out one at a time from the front. Each removal is done under the
            // lock and each Release outside it, so a release that closes a connection never runs
            // under the lock.
            CAutoCritSec guard(&m_lock);
            if (m_users.empty()) return;
            first = m_users.front();
            m_users.erase(m_users.begin());
        }
        // Outside the lock: the last release closes the student's connection.
        if (first) first->Release();
    }
}

int CKemUserList::Add(CKemUser* entry) {
    if (entry == nullptr) return -1;
    try {
        CAutoCritSec guard(&m_lock);
        // No AddRef is made here: the caller's reference becomes the list's. If push_back throws,
        // the entry is not stored and -1 is returned.
        LogInfo("CKemUserList::Add( '%s')", entry->Pc.c_str());
        m_users.push_back(entry);
        return static_cast<int>(m_users.size()) - 1;
    } catch (const std::exception&) {
        return -1;
    }
}

CKemUserRef CKemUserList::AddOrUpdate(const std::string& name, const std::string& vorname, const std::string& user,
                                      const std::string& pc) {
    try {
        {
            CAutoCritSec guard(&m_lock);
            // First look, under the lock: an existing entry is updated and returned with a
            // reference of the caller's own.
            if (CKemUser* entry = UpdateFoundLocked(name, vorname, user, pc)) return CKemUserRef::Share(entry);
        }
        // Made before the lock is taken: it asks the site for the MAC list.
        CKemUserRef made = CKemUserRef::Adopt(new CKemUser(name, vorname, user, pc));
        // An entry whose trimmed names are both empty is a room computer, and Reset and Delete
        // clear its names when its session ends.
        if (made->Name.empty() && made->Vorname.empty()) made->ComputerOnly = true;
        CAutoCritSec guard(&m_lock);
        // Another thread made it meanwhile: the one made here goes once the
        // lock is left.
        if (CKemUser* entry = UpdateFoundLocked(name, vorname, user, pc)) return CKemUserRef::Share(entry);
        // After this, the list holds one reference through AppendLocked and the caller holds
        // made's reference.
        AppendLocked(made.Get());
        return made;
    } catch (const std::exception&) {
        LogError("ERROR catch: CKemUserList::AddOrUpdate");
        return {};
    }
}

CKemUser* CKemUserList::UpdateFoundLocked(const std::string& name, const std::string& vorname,
                                          const std::string& user, const std::string& pc) {
    // A match by computer wins over a match by names. A logged-on entry is returned unchanged, so
    // its current session keeps its texts.
    if (CKemUser* entry = FindByComputer(pc)) {
        if (entry->State != kUserLoggedOn) {
            entry->Name = Trim(name);
            entry->Vorname = Trim(vorname);
            entry->User = Trim(user);
        }
        return entry;
    }
    // A class member found by name takes over the computer it now reports. FindByComputer of ""
    // gives null, so an empty pc always reaches this step.
    if (CKemUser* entry = FindByName(name, vorname)) {
        if (entry->State != kUserLoggedOn) {
            entry->Pc = Trim(pc);
            entry->User = Trim(user);
        }
        return entry;
    }
    return nullptr;
}

void CKemUserList::MakeRoomLocked() {
    // Growing ahead of time means the push_back that follows cannot allocate or throw. Example:
    // with size and capacity both 64, the capacity becomes 128. An empty list goes straight to
    // kFirstRoom.
    if (m_users.size() < m_users.capacity()) return;
    m_users.reserve(std::max<size_t>(kFirstRoom, 2 * m_users.capacity()));
}

void CKemUserList::AppendLocked(CKemUser* entry) {
    MakeRoomLocked();
    LogInfo("CKemUserList::Add( '%s')", entry->Pc.c_str());
    entry->AddRef();
    m_users.push_back(entry);
}

void CKemUserList::Delete(CKemUser* entry, bool force) {
    if (entry == nullptr) return;
    try {
        // The list's own reference may go below.
        CKemUserRef keep = CKemUserRef::Share(entry);
        RefPtr<TKemSrvConn> conn = entry->GetConn();
        if (conn) {
            {
                CAutoCritSec guard(&m_lock);
                // The lock is taken only to read Pc for the log line.
                LogInfo("CKemUserList::Delete( '%s')", entry->Pc.c_str());
            }
            entry->State = kUserNotConnected;
            // First, so that the connection's own end finds no user.
            if (conn->GetUser() == entry) conn->SetUser(nullptr);
            entry->Disconnect();
            // Disconnect may already have unlinked the connection. In that case this call finds a
            // different pointer or none, and does nothing.
            entry->ClearConnIf(conn.Get());
        }
        CAutoCritSec guard(&m_lock);
        // A room computer is never taken out of the list. It only hands its names back.
        if (entry->ComputerOnly) {
            const std::string name = std::exchange(entry->Name, std::string());
            const std::string vorname = std::exchange(entry->Vorname, std::string());
            // The member's own row comes back, or loses the borrowed computer.
            // Callers may hold the lock (a connection's end), so the row is
            // made here: without a computer it asks the site nothing, and it
            // is taken in whole or not made at all, never let go of.
            if (IsKnownName(name, vorname) && UpdateFoundLocked(name, vorname, "", "") == nullptr) {
                MakeRoomLocked();
                // The new entry has no AddRef, so the reference it is created with becomes the
                // list's one.
                m_users.push_back(new CKemUser(name, vorname, "", ""));
                LogInfo("CKemUserList::Add( '')");
            }
            return;
        }
        // A member row that is neither forced out nor accepted stays in the list as a disconnected
        // row.
        if (!force && !entry->Accepted) return;
        LogInfo("CKemUserList::Delete( '%s') remove from List", entry->Pc.c_str());
        auto it = std::find(m_users.begin(), m_users.end(), entry);
        // An entry that was already removed is not released a second time.
        if (it == m_users.end()) return;
        m_users.erase(it);
        entry->Release();  // the list's reference; keep still holds one
    } catch (const std::exception&) {
        LogError("ERROR catch: CKemUserList::Delete");
    }
}

CKemUser* CKemUserList::FindByComputer(const std::string& pc) {
    if (pc.empty()) return nullptr;
    CAutoCritSec guard(&m_lock);
    for (CKemUser* entry : m_users) {
        // Row 0 is skipped, so a computer name never matches "Alle".
        if (entry->IsAll) continue;
        // Folded as the accepted lists and the lock masks fold: a-z and the
        // umlauts, so that "MÜLLER-PC" finds "Müller-PC".
        if (StrEqualsUpper(entry->Pc, pc)) return entry;
    }
    return nullptr;
}

CKemUser* CKemUserList::FindByName(const std::string& name, const std::string& vorname) {
    // Two empty names match nothing, so they cannot pick a row at random.
    if (name.empty() && vorname.empty()) return nullptr;
    CAutoCritSec guard(&m_lock);
    for (CKemUser* entry : m_users) {
        if (entry->IsAll) continue;
        // The display name is compared, so an entry with no Name is compared using its PC
        // "<computer>" text.
        if (StrEqualsUpper(entry->GetDisplayName(), name) && StrEqualsUpper(entry->Vorname, vorname)) return entry;
    }
    return nullptr;
}

bool CKemUserList::Contains(const CKemUser* entry) {
    if (entry == nullptr) return false;
    CAutoCritSec guard(&m_lock);
    return std::find(m_users.begin(), m_users.end(), entry) != m_users.end();
}

int CKemUserList::Count() {
    CAutoCritSec guard(&m_lock);
    return static_cast<int>(m_users.size());
}

CKemUser* CKemUserList::GetUser(int index) {
    CAutoCritSec guard(&m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_users.size()) return nullptr;
    return m_users[static_cast<size_t>(index)];
}

std::string CKemUserList::GetComputerName(int index) {
    CAutoCritSec guard(&m_lock);
    // The lock is recursive, so GetUser can enter it again, and Pc is read while it is still held.
    CKemUser* entry = GetUser(index);
    return entry ? entry->Pc : std::string();
}

int32_t CKemUserList::GetState(int index) {
    CAutoCritSec guard(&m_lock);
    CKemUser* entry = GetUser(index);
    return entry ? entry->State.load() : kUserNotConnected;
}

std::string CKemUserList::GetNameCommaFirstName(int index) {
    CAutoCritSec guard(&m_lock);
    CKemUser* entry = GetUser(index);
    return entry ? entry->GetNameCommaFirstName() : std::string();
}

std::string CKemUserList::GetShortName(int index) {
    CAutoCritSec guard(&m_lock);
    CKemUser* entry = GetUser(index);
    return entry ? entry->GetShortName() : std::string();
}

int CKemUserList::CountLoggedOn() {
    CAutoCritSec guard(&m_lock);
    int count = 0;
    // The loop starts at 1, so row 0 is never counted.
    for (size_t i = 1; i < m_users.size(); ++i) {
        if (m_users[i]->State == kUserLoggedOn) ++count;
    }
    return count;
}

std::string CKemUserList::NameKey(const std::string& name, const std::string& vorname) {
    // Example: " Meier " and "Anna" give "MEIER,ANNA".
    return StrToUpper(Trim(name) + "," + Trim(vorname));
}

void CKemUserList::AddKnownComputer(const std::string& pc) {
    const std::string trimmed = Trim(pc);
    // Blank names are never stored, so IsKnownComputer of a blank name is false.
    if (trimmed.empty()) return;
    CAutoCritSec guard(&m_lock);
    m_knownComputers.insert(StrToUpper(trimmed));
}

bool CKemUserList::IsKnownComputer(const std::string& pc) {
    CAutoCritSec guard(&m_lock);
    return m_knownComputers.count(StrToUpper(Trim(pc))) > 0;
}

void CKemUserList::AddKnownName(const std::string& name, const std::string& vorname) {
    CAutoCritSec guard(&m_lock);
    m_knownNames.insert(NameKey(name, vorname));
}

void CKemUserList::RemoveKnownName(const std::string& name, const std::string& vorname) {
    CAutoCritSec guard(&m_lock);
    m_knownNames.erase(NameKey(name, vorname));
}

bool CKemUserList::IsKnownName(const std::string& name, const std::string& vorname) {
    CAutoCritSec guard(&m_lock);
    return m_knownNames.count(NameKey(name, vorname)) > 0;
}

void CKemUserList::Sort() {
    try {
        CAutoCritSec guard(&m_lock);
        // A failed sort is logged and not passed on, which leaves the order as far as the sort
        // got.
        m_order->Sort(m_users);
    } catch (const std::exception&) {
        LogError("ERROR catch: CKemUserList::Sort");
    }
}

void CKemUserList::Reposition(CKemUser* entry) {
    if (entry == nullptr) return;
    try {
        CAutoCritSec guard(&m_lock);
        m_order->Reposition(m_users, entry);
    } catch (const std::exception&) {
        LogError("ERROR catch: CKemUserList::Reposition");
    }
}

bool CKemUserList::GetAutoAskName() {
    TKemXml* xml = glbKemXml;
    // Without a loaded configuration, the setting reads as off and writes are dropped.
    return xml ? xml->GetClassAutoAskName() : false;
}

void CKemUserList::SetAutoAskName(bool on) {
    if (TKemXml* xml = glbKemXml) xml->SetClassAutoAskName(on);
}

ShareState CKemUserList::GetShareState() const {
    std::lock_guard guard(m_shareLock);
    // The state is returned as a copy, so callers read it without holding m_shareLock.
    return m_share;
}

void CKemUserList::SetShareState(const ShareState& state) {
    std::lock_guard guard(m_shareLock);
    m_share = state;
}

CKemUserList::LockSend CKemUserList::SetBlockLocked(CKemUser* entry, int type, bool on) {
    LockSend send;
    entry->SetBlockFlag(type, on);
    const uint32_t bit = LockBit(type);
    // Row 0 changes only the default mask and sends nothing. Its LockSend stays empty.
    if (entry->IsAll) {
        const uint32_t mask = GetDefaultBlockMask();
        SetDefaultBlockMask(on ? mask | bit : mask & ~bit);
        return send;
    }
    const uint32_t mask = GetBlockMask(entry->Pc);
    // With mask 0x5 and a bit of 0x2, turning it on gives 0x7. With a bit of 0x4, turning it off
    // gives 0x1.
    SetBlockMask(entry->Pc, on ? mask | bit : mask & ~bit);
    // An unknown lock type updates the mask but sends nothing.
    if (FindLockType(type) == nullptr) return send;
    send.conn = entry->GetConn();
    // Holding the connection's reference lets the send run after the list's lock is left, even if
    // the entry is unlinked in the meantime.
    if (send.conn) send.text = BuildLockCmd(type, on);
    return send;
}

void CKemUserList::SendLocks(std::vector<LockSend>& sends) {
    for (LockSend& send : sends) {
        // Entries with no connection have an empty conn and are skipped.
        if (send.conn) send.conn->SendText(send.text, kSendTimeoutMs);
    }
}

void CKemUserList::SetBlock(CKemUser* entry, int type, bool on) {
    if (entry == nullptr) return;
    try {
        std::vector<LockSend> sends;
        {
            CAutoCritSec guard(&m_lock);
            // Only the mask change and the copy of the send happen under the lock. The send waits
            // until SendLocks runs.
            sends.push_back(SetBlockLocked(entry, type, on));
        }
        SendLocks(sends);
    } catch (const std::exception&) {
        LogError("ERROR catch: CKemUserList::SetBlock");
    }
}

void CKemUserList::SetBlockAll(int type, bool on) {
    try {
        std::vector<LockSend> sends;
        {
            CAutoCritSec guard(&m_lock);
            // Row 0 is first, so the default mask changes before the computers' masks. Each
            // student's send is queued and goes out later, after the lock is left.
            for (CKemUser* entry : m_users) sends.push_back(SetBlockLocked(entry, type, on));
        }
        SendLocks(sends);
    } catch (const std::exception&) {
        LogError("ERROR catch: CKemUserList::SetBlockAll");
    }
}
