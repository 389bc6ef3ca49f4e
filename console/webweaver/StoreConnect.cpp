#include "console/webweaver/StoreConnect.h"

#include "base/Logger.h"
#include "webstore/WebWeaverAddress.h"

#include <algorithm>

LogonField MissingLogonField(const StoreLogon& logon) {
    if (logon.server.empty()) return LogonField::Server;
    if (logon.user.empty()) return LogonField::User;
    if (logon.password.empty()) return LogonField::Password;
    return LogonField::None;
}

const char* MissingLogonFieldText(LogonField field) {
    switch (field) {
    case LogonField::Server: return kNoServer;
    case LogonField::User: return kNoUser;
    case LogonField::Password: return kNoPassword;
    case LogonField::None: break;
    }
    return "";
}

ConnectBudget::ConnectBudget(const ConnectLimits& limits)
    : m_clock(limits.clock ? limits.clock : [] { return std::chrono::steady_clock::now(); }),
      m_deadline(m_clock() + limits.bound),
      m_tries(limits.triesPerLevel) {}

bool ConnectBudget::TimeLeft() const { return m_clock() < m_deadline; }

bool IsRetryableStoreError(StoreError error) {
    return error == StoreError::NotFound || error == StoreError::Transient;
}

std::string CutLastFolder(const std::string& folder) {
    const size_t cut = folder.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : folder.substr(0, cut);
}

StoreResult MapWebDavDrive(IStoreClient& client, const std::string& address, const std::string& user,
                           const std::string& password, std::unique_ptr<IStoreSession>& session) {
    const StoreResult result = client.Open(address, user, password, session);
    if (result.Ok()) {
        LogInfo("MapWebDavDrive( '%s') connected", address.c_str());
        return result;
    }
    session.reset();
    LogWarning("MapWebDavDrive( '%s') failed: %s (%s)", address.c_str(), StoreErrorText(result.error),
               result.detail.c_str());
    return result;
}

StoreResult MapWebWeaverDrive(IStoreClient& client, const StoreLogon& logon, ConnectBudget& budget,
                              std::unique_ptr<IStoreSession>& session) {
    session.reset();
    if (MissingLogonField(logon) != LogonField::None) return {StoreError::Other, "server, user or password empty"};
    const std::string address = WebWeaverStoreAddress(logon.server, logon.user, logon.folder);
    StoreResult result{StoreError::Transient, "no time left"};
    for (int tried = 0; tried < budget.TriesPerLevel() && budget.TimeLeft(); ++tried) {
        ++budget.attempts;
        result = MapWebDavDrive(client, address, logon.user, logon.password, session);
        if (result.Ok() || !IsRetryableStoreError(result.error)) break;
    }
    return result;
}

void CancelDrive(std::unique_ptr<IStoreSession>& session) {
    if (!session) return;
    LogInfo("CancelDrive( '%s')", session->Address().c_str());
    session.reset();
}

ConnectOutcome ConnectWithFolderWalk(IStoreClient& client, const StoreLogon& logon, const ConnectLimits& limits) {
    ConnectOutcome outcome;
    ConnectBudget budget(limits);
    StoreLogon level = logon;
    for (;;) {
        outcome.last = MapWebWeaverDrive(client, level, budget, outcome.session);
        if (outcome.session) {
            outcome.folder = level.folder;
            break;
        }
        // The root was the last level; a refusal is not made good by a
        // parent folder.
        if (level.folder.empty() || !IsRetryableStoreError(outcome.last.error)) break;
        if (!budget.TimeLeft()) {
            outcome.outOfTime = true;
            break;
        }
        level.folder = CutLastFolder(level.folder);
    }
    outcome.attempts = budget.attempts;
    if (!outcome.session && !budget.TimeLeft()) outcome.outOfTime = true;
    std::fill(level.password.begin(), level.password.end(), '\0');
    return outcome;
}
