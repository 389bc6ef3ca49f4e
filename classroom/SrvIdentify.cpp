// The log-on of a student PC: whether it is admitted, which entry of the
// student list it takes, the questions to the teacher about doubles and
// about names on no list, and what the student is sent once it is in.
//
// The list's lock is held only for look-ups and changes; questions go to
// the main thread after it is left, so the main thread can keep working
// (and refreshing the list) while the teacher thinks.

#include "classroom/SrvCmdHandler.h"

#include "base/Logger.h"
#include "base/StringFunctions.h"
#include "classroom/ClassroomSite.h"
#include "classroom/CommandHandlers.h"
#include "classroom/KemCmd.h"
#include "classroom/KemCmdBuilders.h"
#include "classroom/KemCmdHandler.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemTcpServer.h"
#include "classroom/KemUserList.h"
#include "base/NetText.h"
#include "classroom/LogonTexts.h"
#include "classroom/ServerConstants.h"
#include "classroom/TeacherQuestions.h"
#include "schooldata/MessageBoxes.h"

#include <exception>
#include <functional>
#include <memory>

namespace {

struct IdentifyRequest {
    std::string pc, user, name, vorname, mac;

    // "Vorname Name", as the texts show it.
    std::string FullName() const { return vorname + " " + name; }
};

IdentifyRequest ReadIdentify(const TKemCmd& cmd) {
    IdentifyRequest request;
    request.pc = CleanStoredText(cmd.GetAttr("pc"), kMaxStudentTextBytes);
    request.user = CleanStoredText(cmd.GetAttr("user"), kMaxStudentTextBytes);
    request.name = CleanStoredText(cmd.GetAttr("name"), kMaxStudentTextBytes);
    request.vorname = CleanStoredText(cmd.GetAttr("vorname"), kMaxStudentTextBytes);
    request.mac = CleanStoredText(cmd.GetAttr("mac"), kMaxStudentMacBytes);
    return request;
}

// Identify with "identified" 0, then the connection is closed.
void Reject(TTcpConn* conn, const std::string& text, int32_t timeout) {
    if (conn == nullptr) return;
    conn->SendText(BuildIdentifyRejectCmd(text, timeout), kSendTimeoutMs);
    conn->Close();
}

void NotifyChanged(TKemSrvConn* conn) {
    if (TKemTcpServer* server = conn->Server()) server->NotifyChanged();
}

// The person at that PC types the names, however long that takes: from now
// on the connection waits without the log-on deadline (bounded by number
// among those that wait to log on, not by time).
void SendGetIdentify(TKemSrvConn* conn) {
    conn->MarkAskedForNames();
    conn->SendText(BuildGetIdentifyCmd(true), kSendTimeoutMs);
}

// Links entry and connection under the list's lock; from now on the
// connection is logged on. A connection linked to the entry before (the same
// PC logged on again before its old connection was found dead) loses its
// link and is closed, so that its end cannot log off the entry; an entry
// linked to this connection before (a second log-on on one connection) is
// unlinked and handed back to the list.
void Link(CKemUserList& list, CKemUser* entry, TKemSrvConn* conn) {
    RefPtr<TKemSrvConn> old;
    // An admitted guest's entry leaves the list below, and this may be its
    // last reference: given back once the lock is left.
    CKemUserRef previousKept;
    {
        CAutoCritSec guard(&list.LockSection());
        CKemUser* previous = conn->GetUser();
        if (previous != nullptr && previous != entry && list.Contains(previous) && previous->ClearConnIf(conn)) {
            previousKept = CKemUserRef::Share(previous);
            previous->State = kUserNotConnected;
            list.Delete(previous, false);
        }
        old = entry->ExchangeConn(conn);
        conn->SetUser(entry);
        entry->State = kUserLoggedOn;
    }
    conn->MarkLoggedOn(entry->LogRation());
    if (old && old.Get() != conn) {
        LogInfo("Identify: previous connection of '%s' closed", old->PeerText().c_str());
        if (old->GetUser() == entry) old->SetUser(nullptr);
        old->Close();
    }
}

std::string FirstNameName(CKemUserList& list, CKemUser* entry) {
    CAutoCritSec guard(&list.LockSection());
    return entry->GetFirstNameName();
}

std::string GreetingText(CKemUserList& list, CKemUser* entry) {
    return "Anmeldung von " + FirstNameName(list, entry) + " erfolgreich.";
}

std::string DoubleLogonQuestion(CKemUserList& list, const IdentifyRequest& request, CKemUser* other) {
    CAutoCritSec guard(&list.LockSection());
    return "Achtung!\r\n" + request.FullName() + " möchte sich anmelden.\r\n(PC=" + request.pc +
           " Benutzer=" + request.user +
           ")\r\nEs besteht aber schon eine Anmeldung unter diesem Namen.\r\n(PC=" + other->Pc +
           " Benutzer=" + other->User +
           ")\r\nWenn Sie die Anmeldung zulassen, wird die bisherige Verbindung geschlossen.\r\nWollen Sie die "
           "Anmeldung zulassen?\r\n";
}

std::string NotFoundQuestion(const IdentifyRequest& request) {
    return "Achtung!\r\n\"" + request.FullName() +
           "\" nicht gefunden.\r\nWollen Sie die Anmeldung trotzdem zulassen?\r\n(PC=" + request.pc +
           " Benutzer=" + request.user + ")";
}

std::string RefusedText(const IdentifyRequest& request) {
    return "Die Anmeldung von \"" + request.FullName() +
           "\" wurde abgelehnt.\r\nEventuell wurde der Name falsch geschrieben.\r\nWiederholen Sie die Anmeldung "
           "mit den richtigen Daten\r\noder fragen Sie Ihren Lehrer.\r\n";
}

struct LookUp {
    CKemUserRef logon;      // the entry this log-on takes
    CKemUserRef nameEntry;  // the entry of the reported names, when the computer had one
};

// Looks under the list's lock; what asks the site (a new entry, the MAC
// list the student reported) is done after it is left.
LookUp FindLogonEntry(CKemUserList& list, const IdentifyRequest& request) {
    LookUp result;
    bool byComputer = false;
    bool add = false;
    {
        CAutoCritSec guard(&list.LockSection());
        const std::string fullName = request.FullName();
        LogInfo("Identify: search for computer '%s'", request.pc.c_str());
        CKemUser* logon = list.FindByComputer(request.pc);
        byComputer = logon != nullptr;
        if (logon != nullptr) {
            LogInfo("Identify: search for user '%s'", fullName.c_str());
            if (CKemUser* byName = list.FindByName(request.name, request.vorname)) {
                LogInfo("Identify: user '%s' found", fullName.c_str());
                result.nameEntry = CKemUserRef::Share(byName);
            } else {
                LogInfo("Identify: user '%s' not found", fullName.c_str());
            }
        } else {
            LogInfo("Identify: computer '%s' not found", request.pc.c_str());
            LogInfo("Identify: search for user '%s'", fullName.c_str());
            logon = list.FindByName(request.name, request.vorname);
            if (logon == nullptr) {
                LogInfo("Identify: user '%s' not found", fullName.c_str());
                if (list.IsKnownComputer(request.pc)) {
                    LogInfo("Identify: computer '%s' accepted add user", request.pc.c_str());
                    add = true;
                } else if (list.IsKnownName(request.name, request.vorname)) {
                    LogInfo("Identify: user '%s' accepted add computer", fullName.c_str());
                    add = true;
                }
            }
        }
        result.logon = CKemUserRef::Share(logon);
    }
    if (byComputer && !request.mac.empty()) result.logon->SetMacList(request.mac);
    if (add) result.logon = list.AddOrUpdate(request.name, request.vorname, request.user, request.pc);
    return result;
}

// One log-on while it waits for the teacher: what the student reported and
// what the look-up found, kept for the steps after each answer.
struct Logon {
    CKemUserList* list = nullptr;
    RefPtr<TKemSrvConn> conn;
    IdentifyRequest request;
    LookUp found;
    bool noNames = false;

    // The class may have changed while the teacher thought: then the
    // answer decides nothing.
    bool StillCurrent() const { return glbKemUserList == list && !conn->IsClosing(); }
};
using LogonPtr = std::shared_ptr<Logon>;

void ContinueLogon(const LogonPtr& logon);
void AskNotFound(const LogonPtr& logon);
void FinishLogon(const LogonPtr& logon);

// The name entry is the same student on another entry: the teacher decides
// which log-on stays when that entry is logged on elsewhere.
void ResolveDouble(const LogonPtr& logon) {
    CKemUserList& list = *logon->list;
    TKemSrvConn* conn = logon->conn.Get();
    CKemUser* other = logon->found.nameEntry.Get();
    if (other->State == kUserLoggedOn) {
        RefPtr<TKemSrvConn> otherConn = other->GetConn();
        if (otherConn.Get() == conn) {
            // A second log-on on this very connection: not a double.
            CAutoCritSec guard(&list.LockSection());
            if (other->ClearConnIf(conn)) other->State = kUserNotConnected;
            if (conn->GetUser() == other) conn->SetUser(nullptr);
        } else {
            AskTeacher(conn, DoubleLogonQuestion(list, logon->request, other), [logon, otherConn](bool yes) {
                if (!logon->StillCurrent()) return;
                if (!yes) {
                    Reject(logon->conn.Get(), kDoubleLogonRejectText, kIdentifyTimeoutNone);
                    logon->list->Delete(logon->found.logon.Get(), false);
                    return;
                }
                if (otherConn)
                    otherConn->SendText(BuildIdentifyRejectCmd(kDoubleLogonRejectText, kIdentifyTimeoutNone),
                                        kSendTimeoutMs);
                logon->list->Delete(logon->found.nameEntry.Get(), true);
                ContinueLogon(logon);
            });
            return;
        }
    }
    list.Delete(other, true);
    ContinueLogon(logon);
}

// After the double: a student without names is asked for them when the
// class wants names; then the question about names on no list.
void ContinueLogon(const LogonPtr& logon) {
    if (logon->noNames && logon->list->GetAutoAskName()) {
        SendGetIdentify(logon->conn.Get());
        return;
    }
    AskNotFound(logon);
}

void AskNotFound(const LogonPtr& logon) {
    CKemUserList& list = *logon->list;
    const IdentifyRequest& request = logon->request;
    if (logon->found.logon && !(list.GetAutoAskName() && !list.IsKnownName(request.name, request.vorname))) {
        FinishLogon(logon);
        return;
    }
    AskTeacher(logon->conn.Get(), NotFoundQuestion(request), [logon](bool yes) {
        if (!logon->StillCurrent()) return;
        const IdentifyRequest& request = logon->request;
        if (!yes) {
            Reject(logon->conn.Get(), RefusedText(request), kIdentifyTimeoutNone);
            return;
        }
        if (!logon->found.logon)
            logon->found.logon = logon->list->AddOrUpdate(request.name, request.vorname, request.user, request.pc);
        if (!logon->found.logon) {
            LogError("%s", kUserListAddFailedText);
            Reject(logon->conn.Get(), kUserListAddFailedText, kIdentifyTimeoutNone);
            return;
        }
        logon->found.logon->Accepted = true;
        FinishLogon(logon);
    });
}

void FinishLogon(const LogonPtr& logon) {
    const IdentifyRequest& request = logon->request;
    logon->found.logon->SetNames(request.name, request.vorname, request.user, request.pc);
    // AcceptIdentify logs the log-on, with the greeting it sends.
    AcceptIdentify(logon->found.logon.Get(), logon->conn.Get());
    NotifyChanged(logon->conn.Get());
}

// A peer that names a student of the class (his computer or his names)
// logs from now on as that student: a class that logs on at once is logged
// whole, and a stranger's flood cannot cost it a line. A connection already
// logged on stays whom it is.
void NameStudent(CKemUserList& list, TKemSrvConn* conn, const std::string& pc, const IdentifyRequest* names) {
    if (conn->IsLoggedOn()) return;
    std::shared_ptr<CLogRation> student;
    {
        CAutoCritSec guard(&list.LockSection());
        CKemUser* entry = list.FindByComputer(pc);
        if (entry == nullptr && names != nullptr) entry = list.FindByName(names->name, names->vorname);
        if (entry != nullptr) student = entry->LogRation();
    }
    conn->PeerLog().NameStudent(std::move(student));
}

void IdentifyInList(CKemUserList& list, TKemSrvConn* conn, const IdentifyRequest& request) {
    NameStudent(list, conn, request.pc, &request);
    LogInfo("Identify: from pc=%s  user=%s", request.pc.c_str(), request.user.c_str());
    auto logon = std::make_shared<Logon>();
    logon->list = &list;
    logon->conn = RefPtr<TKemSrvConn>::Share(conn);
    logon->request = request;
    logon->found = FindLogonEntry(list, request);
    logon->noNames = request.name.empty() && request.vorname.empty();

    if (logon->found.logon) {
        if (logon->found.nameEntry && logon->found.nameEntry.Get() != logon->found.logon.Get()) {
            ResolveDouble(logon);
            return;
        }
        ContinueLogon(logon);
        return;
    }
    if (ClassroomSite().GetRoomSelection()) {
        LogInfo("Identify: pc='%s'  not in this Group", request.pc.c_str());
        Reject(conn, "", kIdentifyTimeoutNone);
        return;
    }
    if (logon->noNames) {
        LogInfo("Identify: Send GetName from pc=%s  user=%s", request.pc.c_str(), request.user.c_str());
        SendGetIdentify(conn);
        return;
    }
    AskNotFound(logon);
}

}  // namespace

void SrvIdentifyHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands) {
    if (RegisterSelf(conn, cmd, commands, SrvIdentifyHandler)) return;
    if (cmd == nullptr) return;
    // Saying who it is does not let it stay: only the accepted log-on does
    // (Link); until then it counts among the connections that wait to log
    // on, and keeps its log-on time unless it is asked for names.
    const IdentifyRequest request = ReadIdentify(*cmd);
    auto* srv = dynamic_cast<TKemSrvConn*>(conn);
    CKemUserList* list = glbKemUserList;
    if (srv == nullptr || list == nullptr) {
        LogError("Identify: conn2=NULL from pc=%s  user=%s", request.pc.c_str(), request.user.c_str());
        Reject(conn, kInternalServerErrorText, kIdentifyTimeoutShort);
        return;
    }
    // Both names must be known: an unknown host name must not turn away a
    // student that reports none either.
    const std::string local = ClassroomSite().LocalComputerName();
    if (!request.pc.empty() && !local.empty() && StrEqualsUpper(request.pc, local)) {
        LogInfo("Identify: local client connection ignored pc=%s", request.pc.c_str());
        Reject(srv, kSameComputerText, kIdentifyTimeoutShort);
        return;
    }
    if (ClassroomSite().IsKvMode()) {
        SrvIdentifyKv(srv, request.pc, request.user, request.mac);
        return;
    }
    IdentifyInList(*list, srv, request);
}

void AcceptIdentify(CKemUser* entry, TKemSrvConn* conn) {
    CKemUserList* list = glbKemUserList;
    if (entry == nullptr || conn == nullptr || list == nullptr) return;
    try {
        Link(*list, entry, conn);
        const std::string text = GreetingText(*list, entry);
        LogInfo("%s", text.c_str());
        // Greeting, share state and locks in one write: the elements simply
        // follow one another on the wire, as three sends would put them.
        conn->SendText(BuildIdentifyAcceptCmd(text, kIdentifyTimeoutShort) + LogonBlocksText(entry), kSendTimeoutMs);
    } catch (const std::exception&) {
        LogError("ERROR catch: AcceptIdentify");
    }
}

std::string LogonBlocksText(CKemUser* entry) {
    CKemUserList* list = glbKemUserList;
    if (entry == nullptr || list == nullptr) return {};
    entry->State = kUserLoggedOn;
    {
        CAutoCritSec guard(&list->LockSection());
        entry->LoadBlockMask(list->GetBlockMask(entry->Pc));
    }
    std::string text = entry->ShareStateCmd(list->GetShareState());
    list->Reposition(entry);
    text += BuildSetBlockCmd(entry->IsBlocked(kLockPc), entry->IsBlocked(kLockSound), entry->IsBlocked(kLockInternet),
                             entry->IsBlocked(kLockCD), entry->IsBlocked(kLockUSB), entry->IsBlocked(kLockPrinter),
                             entry->IsBlocked(kLockKlausur));
    return text;
}

void SendLogonBlocks(CKemUser* entry) {
    try {
        const std::string text = LogonBlocksText(entry);
        if (!text.empty()) entry->SendText(text);
    } catch (const std::exception&) {
        LogError("ERROR catch: SendLogonBlocks");
    }
}

void SrvIdentifyKv(TKemSrvConn* conn, const std::string& pc, const std::string& user, const std::string& mac) {
    CKemUserList* list = glbKemUserList;
    if (conn == nullptr || list == nullptr) return;
    NameStudent(*list, conn, pc, nullptr);
    LogInfo("KV Identify: from pc=%s  user=%s", pc.c_str(), user.c_str());
    CKemUserRef entry;
    bool known = false;
    {
        CAutoCritSec guard(&list->LockSection());
        entry = CKemUserRef::Share(list->FindByComputer(pc));
        known = list->IsKnownComputer(pc);
    }
    // Outside the lock: a new entry and the names ask the site.
    if (!entry && known) entry = list->AddOrUpdate("", "", "", pc);
    if (entry) {
        entry->SetNames("", "", user, pc);
        if (!mac.empty()) entry->SetMacList(mac);
    }
    if (entry) {
        AcceptIdentifyKv(entry.Get(), conn);
        entry.Reset();
        NotifyChanged(conn);
        return;
    }
    const std::string text = "Die Anmeldung wurde abgelehnt, da der \r\nComputer \"" + pc + "\" dem Raum nicht bekannt ist.";
    LogError("Identify: from <%s> not accepted (Computer not configured)", pc.c_str());
    Reject(conn, text, kIdentifyTimeoutNone);
}

void AcceptIdentifyKv(CKemUser* entry, TKemSrvConn* conn) {
    CKemUserList* list = glbKemUserList;
    if (entry == nullptr || conn == nullptr || list == nullptr) return;
    try {
        Link(*list, entry, conn);
        list->Reposition(entry);
        std::string text = BuildIdentifyAcceptCmd(GreetingText(*list, entry), kIdentifyTimeoutShort);
        CKemUserRef all;
        {
            CAutoCritSec guard(&list->LockSection());
            CKemUser* first = list->GetUser(0);
            if (first != nullptr && first->IsAll) all = CKemUserRef::Share(first);
        }
        if (all) {
            text += BuildSetBlockShortCmd(all->IsBlocked(kLockPc), all->IsBlocked(kLockSound),
                                          all->IsBlocked(kLockInternet));
        } else {
            text += BuildGetBlockCmd();
        }
        // Greeting and locks in one write.
        conn->SendText(text, kSendTimeoutMs);
        LogInfo("Identify: <%s> accepted", FirstNameName(*list, entry).c_str());
    } catch (const std::exception&) {
        LogError("ERROR catch: AcceptIdentifyKv");
    }
}
