#pragma once
// One row of the student list: a class member or a room computer, or row 0,
// "Alle", which stands for all students. Shared by the main thread (the list
// window, the teacher's commands) and the server thread (the handlers), so it
// is reference counted: the list holds one reference, and a thread that uses
// an entry after leaving the list's lock takes its own first.
//
// Threads: the texts (Name, Vorname, Pc, User, MacList) are read and written
// under the student list's lock (KemUserListLock). The flags and the state are
// atomics. The link to the connection has its own small lock and holds a
// reference on the connection, so that a sender never finds it freed.

#include "base/LockDiscipline.h"
#include "base/Object2.h"
#include "base/PeerLog.h"
#include "base/RefPtr.h"
#include "classroom/FileList.h"
#include "classroom/LockTypes.h"
#include "classroom/ServerConstants.h"
#include "classroom/ShareState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class TKemSrvConn;

inline constexpr int32_t kUserNotConnected = 0;
inline constexpr int32_t kUserLoggedOn = 2;

class CKemUser : public TObject2 {
public:
    // An entry with empty texts.
    CKemUser();
    // Init, then the texts as SetNames stores them. Made with no lock held:
    // it asks the site for the computer's MAC list.
    CKemUser(const std::string& name, const std::string& vorname, const std::string& user, const std::string& pc);

    // All texts empty, IsAll, Accepted and ComputerOnly cleared, a fresh
    // transfer list and picture, then Reset.
    void Init();
    // Back to "not connected": state, locks and per-session flags; a room
    // computer also gives back the names it took at log-on. Conn, Pc,
    // MacList, IsAll and ScreenTcp stay.
    void Reset();
    // Stores the texts trimmed and takes the room configuration's MAC list
    // of the computer. Called with no lock held: the site is asked first,
    // then the texts are stored under the list's lock.
    void SetNames(const std::string& name, const std::string& vorname, const std::string& user,
                  const std::string& pc);
    // Stores the text and writes a non-empty one into the room configuration;
    // called with no lock held, as SetNames.
    void SetMacList(const std::string& text);
    // The lock flags from the computer's lock mask (the list's GetBlockMask).
    void LoadBlockMask(uint32_t mask);
    // Ignored outside 0..15.
    void SetBlockFlag(int type, bool on);
    // False outside 0..15.
    bool IsBlocked(int type) const;
    bool IsExamMode() const { return IsBlocked(kLockKlausur); }
    // Ends the connection (its end unlinks the entry) and resets the entry.
    // An accepted entry may leave the list meanwhile: the caller holds a
    // reference for the whole call.
    void Disconnect();

    // Texts for messages, logs and list cells; without a name they fall back
    // to 'PC "<computer>"'. Call under the list's lock.
    std::string GetDisplayName() const;
    std::string GetNameCommaFirstName() const;
    std::string GetFirstNameName() const;
    std::string GetShortName() const;
    // The owner text of collected and returned files.
    std::string GetTransferName() const;

    // The ration of the log lines this student causes, whatever connection
    // carries them: logging on again and again does not refresh it. Any
    // thread.
    const std::shared_ptr<CLogRation>& LogRation() const { return m_logRation; }

    // The linked connection, with a reference of the caller's own; empty
    // when none.
    RefPtr<TKemSrvConn> GetConn() const;
    bool HasConn() const;
    // Links conn (taking a reference) and returns the connection linked
    // before, whose reference passes to the caller.
    RefPtr<TKemSrvConn> ExchangeConn(TKemSrvConn* conn);
    // Unlinks conn when it is the one linked; true when it was.
    bool ClearConnIf(TKemSrvConn* conn);

    // File transfers. StartTransfer sends the first block of item 0 to a
    // logged-on, selected entry; call it without the list's lock.
    void StartTransfer();
    bool IsTransferEnded();
    bool IsTransferCancelled();
    // 0 without TransferSelected, else the list's progress in percent.
    int GetTransferProgress();

    // Sends on the linked connection, bounded by the connection's own send
    // (a send that cannot complete closes that connection). The socket
    // layer's negative code, -2 without a connection.
    int SendText(const std::string& text, unsigned timeoutMs = kSendTimeoutMs);
    // OpenShare or CloseShare, as this student's share flag and the exchange
    // share of the session say; nothing for row 0 or without a connection.
    void SendShareState(const ShareState& share);
    // The element that SendShareState sends; "" for row 0.
    std::string ShareStateCmd(const ShareState& share) const;

    // The teacher's commands to this one student (main thread; SendShareState
    // also on the server thread). They take no lock of their own beyond the
    // short reads of the texts, and each send is bounded by the connection.
    void SendWakeup();
    void Reboot();
    void Shutdown();
    void ClearDataPartition();
    void RequestIdentify(bool force);
    void SetShareOpen(bool on, const ShareState& share);
    void SetScreenView(bool on);
    // The screen streams of this entry: row 0 drives the local screen
    // program, a student its own through stream commands.
    bool StopScreenStream();
    bool StartScreenSend(uint32_t ip, uint32_t port);
    bool StartScreenSendTcp(uint32_t ip, uint32_t port, uint32_t fwait);
    bool StartScreenRecv(uint32_t ip, uint32_t port);

    // Under the list's lock.
    std::string Name;
    std::string Vorname;
    std::string Pc;
    std::string User;
    std::string MacList;  // ";"-separated

    std::atomic<bool> Protected{false};
    std::atomic<bool> IsAll{false};
    std::atomic<bool> ComputerOnly{false};
    std::atomic<bool> Accepted{false};
    std::atomic<int32_t> State{kUserNotConnected};
    std::array<std::atomic<bool>, kLockFlagCount> Blocked{};
    std::atomic<bool> TransferSelected{true};
    std::atomic<bool> ShareOpen{false};
    std::atomic<bool> ScreenView{false};
    std::atomic<bool> ScreenSend{false};
    std::atomic<bool> ScreenRecv{false};
    std::atomic<bool> ScreenTcp{false};
    std::atomic<bool> ScreenShotBreak{true};
    // A finished picture waits for the main thread (set by the server thread,
    // cleared by the main thread when it takes the picture).
    std::atomic<bool> ScreenShotQueued{false};
    std::atomic<uint32_t> StreamPort{0};

    std::unique_ptr<TFileList> FileList;
    std::string ScreenShot;  // the picture being assembled (server thread)
    // Server thread: the next byte the assembly waits for, -1 while no
    // picture is being assembled; and the picture's id.
    int64_t ScreenShotNext = -1;
    int64_t ScreenShotId = 0;

protected:
    ~CKemUser() noexcept(false) override;

private:
    // The texts of SetNames with the MAC list given (under the list's lock
    // once the entry is shared).
    void AssignNames(const std::string& name, const std::string& vorname, const std::string& user,
                     const std::string& pc, const std::string& macList);

    const std::shared_ptr<CLogRation> m_logRation = std::make_shared<CLogRation>(kPeerLogBurst, kPeerLogPerSecond);
    mutable CCheckedMutex m_connLock;  // guards m_conn
    TKemSrvConn* m_conn = nullptr;  // holds one reference while linked
};

// Holds one reference on an entry for a scope.
using CKemUserRef = RefPtr<CKemUser>;
