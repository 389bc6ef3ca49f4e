#pragma once
// A student PC's connection: the received text not yet parsed, the queue of
// complete elements, and the student entry linked at log-on.

#include "base/LockDiscipline.h"
#include "classroom/KemCmdList.h"
#include "classroom/TcpConn.h"

#include <mutex>
#include <string>

class CKemUser;
class TKemCmdHandler;
class TKemTcpServer;
class TKemSrvConn;

// How the student list forgets a connection that ends: the entry's link and
// state are reset and the entry handed back to the list. Installed by the
// student list; without it the link is only dropped here.
using TKemUserUnlinkFunc = void (*)(TKemSrvConn* conn, CKemUser* user);

class TKemSrvConn : public TTcpConn {
public:
    TKemSrvConn(TKemTcpServer* server, int handle, const CSockAddrIn& peer);

    static void SetUserUnlinkHandler(TKemUserUnlinkFunc handler);

    int OnConnect() override;
    // Server thread: unlinks the user and drops the queued elements.
    int OnDisconnect() override;
    int OnReceive(const char* bytes, int count) override;
    bool HasWaitingWork() const override { return m_moreWaiting; }
    int OnWaitingWork() override;
    // Pings the student and never gives up on it for silence.
    int OnRecvTimeout() override;
    // Runs the next share of the queued elements (kElementsPerTurn) through
    // table; the server runs the rest in its next turns. Without a table the
    // queue is dropped.
    virtual void Dispatch(TKemCmdHandler* table);

    // Any thread (the teacher's disconnect): unlinks the user and closes; the
    // server deletes the connection in its next turn.
    void DoDisconnect();

    TKemTcpServer* Server() const { return m_server; }
    // The link to the student entry; changed by the log-on and by the end of
    // the connection.
    CKemUser* GetUser() const;
    void SetUser(CKemUser* user);

protected:
    ~TKemSrvConn() noexcept(false) override;

private:
    void UnlinkUser();

    TKemTcpServer* const m_server;
    mutable CCheckedMutex m_userLock;  // guards m_user: the main thread reads it
    CKemUser* m_user = nullptr;
    // Server thread only: the received text not yet parsed and the queue of
    // complete elements, and whether the last share left some of them.
    TKemCmdList m_commands;
    bool m_moreWaiting = false;
};
