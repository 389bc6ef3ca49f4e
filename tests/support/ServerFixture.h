#pragma once
// A running student server on a free loopback port, with its own handler
// table and a main-thread invoker that the test thread pumps. Holds the
// server until Stop, then releases it.

#include "classroom/KemCmdHandler.h"
#include "classroom/KemTcpServer.h"
#include "classroom/MainThreadInvoker.h"

#include <atomic>
#include <chrono>
#include <functional>

class CKemUserList;
class TKemCmd;
class TKemCmdList;
class TTcpConn;

// An Identify handler that links the student's connection to its entry in
// glbKemUserList as the log-on does, without the log-on's questions and
// answers: for tests and benchmarks of what follows a log-on.
void LinkStudentHandler(TTcpConn* conn, TKemCmd* cmd, TKemCmdList* commands);

// A new student list holding its row 0 ("Alle", logged on), as a class
// load starts it.
CKemUserList* NewStudentList();

class ServerFixture {
public:
    // recvTimeoutSec: the keep-alive time-out that new connections take.
    explicit ServerFixture(uint32_t recvTimeoutSec = 30);
    ~ServerFixture();
    ServerFixture(const ServerFixture&) = delete;
    ServerFixture& operator=(const ServerFixture&) = delete;

    bool Start();
    void Stop();
    // Every student handler of the console in the table, with the log-on
    // replaced by LinkStudentHandler.
    void UseStudentHandlers();

    // The default limits of the waits below only keep a fault from hanging
    // the run: failing one means the event never came, not that a loaded
    // machine was slow.
    static constexpr std::chrono::milliseconds kDefaultWait{120000};

    // Waits, without running the main thread (as if the teacher had a box
    // open), until done() or the time-out.
    static bool WaitUnpumped(const std::function<bool()>& done, std::chrono::milliseconds timeout = kDefaultWait);
    // Questions and error boxes that wait for the teacher, the one open
    // included, as the server thread counts them; asked without running the
    // main thread.
    size_t QuestionsPending();

    // Pumps the invoker until done() or the time-out.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kDefaultWait);

    uint16_t Port() const { return m_server->GetPort(); }
    TKemTcpServer& Server() { return *m_server; }
    TKemCmdHandler& Table() { return m_table; }
    CMainThreadInvoker& Invoker() { return m_invoker; }
    // Refreshes run; of them, rebuilds (the list's structure changed); and
    // the rows repainted over all of them.
    int Changes() const { return m_changes.load(); }
    int StructureChanges() const { return m_structureChanges.load(); }
    int RowChanges() const { return m_rowChanges.load(); }

private:
    uint32_t m_oldRecvTimeout;
    CMainThreadInvoker m_invoker;  // bound to the thread that builds the fixture
    TKemCmdHandler m_table;
    TKemTcpServer* m_server;
    std::atomic<int> m_changes{0};
    std::atomic<int> m_structureChanges{0};
    std::atomic<int> m_rowChanges{0};
    bool m_stopped = false;
};
