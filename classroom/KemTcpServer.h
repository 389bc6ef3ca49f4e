#pragma once
// The student server ("ControlServer"): creates student connections and tells
// the user interface about changes. The notice is queued to the main thread
// and coalesced: the server thread never waits for the refresh, and several
// notices before the main thread gets to them cause one refresh, at most one
// every kChangeNoticeIntervalMs.

#include "classroom/TcpServerThread.h"
#include "classroom/TeacherQuestions.h"

#include <functional>
#include <memory>

class TKemCmdHandler;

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

    // Main thread: runs the refresh that SetChangedHandler installed.
    virtual void ConnectionsChanged();
    // Any thread: queues ConnectionsChanged unless one is already queued; it
    // runs at once, or kChangeNoticeIntervalMs after the last one began.
    void NotifyChanged();

    // Main thread, before Listen: what ConnectionsChanged runs (the main
    // form's list refresh).
    void SetChangedHandler(std::function<void()> handler);
    TKemCmdHandler* HandlerTable() const { return m_table; }
    // Server thread: the teacher's questions and error boxes, shown without
    // stopping the server.
    CTeacherQuestions& Questions() { return *m_questions; }

protected:
    ~TKemTcpServer() override;

private:
    struct Notice;

    TKemCmdHandler* m_table;
    std::function<void()> m_changedHandler;  // main thread only
    std::shared_ptr<Notice> m_notice;
    std::unique_ptr<CTeacherQuestions> m_questions;
};
