#pragma once
// Logging on to a class's WebWeaver store. Where the console on Windows maps
// the store as a network drive, here it opens a store session (the "drive"
// of the names below); the session is the connection and ends when it is
// destroyed.
//
// The connect walks the class's folder up to the store's root: each level
// is tried up to three times, then its parent, so that a folder that has
// gone still leads to the store. Only a missing folder and a passing fault
// (no connection, a time-out, a busy server) are tried again: a refused
// password stops at once, since every further log-on with it counts against
// the account on the server, and so does any other refusal, which a retry
// would only repeat. The whole connect, the walk included, keeps to one
// time bound: each attempt is given only the time that is left of it. An
// address that is not https is refused before any attempt, since the
// password would go out in clear.
//
// Widget-free; the calls block up to the client's time-outs, so the console
// runs them off the GUI thread.

#include "console/webweaver/WebWeaverTexts.h"
#include "webstore/StoreClient.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

struct StoreLogon {
    std::string server;
    std::string user;
    std::string folder;    // below the user's store; "\" or "/" between levels
    std::string password;  // never logged
};

// The first of server, user and password that is empty, in that order.
enum class LogonField { None, Server, User, Password };
LogonField MissingLogonField(const StoreLogon& logon);
// The connect dialog's message for it; "" for None.
const char* MissingLogonFieldText(LogonField field);

using StoreClock = std::function<std::chrono::steady_clock::time_point()>;

struct ConnectLimits {
    int triesPerLevel = kConnectTriesPerLevel;
    std::chrono::milliseconds bound{kConnectBoundMs};
    StoreClock clock;  // empty: the steady clock
};

// What one connect is still allowed: its attempts are counted and no new
// one starts after the bound.
class ConnectBudget {
public:
    explicit ConnectBudget(const ConnectLimits& limits);
    bool TimeLeft() const;
    // What is left of the bound, 0 when none.
    std::chrono::milliseconds Remaining() const;
    int TriesPerLevel() const { return m_tries; }
    int attempts = 0;

private:
    StoreClock m_clock;
    std::chrono::steady_clock::time_point m_deadline;
    int m_tries;
};

// Whether trying again can help after this error.
bool IsRetryableStoreError(StoreError error);

// The folder without its last level: everything from its last "/" or "\"
// goes; a folder of one level becomes "".
std::string CutLastFolder(const std::string& folder);

// One log-on at address within the time given; the session on success,
// else null. The failure is logged without the password.
StoreResult MapWebDavDrive(IStoreClient& client, const std::string& address, const std::string& user,
                           const std::string& password, std::unique_ptr<IStoreSession>& session,
                           std::chrono::milliseconds within = kNoStoreTimeLimit);

// The store's folder logon.folder (WebWeaverStoreAddress), tried up to the
// budget's tries while the error is retryable and time is left. An empty
// server, user or password, or an address that is not https, gives a
// failure without any attempt.
StoreResult MapWebWeaverDrive(IStoreClient& client, const StoreLogon& logon, ConnectBudget& budget,
                              std::unique_ptr<IStoreSession>& session);

// Closes the session (null is fine).
void CancelDrive(std::unique_ptr<IStoreSession>& session);

struct ConnectOutcome {
    std::unique_ptr<IStoreSession> session;  // null when not connected
    std::string folder;   // the level the session was opened at
    StoreResult last;     // of the last attempt
    int attempts = 0;
    bool outOfTime = false;
};

// The connect with the walk up to the root: the first level at which a
// session opens, or the last failure.
ConnectOutcome ConnectWithFolderWalk(IStoreClient& client, const StoreLogon& logon, const ConnectLimits& limits = {});

// Why a connect failed, in German, for the second line of the box under
// "Die Verbindung konnte nicht hergestellt werden!"; "" for a cancel.
std::string ConnectFailureReason(const StoreResult& result);
// The box's whole text for a connect that failed: the line and its reason
// (a walk that ran out of time has had no answer in time); "" when the
// teacher cancelled it, which needs no box.
std::string ConnectFailureText(const ConnectOutcome& outcome);
