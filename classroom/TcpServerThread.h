#pragma once
// The server thread: one wait over a wake-up descriptor, the listening socket
// and every connection, each registered once with the system and changed
// only when what it waits for changes; accepts, receives, writes what waits
// in the send queues, runs the handlers and the tasks that other threads
// hand it, and wakes at the earliest deadline (keep-alive, send, log-on). It
// never waits on one connection or on the teacher: only the poll waits. Each
// connection gets a bounded share of its elements handled per turn, so a
// peer that sends a flood delays the others by one share, not by all it
// sent. The thread alone closes descriptors and deletes connections; other
// threads ask for a close (TTcpConn::Close).
//
// Reference counted (CThread): the owner releases it after Stop; a thread
// abandoned by Stop keeps the object alive until its body returns.

#include "base/CritSec.h"
#include "base/RefPtr.h"
#include "base/SockAddr.h"
#include "base/TcpSocket.h"
#include "base/Thread.h"
#include "classroom/AddressTally.h"
#include "classroom/ConnectionChurnLog.h"
#include "classroom/ServerBounds.h"
#include "classroom/ServerConstants.h"
#include "classroom/TcpConn.h"
#include "platform/EventPoll.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <thread>
#include <vector>

class CMainThreadInvoker;
class CServerWake;

class TTcpServerThread : public CThread {
public:
    // port: the port to listen on (0: any free one). invoker: the main
    // thread's, served while Stop waits.
    TTcpServerThread(uint16_t port, CMainThreadInvoker& invoker);

    // Only before the thread ever ran: binds, listens and starts the thread.
    // False, without a log line, when any step fails; ListenError then says
    // why (the system's error number, 0 when it gave none).
    virtual bool Listen(int backlog, const CSockAddrIn& local);
    int ListenError() const { return m_listenError; }
    virtual bool ListenAny(int backlog);
    // The longest listen queue the system grants: what the student server
    // listens with, so that a whole class connecting at once fits.
    static int SystemBacklog();
    // Once at start-up: the soft limit on open descriptors up to what the
    // bounds need (kWantedDescriptors, or more when it was more already),
    // within the hard one, logged; a server started later fits its bounds
    // below whatever the process got (ServerBounds.h).
    static void RaiseDescriptorLimit();
    // Main thread: ends the thread, serving its calls into the main thread
    // while it waits, for at most timeoutMs; a thread still running then is
    // abandoned (logged). Connections left are deleted.
    void Stop(uint32_t timeoutMs) override;
    void Stop();

    virtual void DeleteConnection(TTcpConn* conn);
    // A new connection for an accepted descriptor; base: a plain TTcpConn.
    virtual TTcpConn* CreateConnection(int handle, const CSockAddrIn& peer);

    int AddEntry(TTcpConn* conn);
    void RemoveEntry(TTcpConn* conn);
    // The connection at index, without a reference of the caller's own: use
    // it under Lock, or take one (CConnRef) under Lock.
    TTcpConn* getConnection(int index);
    int ConnectionCount() const;
    // The list lock, for callers that walk the connections.
    CCritSec1& Lock() { return m_lock; }

    // Any thread: task runs on the server thread in its next turn. Tasks
    // still waiting when the server ends are dropped unrun.
    void RunOnServerThread(std::function<void()> task);
    bool IsServerThread() const { return std::this_thread::get_id() == m_threadId.load(); }

    // After a successful Listen, the port actually bound.
    uint16_t GetPort() const { return m_port.load(); }
    bool IsStopping() const { return m_stop.load(); }
    // The main thread's invoker, through which handlers ask the teacher.
    CMainThreadInvoker& Invoker() { return m_invoker; }
    // Server thread: where the lines of connections that come and go in
    // waves are rationed and summed up.
    CConnectionChurnLog& ChurnLog() { return m_churn; }
    // Connections beyond this many are accepted and closed at once (0: the
    // descriptor limit decides, Bounds).
    void SetMaxConnections(size_t count) { m_maxConnections = count; }
    // So many connections from one address that wait to log on at most
    // (0: MaxPendingPerAddress decides). A newcomer beyond it is admitted
    // and one that waits there is closed (MakeRoom).
    void SetMaxPendingPerAddress(size_t count) { m_maxPendingPerAddress = count; }
    // So many connections that wait to log on, in all (0: the descriptor
    // limit decides, Bounds); beyond it the oldest of the address that holds
    // most of them goes.
    void SetMaxPending(size_t count) { m_maxPending = count; }
    // After Listen: the bounds that the descriptor limit allowed when the
    // server started, which the settings above may narrow or widen.
    const ServerBounds& Bounds() const { return m_bounds; }
    // Times that accepting paused since the start because the process had
    // no descriptor left.
    uint64_t AcceptPauses() const { return m_acceptPauses.load(); }
    // How long a new connection may take to be logged on before it is
    // closed (0: for ever), unless it was asked for names meanwhile. Read
    // when a connection is made.
    void SetLogonTimeoutMs(int64_t ms) { m_logonTimeoutMs = ms; }
    int64_t LogonTimeoutMs() const { return m_logonTimeoutMs.load(); }
    // How long a newcomer has for its first words before it takes its
    // place among those that wait (kFirstWordsMs unless set); set before
    // the server starts.
    void SetFirstWordsMs(int64_t ms) { m_firstWordsMs = ms; }

protected:
    ~TTcpServerThread() override;

    void Run() override { Execute(); }
    virtual void Execute();
    virtual void HandleAccept();
    virtual void HandleRead();
    virtual void HandleRecvTimeout();
    // One wait; the number of connections, listener and wake-up included,
    // that have something to do (0: only deadlines), -1 on failure.
    int SelectRead();
    // Server thread, at the end of the first turn at or after the time it
    // last returned (and of every turn while that is 0): timed work of a
    // subclass. Returns when it is due next (TTcpConn::NowMs; 0: at the end
    // of the next turn, whenever that comes). Base: nothing to do.
    virtual int64_t RunTimers(int64_t nowMs);
    // Server thread: RunTimers runs at the end of this turn, whenever it
    // asked to be run (its work may be due earlier now).
    void RescheduleTimers() { m_timersDueMs = 0; }

    // Connections from one address that wait to log on, at most: the
    // setting, else kMinPendingPerAddress. Server thread.
    virtual size_t MaxPendingPerAddress() const;
    size_t PendingPerAddressSetting() const { return m_maxPendingPerAddress.load(); }
    // Logged-on connections from one address at most (several students
    // behind one address, a terminal server or NAT); base: no bound but the
    // total. Server thread.
    virtual size_t MaxLoggedOnPerAddress() const { return m_maxConnections.load(); }
    // Connections from this address are refused from now on (crowded: its
    // logged-on connections fill their bound, or no waiting one could make
    // room), or one was admitted again after that. Told once a crowding, at
    // most once every kCrowdedRetellMs. Server thread.
    virtual void OnAddressCrowding(const CSockAddrIn& peer, bool crowded) { (void)peer, (void)crowded; }

    // OnDisconnect, then DeleteConnection.
    void Disconnect(TTcpConn* conn);
    // The next share of what the connection received; disconnects it when
    // that asks for it.
    void HandleShare(TTcpConn* conn);

private:
    enum class AcceptResult { Taken, Refused, Nothing };

    AcceptResult AcceptOne();
    struct Counts {
        size_t pendingHere = 0;   // of the address, placed and waiting to log on
        size_t loggedOnHere = 0;  // of the address, logged on
        size_t pendingAll = 0;    // of all addresses, placed and waiting to log on
    };
    // The connections that are not closing.
    Counts CountConnections(uint32_t address) const;
    // Before a connection is made: false when its address's logged-on
    // connections fill their bound (nothing could make room for it).
    bool AdmitAddress(const CSockAddrIn& peer);
    // A newcomer that still waits to log on takes a place among those that
    // wait, made for it when a bound is full; false when none could be made.
    bool TakeWaitingPlace(TTcpConn& conn);
    // After a read pass: newcomers that have spoken, or had their
    // first-words time to, or have too many silent newer ones behind them,
    // take their places or are closed when none can be made.
    void PlaceNewcomers(int64_t nowMs);
    // Its place among those that wait, or its close when none can be made.
    void Place(TTcpConn& conn, int64_t nowMs);
    // Closes a waiting connection that may go, of address with sameAddress,
    // else of the address that holds most; false when there is none.
    // newcomer: whose lines the closing is (the one that made it needed).
    bool MakeRoom(uint32_t address, bool sameAddress, CPeerLog& newcomer);
    // Among the waiting connections of one address, who goes first (lower
    // first); nowMs tells whether a newcomer's first-words time is over.
    int GoingOrder(const TTcpConn& conn, int64_t nowMs) const;
    // What MakeRoom finds of one address: how many of its waiting
    // connections could go, and which goes first.
    struct Holder {
        size_t count = 0;
        TTcpConn* first = nullptr;
        int order = 0;
        size_t arrival = 0;  // of first, in the list
    };
    // The settings, else the bounds.
    size_t MaxConnections() const;
    size_t MaxPending() const;
    // One receive from the connection and the handling of what came, or
    // its next share; disconnects it when it ended.
    void ReadFrom(TTcpConn* conn, unsigned events);
    void Crowded(const CSockAddrIn& peer, size_t connections, size_t pending);
    void AdmittedAgain(const CSockAddrIn& peer);
    void HandleWrite();
    void RunTasks();
    void RunDueTimers();
    void DeleteAll();
    void DropTasks();
    // Takes a reference on every connection, for one turn.
    std::vector<TTcpConn*> Snapshot();
    static void ReleaseAll(std::vector<TTcpConn*>& conns);
    // The poll events of one connection, and its earliest deadline (0: none).
    static unsigned EventsOf(const TTcpConn& conn, int64_t& deadline);
    // Received elements wait for their next share, and may be handled now.
    static bool HasShareDue(const TTcpConn& conn);
    // Brings the connection's registration in line with what this turn
    // wants of it (a system call only when that changed).
    void Register(TTcpConn& conn);
    void Unregister(TTcpConn& conn);
    void WatchListener(bool watch);
    // This turn's findings of the last wait.
    int CollectReady(int found, bool busy);

    CMainThreadInvoker& m_invoker;
    std::unique_ptr<char[]> m_buffer;  // the receive buffer, server thread only
    CTcpSocket m_listener;
    std::atomic<uint16_t> m_port;
    int m_listenError = 0;
    std::shared_ptr<CServerWake> m_wake;

    // Guards m_connections; held only to change or read the list and to take
    // references, never across handlers, sends or calls into the main thread.
    mutable CCritSec1 m_lock{lockcheck::Place::UnderStudentList};
    std::vector<TTcpConn*> m_connections;  // one reference each

    // Guards m_tasks, which other threads fill and the server thread empties.
    CCheckedMutex m_tasksLock;
    std::vector<std::function<void()>> m_tasks;

    std::atomic<size_t> m_maxConnections{0};
    std::atomic<size_t> m_maxPendingPerAddress{0};
    std::atomic<size_t> m_maxPending{0};
    // Set by Listen before the thread runs, read-only afterwards.
    ServerBounds m_bounds = BoundsForDescriptors(kWantedDescriptors);
    std::atomic<uint64_t> m_acceptPauses{0};
    std::atomic<int64_t> m_logonTimeoutMs{0};
    std::atomic<int64_t> m_firstWordsMs{kFirstWordsMs};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_everStarted{false};
    std::atomic<std::thread::id> m_threadId{};
    CConnectionChurnLog m_churn;  // server thread only

    // Server thread only: when RunTimers is due (0: every turn).
    int64_t m_timersDueMs = 0;
    // The registrations of the wake-up, the listener and the connections
    // (key: the connection's address; only the server thread changes them).
    plat::EventPoll m_poll;
    bool m_listenerWatched = false;
    // Server thread only. This turn's view: every connection (with a
    // reference for the turn), and those with something to do and what.
    struct Ready {
        TTcpConn* conn;
        unsigned events;
    };
    std::vector<TTcpConn*> m_polled;
    std::vector<Ready> m_ready;
    uint64_t m_turn = 0;
    bool m_listenerReady = false;
    // This turn's wait ran (not a turn that only deleted connections), so
    // what newcomers sent until then is read once the turn's reads are over.
    bool m_waited = false;
    // Accepted connections that have not taken their place yet, oldest
    // first, with a reference each. At the end of a turn only silent ones
    // are left: one that spoke takes its place in the turn it spoke.
    std::deque<RefPtr<TTcpConn>> m_newcomers;
    CAddressTally<Holder> m_holders;  // MakeRoom's, server thread only
    bool m_pollFailureLogged = false;
    bool m_registerFailureLogged = false;
    // While the process has no descriptor left, the listener is not watched
    // until then (monotonic ms), so that a pending connection does not wake
    // the loop again and again; the shortage is logged once.
    int64_t m_acceptPausedUntil = 0;
    bool m_descriptorShortageLogged = false;
    // Addresses whose refusal was told, and when (monotonic ms); server
    // thread only. Forgotten all at once when it grows too large.
    struct Crowding {
        int64_t toldMs = 0;
        bool told = false;  // and not yet admitted again since
    };
    std::unordered_map<uint32_t, Crowding> m_crowding;
};
