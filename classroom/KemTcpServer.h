#pragma once
// The student server ("ControlServer"): creates student connections and tells
// the user interface about changes. The notice is queued to the main thread
// and coalesced: the server thread never waits for the refresh, and several
// notices before the main thread gets to them cause one refresh, at most one
// every kChangeNoticeIntervalMs. A notice says what changed: some entries'
// rows (repainted) or the list's structure (rebuilt).

#include "classroom/ListChange.h"
#include "classroom/TcpServerThread.h"
#include "classroom/TeacherQuestions.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CKemUser;
class TKemCmdHandler;

// What ConnectionsChanged runs on the main thread: the list's refresh.
using TListChangedHandler = std::function<void(const TListChange&)>;
// What runs on the main thread when connections from an address (dotted)
// are refused (crowded true: the teacher is told), and when one is admitted
// again after that (false: what was told is no longer so).
using TAddressCrowdingHandler = std::function<void(const std::string& address, bool crowded)>;

class TKemTcpServer : public TTcpServerThread {
public:
    // table: the handler table of its connections (null: the global one).
    explicit TKemTcpServer(uint16_t port);
    TKemTcpServer(uint16_t port, CMainThreadInvoker& invoker, TKemCmdHandler* table = nullptr);

    // Stops asking the teacher first: a box still queued is not shown.
    void Stop(uint32_t timeoutMs) override;
    using TTcpServerThread::Stop;

    void DeleteConnection(TTcpConn* conn) override;
    TTcpConn* CreateConnection(int handle, const CSockAddrIn& peer) override;

    // Main thread: runs the refresh that SetChangedHandler installed with
    // what changed since the last one.
    virtual void ConnectionsChanged(const TListChange& change);
    // Any thread: queues ConnectionsChanged unless one is already queued; it
    // runs at once, or kChangeNoticeIntervalMs after the last one began.
    // Without an entry the list's structure changed (a log-on, a log-off);
    // with one, only that entry's row.
    void NotifyChanged();
    void NotifyChanged(CKemUser* entry);

    // Main thread, before Listen: what ConnectionsChanged runs (the main
    // form's list refresh).
    void SetChangedHandler(TListChangedHandler handler);
    // Main thread, before Listen: what tells the teacher of an address whose
    // connections are refused, and when it gets in again.
    void SetAddressCrowdingHandler(TAddressCrowdingHandler handler);
    TKemCmdHandler* HandlerTable() const { return m_table; }
    // Server thread: the teacher's questions and error boxes, shown without
    // stopping the server.
    CTeacherQuestions& Questions() { return *m_questions; }
    // How long a student's transfer may make no progress before it fails
    // (TransferWatch.h); kTransferStallMs unless set. Any thread; counts at
    // once for the transfers running.
    void SetTransferStallMs(int64_t ms);

protected:
    ~TKemTcpServer() override;
    // The transfers' deadline, against the entries of glbKemUserList.
    int64_t RunTimers(int64_t nowMs) override;

    // As many as the class has students may sit behind one address, and
    // connect there at the same moment.
    size_t MaxLoggedOnPerAddress() const override;
    size_t MaxPendingPerAddress() const override;
    void OnAddressCrowding(const CSockAddrIn& peer, bool crowded) override;

private:
    struct Notice;

    TKemCmdHandler* m_table;
    void Queue(TListChange&& change);

    TListChangedHandler m_changedHandler;  // main thread only
    TAddressCrowdingHandler m_crowdingHandler;  // set before the thread runs
    std::shared_ptr<Notice> m_notice;
    std::unique_ptr<CTeacherQuestions> m_questions;
    std::atomic<int64_t> m_transferStallMs;
};
