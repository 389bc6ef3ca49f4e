#pragma once
// The console's model of the classroom: row 0, "Alle", then the room's
// computers and the class members, each a reference-counted CKemUser. Read
// and changed by the main thread and by the server thread's handlers.
//
// Threads and locks: every look-up and change holds Lock (recursive, so
// operations nest and callers may bracket several of them); its place in
// the lock order is in base/LockDiscipline.h. No entry is let go of for the
// last time under Lock (ReleaseAll), no lock is held while calling into the
// main thread, and sends to students are made after Lock is left, through
// each connection's own bounded send, so that a student that does not read
// cannot hold up the server thread.
// Callers that send to students must therefore not hold Lock themselves.

#include "base/CritSec.h"
#include "classroom/BlockMasks.h"
#include "classroom/KemUser.h"
#include "classroom/ShareState.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CUserListOrder;
class TKemSrvConn;

class CKemUserList {
public:
    CKemUserList();
    virtual ~CKemUserList();
    CKemUserList(const CKemUserList&) = delete;
    CKemUserList& operator=(const CKemUserList&) = delete;

    void Lock() { m_lock.Enter(); }
    void Unlock() { m_lock.Leave(); }
    CCritSec1& LockSection() { return m_lock; }

    // ReleaseAll and both accepted lists emptied.
    virtual void Clear();
    // Every entry taken out under Lock and released outside it.
    void ReleaseAll();

    // Appends the entry, taking over the caller's reference; -1 for null (the
    // caller keeps its reference).
    int Add(CKemUser* entry);
    // The entry of the computer, else of the name pair, updated unless it is
    // logged on; else a new one (a room computer when both names are empty).
    // Empty when none can be made. Called with no lock held: a new entry
    // asks the site for its computer's MAC list before it is taken in.
    CKemUserRef AddOrUpdate(const std::string& name, const std::string& vorname, const std::string& user,
                            const std::string& pc);
    // Unlinks the entry from its connection (which is closed), gives a room
    // computer's borrowed names back, and takes the entry out of the list
    // when forced or when it was only accepted for this log-on.
    void Delete(CKemUser* entry, bool force);

    // Look-ups never match row 0. Without a reference of the caller's own:
    // use the result under Lock or take one there.
    CKemUser* FindByComputer(const std::string& pc);
    CKemUser* FindByName(const std::string& name, const std::string& vorname);
    bool Contains(const CKemUser* entry);

    int Count();
    CKemUser* GetUser(int index);
    std::string GetComputerName(int index);
    int32_t GetState(int index);
    std::string GetNameCommaFirstName(int index);
    std::string GetShortName(int index);
    // Entries from index 1 that are logged on.
    int CountLoggedOn();

    // The names and computers admitted to this session, compared without case.
    void AddKnownComputer(const std::string& pc);
    bool IsKnownComputer(const std::string& pc);
    void AddKnownName(const std::string& name, const std::string& vorname);
    void RemoveKnownName(const std::string& name, const std::string& vorname);
    bool IsKnownName(const std::string& name, const std::string& vorname);

    // Row 0 first, then logged-on entries, then entries with both names,
    // then by name, first name and computer in German order.
    void Sort();
    // Moves the entry to its place in the order above, taking the others
    // as sorted (after a log-on, which changes one entry).
    void Reposition(CKemUser* entry);

    // "Mit Namen anmelden": the current class's setting, else the program's.
    bool GetAutoAskName();
    void SetAutoAskName(bool on);

    // The lock masks of this session's computers (BlockMasks.h): emptied
    // when a class session starts, the default set by the class load.
    void ClearBlockMasks() { m_blockMasks.Clear(); }
    void SetDefaultBlockMask(uint32_t mask) { m_blockMasks.SetDefault(mask); }
    uint32_t GetDefaultBlockMask() const { return m_blockMasks.Default(); }
    uint32_t GetBlockMask(const std::string& pc) const { return m_blockMasks.Get(pc); }
    void SetBlockMask(const std::string& pc, uint32_t mask) { m_blockMasks.Set(pc, mask); }
    size_t CountBlockMasks() const { return m_blockMasks.Size(); }

    // The exchange share as this session's students are told about it.
    ShareState GetShareState() const;
    void SetShareState(const ShareState& state);

    // Sets the lock flag and the computer's lock mask (row 0: the default
    // mask) and sends the lock to a connected student.
    void SetBlock(CKemUser* entry, int type, bool on);
    // SetBlock for every entry, row 0 first.
    void SetBlockAll(int type, bool on);

    // File transfers of the entries from index 1. The sends (StartTransfersAll)
    // leave the list's lock first; the others hold it.
    void StartTransfersAll();
    void ClearTransfersAll();
    void CancelTransfersAll();
    // Logged on and selected; of those, the ones whose list has not ended.
    int CountTransferSelected();
    int CountTransferRunning();
    // One distribution item of path for every logged-on, selected entry;
    // the number of items given. report, when given, learns of every file
    // that fails.
    int InitDistribution(const std::string& path, std::shared_ptr<CTransferReport> report = nullptr);
    // A return item for every file that carries a logged-on, selected
    // entry's owner tag; the number of items given. The files in withheld
    // (path -> reason) are not sent: each fails in the row of the student it
    // is for. report, when given, learns of every file that is not sent:
    // those withheld, and those that stay because their student is not
    // logged on or not selected, or because they are no student's.
    int InitReturn(const std::vector<std::string>& files, std::shared_ptr<CTransferReport> report = nullptr,
                   const std::map<std::string, std::string>& withheld = {});

    // The teacher's commands to every student (main thread). Each takes the
    // entries under Lock and then works through them after Lock is left, so
    // that a student that does not read holds up neither the server thread
    // nor the list: each send is bounded by its connection, which closes
    // when a send cannot complete.
    void WakeAll();
    void DisconnectAll();
    void RebootAll();
    void ShutdownAll();
    void ClearDataPartitionAll();
    void RequestIdentifyAll();
    bool AnyExamMode();
    // The entry's share flag, told to its student with this session's share.
    void SetShareOpen(CKemUser* entry, bool on);
    // Nothing for an index outside the list.
    void SetScreenViewAt(int index, bool on);
    void SetShareOpenAt(int index, bool on);
    void SetTransferSelected(int index, bool on);
    // Every entry, row 0 included (it takes the value and sends nothing).
    void SetScreenViewAll(bool on);
    void SetShareOpenAll(bool on);
    void SetTransferSelectedAll(bool on);
    // Logged-on entries from index 1 with the share or the view on.
    int CountSharesOpen();
    int CountScreenViews();

    // Screen broadcasts over the list.
    bool StopUserScreenStream(CKemUser* entry);
    bool StopScreenStreamAt(int index);
    void StopScreenStreamsAll();
    // The first entry that sends its screen (without a reference of the
    // caller's own), and its index (-1 when none).
    CKemUser* FindScreenSender();
    int IndexOfScreenSender();
    bool StartScreenSender(CKemUser* entry, uint32_t ip, uint32_t port);
    bool StartScreenReceiver(CKemUser* entry, uint32_t ip, uint32_t port);
    bool StartScreenReceiverAt(int index, uint32_t ip, uint32_t port);
    void StartScreenReceiversAll(uint32_t ip, uint32_t port);

private:
    struct LockSend {
        RefPtr<TKemSrvConn> conn;
        std::string text;
    };

    // Under Lock: the entry that AddOrUpdate finds, updated; null when none.
    CKemUser* UpdateFoundLocked(const std::string& name, const std::string& vorname, const std::string& user,
                                const std::string& pc);
    // Under Lock: room for one more entry, so that taking it in cannot fail.
    void MakeRoomLocked();
    // Under Lock: takes entry in with a reference of the list's own. Room
    // is made first, so that nothing fails once the reference is taken.
    void AppendLocked(CKemUser* entry);
    // Under Lock: flag and mask; the send that is due, if any.
    LockSend SetBlockLocked(CKemUser* entry, int type, bool on);
    static void SendLocks(std::vector<LockSend>& sends);
    static std::string NameKey(const std::string& name, const std::string& vorname);

    static constexpr size_t kFirstRoom = 64;  // a class and its room at once

    CCritSec1 m_lock{lockcheck::Place::StudentList};  // guards every field below and the entries' texts
    std::vector<CKemUser*> m_users;  // one reference each
    std::set<std::string> m_knownNames;      // StrToUpper("Name,Vorname"), trimmed parts
    std::set<std::string> m_knownComputers;  // StrToUpper of the trimmed name
    std::unique_ptr<CUserListOrder> m_order;
    BlockMasks m_blockMasks;                 // guards itself
    mutable CCheckedMutex m_shareLock;       // guards m_share
    ShareState m_share;
};

// The console's one list while it lives: made by the start-up, freed by
// DoneServer; the console's context owns it.
extern CKemUserList* glbKemUserList;
// GetUser on glbKemUserList; null when there is none.
CKemUser* GetKemUser(int index);
// The lock that guards the entries' texts: that of glbKemUserList, null when
// there is none.
CCritSec1* KemUserListLock();
