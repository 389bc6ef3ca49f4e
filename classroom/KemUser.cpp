/*
 * Handles a student entry's names, its link to a connection and its teardown. Names are trimmed
 * and stored under the student list's lock. The room configuration's MAC list is fetched from the
 * site before that lock is taken. The connection link is a counted pointer guarded by m_connLock,
 * and GetConn hands each caller its own reference, so sends run with no lock held. Disconnect
 * stops the screen stream, closes the connection, unlinks it only if it is still linked, and
 * resets the session flags under the list's lock.
 */
#include "classroom/KemUser.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "classroom/ClassroomSite.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemUserList.h"
#include "classroom/TransferNames.h"

#include <utility>

namespace {

// The fallback of every name text: PC "<computer>".
std::string PcFallback(const std::string& pc) { return "PC \"" + pc + "\""; }

// The room configuration's MAC list of the computer; "" for none. Asked of
// the site, so with no lock held.
std::string RoomMacList(const std::string& pc) {
    // A blank computer name returns "" at once and asks the site nothing.
    const std::string computer = Trim(pc);
    return computer.empty() ? std::string() : ClassroomSite().GetComputerMac(computer);
}

// The first UTF-8 character of text, whole.
std::string FirstCharacter(const std::string& text) {
    // Empty text gives empty text, so GetShortName then adds nothing.
    if (text.empty()) return {};
    // Continuation bytes have the form 10xxxxxx. For "Ülrike", Ü is 0xC3 0x9C, and 0x9C & 0xC0 ==
    // 0x80, so length becomes 2 and the whole "Ü" is kept.
    size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
    return text.substr(0, length);
}

}  // namespace

CKemUser::CKemUser() { Init(); }

CKemUser::CKemUser(const std::string& name, const std::string& vorname, const std::string& user,
                   const std::string& pc) {
    Init();
    AssignNames(name, vorname, user, pc, RoomMacList(pc));
}

CKemUser::~CKemUser() noexcept(false) {
    try {
        // Any exception from the teardown is logged here and not passed out of the destructor.
        Disconnect();
    } catch (...) {
        LogError("ERROR catch: CKemUser::~CKemUser");
    }
    // A link that Disconnect could not clear would keep the connection alive.
    RefPtr<TKemSrvConn> left = ExchangeConn(nullptr);
    // The connection's back link is cleared only if it still points at this entry, so a connection
    // that was relinked elsewhere is left alone.
    if (left && left->GetUser() == this) left->SetUser(nullptr);
}

void CKemUser::Init() {
    Name.clear();
    Vorname.clear();
    Pc.clear();
    User.clear();
    MacList.clear();
    IsAll = false;
    Accepted = false;
    ComputerOnly = false;
    // Assigning a new list frees any earlier one that the entry held.
    FileList = std::make_unique<TFileList>();
    ScreenShot.clear();
    ScreenShotNext = -1;
    ScreenShotId = 0;
    Reset();
}

void CKemUser::Reset() {
    Protected = false;
    State = kUserNotConnected;
    // Every lock flag is cleared, so a reconnecting student starts with no locks until they are
    // loaded again.
    for (std::atomic<bool>& flag : Blocked) flag = false;
    User.clear();
    // A room computer's names came from its log-on, so they go with the session. Accepted goes
    // too, so the entry is treated as new next time.
    if (ComputerOnly) {
        Name.clear();
        Vorname.clear();
        Accepted = false;
    }
    TransferSelected = true;
    ShareOpen = false;
    ScreenView = false;
    ScreenShotBreak = true;
    ScreenSend = false;
    ScreenRecv = false;
    StreamPort = 0;
}

void CKemUser::SetNames(const std::string& name, const std::string& vorname, const std::string& user,
                        const std::string& pc) {
    // The site query happens before the list's lock is taken, so that lock is never held across
    // it.
    const std::string macList = RoomMacList(pc);
    CAutoCritSec guard(KemUserListLock());
    AssignNames(name, vorname, user, pc, macList);
}

void CKemUser::AssignNames(const std::string& name, const std::string& vorname, const std::string& user,
                           const std::string& pc, const std::string& macList) {
    Name = Trim(name);
    Vorname = Trim(vorname);
    User = Trim(user);
    Pc = Trim(pc);
    MacList = macList;
}

void CKemUser::SetMacList(const std::string& text) {
    std::string pc;
    {
        CAutoCritSec guard(KemUserListLock());
        MacList = text;
        // Pc is copied under the lock, and the site is then written with that copy after the lock
        // is left.
        pc = Pc;
    }
    ClassroomSite().SetComputerMac(pc, text);
}

void CKemUser::LoadBlockMask(uint32_t mask) {
    // Bit n of mask sets flag n. For example, mask 0b101 sets flags 0 and 2 and clears all the
    // others.
    for (int type = 0; type < kLockFlagCount; ++type) Blocked[static_cast<size_t>(type)] = (mask >> type) & 1u;
}

void CKemUser::SetBlockFlag(int type, bool on) {
    if (type < 0 || type >= kLockFlagCount) return;
    Blocked[static_cast<size_t>(type)] = on;
}

bool CKemUser::IsBlocked(int type) const {
    if (type < 0 || type >= kLockFlagCount) return false;
    return Blocked[static_cast<size_t>(type)];
}

void CKemUser::Disconnect() {
    {
        CAutoCritSec guard(KemUserListLock());
        LogInfo("CKemUser::Disconnect %s", Pc.c_str());
    }
    // While the connection still stands, so that the student's screen
    // program hears the stop.
    StopScreenStream();
    ScreenShotBreak = true;
    ScreenView = false;
    // Outside the list's lock: closing waits for a send in progress on the
    // connection, bounded by the send's time-out. The connection's end
    // unlinks the entry through the list, unless the link was cleared before.
    if (RefPtr<TKemSrvConn> conn = GetConn()) {
        conn->DoDisconnect();
        // State is changed here only if this call did the unlinking. Otherwise the connection's
        // end has already unlinked the entry and set the state through the list.
        if (ClearConnIf(conn.Get())) State = kUserNotConnected;
    }
    // Reset clears User, and for a room computer also the names, so it must run under the lock
    // that guards the texts.
    CAutoCritSec guard(KemUserListLock());
    Reset();
}

std::string CKemUser::GetDisplayName() const {
    if (Name.empty()) return PcFallback(Pc);
    return Name;
}

std::string CKemUser::GetNameCommaFirstName() const {
    std::string text = Name;
    // "Meier" and "Anna" give "Meier, Anna". With only one of the two, that name stands alone.
    // With neither, the text is PC "<computer>".
    if (!Name.empty() && !Vorname.empty()) text += ", ";
    text += Vorname;
    return text.empty() ? PcFallback(Pc) : text;
}

std::string CKemUser::GetFirstNameName() const {
    std::string text = Vorname;
    if (!Name.empty() && !Vorname.empty()) text += " ";
    text += Name;
    return text.empty() ? PcFallback(Pc) : text;
}

std::string CKemUser::GetShortName() const {
    std::string text = Name;
    // "Meier" and "Anna" give "Meier, A.", using the whole first UTF-8 character.
    if (!Vorname.empty()) text += ", " + FirstCharacter(Vorname) + ".";
    return text.empty() ? PcFallback(Pc) : text;
}

std::string CKemUser::GetTransferName() const {
    // The names are the student's own report: separators of the owner tag in
    // them would let one student pass for another.
    if (Name.empty()) return PcFallback(CleanOwnerPart(Pc));
    if (Vorname.empty()) return CleanOwnerPart(Name);
    // The two parts are joined by a bare comma, as in "Meier,Anna".
    return CleanOwnerPart(Name) + "," + CleanOwnerPart(Vorname);
}

RefPtr<TKemSrvConn> CKemUser::GetConn() const {
    std::lock_guard guard(m_connLock);
    // The reference is taken while m_connLock is held, so the connection cannot lose its link's
    // reference between the read and the AddRef.
    return RefPtr<TKemSrvConn>::Share(m_conn);
}

bool CKemUser::HasConn() const {
    std::lock_guard guard(m_connLock);
    return m_conn != nullptr;
}

RefPtr<TKemSrvConn> CKemUser::ExchangeConn(TKemSrvConn* conn) {
    // The new connection's reference is taken before the lock. The old pointer's link reference is
    // adopted by the returned RefPtr, so it is not counted twice.
    if (conn) conn->AddRef();
    std::lock_guard guard(m_connLock);
    return RefPtr<TKemSrvConn>::Adopt(std::exchange(m_conn, conn));
}

bool CKemUser::ClearConnIf(TKemSrvConn* conn) {
    RefPtr<TKemSrvConn> old;
    {
        std::lock_guard guard(m_connLock);
        if (conn == nullptr || m_conn != conn) return false;
        // The unlinked reference is dropped when old goes out of scope at the return, which is
        // after m_connLock has been left.
        old = RefPtr<TKemSrvConn>::Adopt(std::exchange(m_conn, nullptr));
    }
    return true;
}

int CKemUser::SendText(const std::string& text, unsigned timeoutMs) {
    RefPtr<TKemSrvConn> conn = GetConn();
    // With no linked connection, nothing is sent and the no-socket code is returned.
    if (!conn) return kSocketNoSocket;
    return conn->SendText(text, timeoutMs);
}

std::string CKemUser::ShareStateCmd(const ShareState& share) const {
    if (IsAll) return {};
    // OpenShare is sent only when both this student's flag and the session's share are open. Any
    // other case sends CloseShare.
    if (ShareOpen && share.Open) return BuildOpenShareCmd(share.Name, share.LinkName);
    return BuildCloseShareCmd();
}

void CKemUser::SendShareState(const ShareState& share) {
    if (IsAll) return;
    RefPtr<TKemSrvConn> conn = GetConn();
    if (!conn) return;
    conn->SendText(ShareStateCmd(share), kSendTimeoutMs);
}
