// Screen broadcasts per entry and over the student list. Row 0 stands for the
// teacher's own PC and drives the local screen program; a student's entry
// drives the student's program through stream commands. An entry counts as
// sending or receiving only when its start really went out.

#include "classroom/KemUser.h"
#include "classroom/KemUserList.h"

#include "base/Logger.h"
#include "classroom/KemSrvConn.h"
#include "classroom/KemUserListSnapshot.h"
#include "classroom/ScreenLauncher.h"
#include "classroom/ScreenStream.h"

#include <exception>

// A row-zero entry stops both local programs; a student's entry sends the two stop commands only
// when it has a recorded port and a connection. The flags and port are cleared in every case, so
// the entry stops counting as sending or receiving even when no stop went out. The result is
// always true.
bool CKemUser::StopScreenStream() {
    if (IsAll) {
        StopLocalScreenSend();
        StopLocalScreenRecv();
    } else if (const uint32_t port = StreamPort.load(); port != 0) {
        if (RefPtr<TKemSrvConn> conn = GetConn()) {
            SendStreamCommand(conn.Get(), BuildSendScreenStopCmd(port));
            SendStreamCommand(conn.Get(), BuildRecvScreenStopCmd(port));
        }
    }
    ScreenSend = false;
    ScreenRecv = false;
    ScreenTcp = false;
    StreamPort = 0;
    return true;
}

// The port is set before the start and reset to 0 when the start fails, so a later
// StopScreenStream sends no stop commands for a stream that never began.
bool CKemUser::StartScreenSend(uint32_t ip, uint32_t port) {
    ScreenTcp = false;
    StreamPort = port;
    if (IsAll) {
        ScreenSend = StartLocalScreenSend(ip, port);
    } else if (RefPtr<TKemSrvConn> conn = GetConn()) {
        ScreenSend = SendStreamCommand(conn.Get(), BuildSendScreenStartCmd(ip, port));
    } else {
        ScreenSend = false;
    }
    if (!ScreenSend) StreamPort = 0;
    return ScreenSend;
}

bool CKemUser::StartScreenSendTcp(uint32_t ip, uint32_t port, uint32_t fwait) {
    StreamPort = port;
    // A row-zero entry gets an empty connection, so a TCP send from it always fails and leaves
    // ScreenTcp false. ScreenTcp mirrors ScreenSend only after the start's outcome is known.
    RefPtr<TKemSrvConn> conn = IsAll ? RefPtr<TKemSrvConn>() : GetConn();
    ScreenSend = conn && SendStreamCommand(conn.Get(), BuildSendScreenStartTcpCmd(ip, port, fwait));
    if (!ScreenSend) StreamPort = 0;
    ScreenTcp = ScreenSend.load();
    return ScreenSend;
}

bool CKemUser::StartScreenRecv(uint32_t ip, uint32_t port) {
    StreamPort = port;
    ScreenTcp = false;
    if (IsAll) {
        ScreenRecv = StartLocalScreenRecv(ip, port);
    } else if (RefPtr<TKemSrvConn> conn = GetConn()) {
        ScreenRecv = SendStreamCommand(conn.Get(), BuildRecvScreenStartCmd(ip, port));
    } else {
        ScreenRecv = false;
    }
    if (!ScreenRecv) StreamPort = 0;
    return ScreenRecv;
}

namespace {

// The reference is taken under the lock, so the entry stays alive after the guard is released.
CKemUserRef UserAt(CKemUserList& list, int index) {
    CAutoCritSec guard(&list.LockSection());
    return CKemUserRef::Share(list.GetUser(index));
}

// A receiver on entry, whose streams are stopped first; rowZero: the entry is
// the teacher's own PC.
bool StartReceiverOn(CKemUser* entry, bool rowZero, uint32_t ip, uint32_t port) {
    // Row zero drives the local receiver whatever its IsAll flag says. A student's IsAll entry, or
    // one without a connection, returns false with its flags already cleared by the stop.
    entry->StopScreenStream();
    bool started = false;
    if (rowZero) {
        started = StartLocalScreenRecv(ip, port);
    } else if (entry->IsAll) {
        return false;
    } else if (RefPtr<TKemSrvConn> conn = entry->GetConn()) {
        started = SendStreamCommand(conn.Get(), BuildRecvScreenStartCmd(ip, port));
    } else {
        return false;
    }
    entry->ScreenRecv = started;
    entry->StreamPort = started ? port : 0;
    return started;
}

}  // namespace

bool CKemUserList::StopUserScreenStream(CKemUser* entry) {
    // A null entry counts as stopped.
    if (entry == nullptr) return true;
    return entry->StopScreenStream();
}

bool CKemUserList::StopScreenStreamAt(int index) { return StopUserScreenStream(UserAt(*this, index).Get()); }

void CKemUserList::StopScreenStreamsAll() {
    try {
        for (CKemUserRef& entry : SnapshotUsers(*this, 0)) StopUserScreenStream(entry.Get());
    } catch (const std::exception&) {
        LogError("ERROR catch: CKemUserList::StopScreenStreamsAll");
    }
}

// The raw pointer is valid only while the lock is held. Callers such as StartScreenSender take
// their own reference before leaving the lock.
CKemUser* CKemUserList::FindScreenSender() {
    CAutoCritSec guard(&m_lock);
    for (CKemUser* entry : m_users) {
        if (entry->ScreenSend) return entry;
    }
    return nullptr;
}

int CKemUserList::IndexOfScreenSender() {
    CAutoCritSec guard(&m_lock);
    for (size_t i = 0; i < m_users.size(); ++i) {
        if (m_users[i]->ScreenSend) return static_cast<int>(i);
    }
    return -1;
}

bool CKemUserList::StartScreenSender(CKemUser* entry, uint32_t ip, uint32_t port) {
    if (entry == nullptr) return false;
    CKemUserRef keep = CKemUserRef::Share(entry);
    CKemUserRef old;
    {
        // FindScreenSender locks m_lock again inside this guard, so this relies on the lock being
        // re-entrant for the same thread.
        CAutoCritSec guard(&m_lock);
        old = CKemUserRef::Share(FindScreenSender());
    }
    // Example: row 3 sends and row 5 is chosen. Row 3 and row 5 are stopped, row 3 starts
    // receiving, then row 5 sends. If the chosen entry is already the sender, it is only stopped
    // and restarted.
    if (old) old->StopScreenStream();
    entry->StopScreenStream();
    // The screen that was shown until now watches the new one.
    if (old && old.Get() != entry) StartScreenReceiver(old.Get(), IsMulticastAddress(ip) ? ip : 0, port);
    return entry->StartScreenSend(ip, port);
}

bool CKemUserList::StartScreenReceiver(CKemUser* entry, uint32_t ip, uint32_t port) {
    if (entry == nullptr) return false;
    entry->StopScreenStream();
    return entry->StartScreenRecv(ip, port);
}

bool CKemUserList::StartScreenReceiverAt(int index, uint32_t ip, uint32_t port) {
    if (index < 0) return false;
    CKemUserRef entry = UserAt(*this, index);
    if (!entry) return false;
    // List index 0 is the teacher's own PC.
    return StartReceiverOn(entry.Get(), index == 0, ip, port);
}

void CKemUserList::StartScreenReceiversAll(uint32_t ip, uint32_t port) {
    try {
        CKemUserRef sender;
        std::vector<CKemUserRef> entries;
        {
            CAutoCritSec guard(&m_lock);
            sender = CKemUserRef::Share(FindScreenSender());
            entries = SnapshotUsers(*this, 0);
        }
        // The snapshot starts at 0, so i equals the list index and i == 0 is row zero. A failed
        // start on one entry does not stop the loop.
        for (size_t i = 0; i < entries.size(); ++i) {
            // With no sender, sender is empty, so this skips only empty snapshot entries.
            if (entries[i].Get() == sender.Get()) continue;
            StartReceiverOn(entries[i].Get(), i == 0, ip, port);
        }
    } catch (const std::exception&) {
        LogError("ERROR catch: CKemUserList::StartScreenReceiversAll");
    }
}
